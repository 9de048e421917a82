/*
 * Exposes one device list entry through COM. BindToStorage hands out a fresh property bag that
 * answers only the FriendlyName read. BindToObject opens the device through the entry's open
 * function and attaches it to a newly created capture filter.
 */
#include "platform/media/graph/DeviceMoniker.h"

#include <cwchar>
#include <string>

#include "platform/media/com/ComPtr.h"
#include "platform/media/com/Runtime.h"
#include "platform/media/dshow/Filters.h"
#include "platform/media/graph/CaptureFilter.h"

namespace media {
namespace {

class PropertyBag final : public RefCounted, public IPropertyBag {
 public:
  PropertyBag(std::wstring name, bool readable) : m_name(std::move(name)), m_readable(readable) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IPropertyBag) return Expose<IPropertyBag>(this, object);
    return RefCounted::QueryInterface(riid, object);
  }

  // Only FriendlyName is answered, and only when the entry marks its name readable; any other name
  // gets E_FAIL. The value must be empty or already a BSTR, and on success the caller owns the
  // string allocated here.
  HRESULT Read(const wchar_t* name, VARIANT* value, IErrorLog*) override {
    if (!name || !value) return E_POINTER;
    if (std::wcscmp(name, L"FriendlyName") != 0 || !m_readable) return E_FAIL;
    if (value->vt != VT_EMPTY && value->vt != VT_BSTR) return E_INVALIDARG;
    BSTR text = SysAllocString(m_name.c_str());
    if (!text) return E_OUTOFMEMORY;
    value->vt = VT_BSTR;
    value->bstrVal = text;
    return S_OK;
  }

 private:
  std::wstring m_name;
  bool m_readable;
};

}  // namespace

HRESULT DeviceMoniker::QueryInterface(REFIID riid, void** object) {
  if (riid == IID_IMoniker) return Expose<IMoniker>(this, object);
  return RefCounted::QueryInterface(riid, object);
}

HRESULT DeviceMoniker::BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Each call builds a new bag from the entry's name, converted from UTF-8.
  CComPtr<IPropertyBag> bag(new PropertyBag(WideFromUtf8(m_entry.name), m_entry.nameReadable));
  return bag->QueryInterface(riid, object);
}

HRESULT DeviceMoniker::BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  int err = 0;
  // The device is owned here until attached, and every early return releases it with the pointer.
  // An entry without an open function ends with the error code still at zero.
  std::unique_ptr<CaptureDevice> device = m_entry.open ? m_entry.open(err) : nullptr;
  if (!device) return HResultFromDeviceError(err);
  CComPtr<IBaseFilter> filter;
  HRESULT hr = CoCreateInstance(CLSID_VideoCaptureFilter, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IBaseFilter, reinterpret_cast<void**>(&filter));
  if (FAILED(hr)) return hr;
  // A filter class that brings its own source (a test's) takes no device.
  CComPtr<ICaptureDeviceFilter> target;
  if (SUCCEEDED(
          filter->QueryInterface(IID_ICaptureDeviceFilter, reinterpret_cast<void**>(&target)))) {
    hr = target->AttachDevice(std::move(device));
    if (FAILED(hr)) return hr;
  }
  return filter->QueryInterface(riid, object);
}

}  // namespace media
