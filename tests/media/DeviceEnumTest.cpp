// The system device enumerator over the capture device list.

#include <gtest/gtest.h>

#include <string>

#include "media/FakeCaptureDevice.h"
#include "platform/media/dshow.h"

namespace {

// Each test wraps COM in CoInitialize and CoUninitialize and puts its own device list in place
// through fake::ScopedDevices before enumerating.
class DeviceEnumTest : public ::testing::Test {
 protected:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }

  // S_OK and the walk, or the result and no walk.
  HRESULT Walk(CComPtr<IEnumMoniker>& devices, REFCLSID category = CLSID_VideoInputDeviceCategory) {
    CComPtr<ICreateDevEnum> enumerator;
    EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                               IID_ICreateDevEnum, reinterpret_cast<void**>(&enumerator)),
              S_OK);
    // Any result but S_OK leaves devices empty, as the S_FALSE cases below check.
    return enumerator->CreateClassEnumerator(category, &devices, 0);
  }

  // Reads FriendlyName through the moniker's property bag, with the variant typed VT_BSTR first to
  // ask for a string. Any result but S_OK yields an empty name, and the raw result is handed back
  // through result when one is given.
  static std::wstring FriendlyName(IMoniker* device, HRESULT* result = nullptr) {
    CComPtr<IPropertyBag> bag;
    EXPECT_EQ(
        device->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)),
        S_OK);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    const HRESULT hr = bag->Read(L"FriendlyName", &value, nullptr);
    if (result) *result = hr;
    std::wstring name = hr == S_OK ? value.bstrVal : L"";
    // Frees the BSTR after name has copied it.
    VariantClear(&value);
    return name;
  }
};

// An empty list, and a category other than video input, both give S_FALSE and no enumerator.
TEST_F(DeviceEnumTest, EmptyListAndOtherCategoriesHaveNoWalk) {
  fake::ScopedDevices none({});
  CComPtr<IEnumMoniker> devices;
  EXPECT_EQ(Walk(devices), S_FALSE);
  EXPECT_FALSE(devices);

  fake::ScopedDevices one({fake::Entry("cam", fake::NewDevice(media::kPixYUYV, 8, 4))});
  EXPECT_EQ(Walk(devices, media::LayerGuid(0x7777)), S_FALSE);
  EXPECT_FALSE(devices);
}

// Names come back in list order. A Next past the end gives S_FALSE with zero fetched, and Reset
// starts again at the first device.
TEST_F(DeviceEnumTest, WalksTheListInOrderAndRestartsOnReset) {
  fake::ScopedDevices list(
      {fake::Entry("first", fake::NewDevice(media::kPixYUYV, 8, 4)),
       fake::Entry("USB \xE6\x91\x84\xE5\x83\x8F", fake::NewDevice(media::kPixYUYV, 8, 4))});
  CComPtr<IEnumMoniker> devices;
  ASSERT_EQ(Walk(devices), S_OK);
  IMoniker* two[2] = {};
  unsigned long fetched = 0;
  ASSERT_EQ(devices->Next(2, two, &fetched), S_OK);
  ASSERT_EQ(fetched, 2u);
  CComPtr<IMoniker> first, second;
  // Attach takes over the references Next returned, so each moniker is released once, at the end
  // of scope.
  first.Attach(two[0]);
  second.Attach(two[1]);
  EXPECT_EQ(FriendlyName(first), L"first");
  EXPECT_EQ(FriendlyName(second), L"USB \u6444\u50CF");

  CComPtr<IMoniker> past;
  EXPECT_EQ(devices->Next(1, &past, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(devices->Reset(), S_OK);
  ASSERT_EQ(devices->Next(1, &past, nullptr), S_OK);
  EXPECT_EQ(FriendlyName(past), L"first");
}

TEST_F(DeviceEnumTest, UnreadableNameFailsTheRead) {
  // The third argument marks the name unreadable: the entry is still listed, but reading its
  // FriendlyName must fail.
  fake::ScopedDevices list({fake::Entry("hidden", fake::NewDevice(media::kPixYUYV, 8, 4), false)});
  CComPtr<IEnumMoniker> devices;
  ASSERT_EQ(Walk(devices), S_OK);
  CComPtr<IMoniker> device;
  ASSERT_EQ(devices->Next(1, &device, nullptr), S_OK);
  HRESULT read = S_OK;
  FriendlyName(device, &read);
  EXPECT_NE(read, S_OK);
}

// The bound filter owns its device, so devicesAlive is 1 while the filter lives and 0 once the
// inner scope releases it. Opening the second entry fails, so binding it fails and leaves the out
// pointer null.
TEST_F(DeviceEnumTest, BindingOpensTheDeviceIntoACaptureFilter) {
  auto state = fake::NewDevice(media::kPixYUYV, 8, 4);
  fake::ScopedDevices list({fake::Entry("cam", state), fake::Unopenable("broken")});
  CComPtr<IEnumMoniker> devices;
  ASSERT_EQ(Walk(devices), S_OK);
  CComPtr<IMoniker> device;
  ASSERT_EQ(devices->Next(1, &device, nullptr), S_OK);
  {
    CComPtr<IBaseFilter> filter;
    ASSERT_EQ(
        device->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)),
        S_OK);
    EXPECT_EQ(state->devicesAlive, 1);
  }
  EXPECT_EQ(state->devicesAlive, 0) << "the filter owns the device and frees it with itself";

  ASSERT_EQ(devices->Next(1, &device, nullptr), S_OK);
  CComPtr<IBaseFilter> none;
  EXPECT_TRUE(FAILED(
      device->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&none))));
  EXPECT_FALSE(none);
}

}  // namespace
