/*
 * Pins are members of their filter and share its reference count. They keep the peer and the
 * agreed media type and connect only while the filter is stopped. A connection starts at an output
 * pin, which takes its filter's type and has the input pin check it and record it. Only then does
 * the output pin record it. Delivery is a direct call from the output pin to the connected input's
 * filter.
 */
#include "platform/media/graph/Pins.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "platform/media/com/RefCounted.h"
#include "platform/media/graph/FilterBase.h"

namespace media {

PinBase::PinBase(FilterBase& filter, PIN_DIRECTION dir, std::wstring name, const GUID& category)
    : m_filter(filter), m_dir(dir), m_name(std::move(name)), m_category(category) {}

HRESULT PinBase::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Other interfaces are not looked up on the filter, so a pin answers only for itself.
  if (riid == IID_IUnknown || riid == IID_IPin) return Expose<IPin>(this, object);
  return E_NOINTERFACE;
}

unsigned long PinBase::AddRef() { return m_filter.AddRef(); }

unsigned long PinBase::Release() { return m_filter.Release(); }

HRESULT PinBase::Disconnect() {
  if (!m_filter.IsStopped()) return VFW_E_NOT_STOPPED;
  // An unconnected pin reports S_FALSE; a real disconnect also clears the stored type.
  if (!m_peer) return S_FALSE;
  m_peer.Release();
  m_type = MediaType();
  return S_OK;
}

HRESULT PinBase::ConnectedTo(IPin** pin) {
  if (!pin) return E_POINTER;
  *pin = nullptr;
  if (!m_peer) return VFW_E_NOT_CONNECTED;
  return Expose<IPin>(m_peer, reinterpret_cast<void**>(pin));
}

HRESULT PinBase::ConnectionMediaType(AM_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  *type = AM_MEDIA_TYPE{};
  if (!m_peer) return VFW_E_NOT_CONNECTED;
  return CopyMediaType(type, &m_type.get());
}

HRESULT PinBase::QueryPinInfo(PIN_INFO* info) {
  if (!info) return E_POINTER;
  // The caller gets a counted reference to the filter and must release it.
  info->pFilter = &m_filter;
  info->pFilter->AddRef();
  info->dir = m_dir;
  // The name is cut to fit the array with its terminator: with room for N characters, at most N-1
  // are copied.
  const size_t chars = std::min(m_name.size(), std::size(info->achName) - 1);
  std::wmemcpy(info->achName, m_name.data(), chars);
  info->achName[chars] = L'\0';
  return S_OK;
}

HRESULT PinBase::QueryDirection(PIN_DIRECTION* dir) {
  if (!dir) return E_POINTER;
  *dir = m_dir;
  return S_OK;
}

void PinBase::SetConnection(IPin* peer, const AM_MEDIA_TYPE& type) {
  m_peer = peer;
  m_type = MediaType(type);
}

InputPin::InputPin(FilterBase& filter, std::wstring name)
    : PinBase(filter, PINDIR_INPUT, std::move(name), GUID_NULL) {}

HRESULT InputPin::Connect(IPin*, const AM_MEDIA_TYPE*) { return VFW_E_INVALID_DIRECTION; }

HRESULT InputPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
  if (!connector || !type) return E_POINTER;
  // The checks run in this order: already connected, filter running, type refused. The connection
  // is recorded before InputConnected, so the hook, and a GetOutputType that reads the input's
  // connection, both see it.
  if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
  if (!m_filter.IsStopped()) return VFW_E_NOT_STOPPED;
  if (!m_filter.CheckInputType(*type)) return VFW_E_TYPE_NOT_ACCEPTED;
  SetConnection(connector, *type);
  m_filter.InputConnected(*type);
  return S_OK;
}

HRESULT InputPin::QueryAccept(const AM_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  return m_filter.CheckInputType(*type) ? S_OK : S_FALSE;
}

void InputPin::Receive(const MediaSample& sample) { m_filter.Receive(sample); }

OutputPin::OutputPin(FilterBase& filter, std::wstring name, const GUID& category)
    : PinBase(filter, PINDIR_OUTPUT, std::move(name), category) {}

HRESULT OutputPin::Connect(IPin* receive, const AM_MEDIA_TYPE* type) {
  if (!receive) return E_POINTER;
  if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
  if (!m_filter.IsStopped()) return VFW_E_NOT_STOPPED;
  // Samples travel by direct calls, so only the layer's own input pins can take them.
  auto* input = dynamic_cast<InputPin*>(receive);
  if (!input) return VFW_E_CANNOT_CONNECT;
  MediaType offered;
  const HRESULT hr = GetMediaType(offered);
  if (FAILED(hr)) return hr;
  // A requested major or sub type of GUID_NULL matches anything, and the format type is not
  // compared.
  if (type) {
    const AM_MEDIA_TYPE& mine = offered.get();
    if ((type->majortype != GUID_NULL && type->majortype != mine.majortype) ||
        (type->subtype != GUID_NULL && type->subtype != mine.subtype))
      return VFW_E_TYPE_NOT_ACCEPTED;
  }
  // The input side records first; if it refuses, this pin stays unconnected.
  const HRESULT accepted = receive->ReceiveConnection(this, &offered.get());
  if (FAILED(accepted)) return accepted;
  SetConnection(receive, offered.get());
  m_input = input;
  return S_OK;
}

HRESULT OutputPin::ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) {
  return VFW_E_INVALID_DIRECTION;
}

HRESULT OutputPin::Disconnect() {
  const HRESULT hr = PinBase::Disconnect();
  // The delivery target stays when the base refuses or the pin was unconnected.
  if (hr == S_OK) m_input = nullptr;
  return hr;
}

HRESULT OutputPin::QueryAccept(const AM_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  MediaType offered;
  if (FAILED(GetMediaType(offered))) return S_FALSE;
  const AM_MEDIA_TYPE& mine = offered.get();
  // Unlike Connect, there is no GUID_NULL wildcard here: both types must match exactly.
  return type->majortype == mine.majortype && type->subtype == mine.subtype ? S_OK : S_FALSE;
}

HRESULT OutputPin::GetMediaType(MediaType& type) { return m_filter.GetOutputType(type); }

void OutputPin::Deliver(const MediaSample& sample) const {
  // The receiving filter's Receive runs before Deliver returns, on the producing thread.
  if (m_input) m_input->Receive(sample);
}

}  // namespace media
