/*
 * Presents one capture device as a filter. AttachDevice hands it the device once and caches the
 * device's inputs, which back the crossbar and its routing. The format calls and the capture pin's
 * output type go straight to the device. OnRun starts the device with two callbacks: one delivers
 * each frame to the pin, the other reports a lost stream to the graph. OnStop stops the device,
 * and m_streaming keeps repeated runs and stops harmless.
 */
#include "platform/media/graph/CaptureFilter.h"

#include <utility>

#include "platform/media/CameraThreadStats.h"

namespace media {

HRESULT HResultFromDeviceError(int err) {
  // Positive values are errno codes; 0 and any other negative value become E_FAIL.
  if (err == kErrNoConvertibleFormat) return VFW_E_NO_ACCEPTABLE_TYPES;
  return err > 0 ? HResultFromErrno(err) : E_FAIL;
}

CaptureFilter::CaptureFilter() { AddPin(m_pin); }

CaptureFilter::~CaptureFilter() {
  // The streaming thread calls into this filter: it ends before anything goes.
  if (m_device) m_device->Stop();
}

HRESULT CaptureFilter::QueryInterface(REFIID riid, void** object) {
  if (riid == IID_IAMCrossbar) {
    // With a single input there is nothing to route.
    if (m_inputs.size() < 2) {
      if (object) *object = nullptr;
      return E_NOINTERFACE;
    }
    return Expose<IAMCrossbar>(this, object);
  }
  if (riid == IID_ICaptureDeviceFilter) return Expose<ICaptureDeviceFilter>(this, object);
  return FilterBase::QueryInterface(riid, object);
}

HRESULT CaptureFilter::AttachDevice(std::unique_ptr<CaptureDevice> device) {
  if (!device) return E_POINTER;
  // A filter takes one device. The input list is read only here, so the crossbar counts stay fixed
  // afterwards.
  if (m_device) return E_UNEXPECTED;
  m_device = std::move(device);
  m_inputs = m_device->Inputs();
  return S_OK;
}

HRESULT CaptureFilter::get_PinCounts(long* outputs, long* inputs) {
  if (!outputs || !inputs) return E_POINTER;
  *outputs = 1;
  *inputs = long(m_inputs.size());
  return S_OK;
}

HRESULT CaptureFilter::get_CrossbarPinInfo(bool isInput, long index, long* relatedIndex,
                                           long* physicalType) {
  if (!relatedIndex || !physicalType) return E_POINTER;
  *relatedIndex = 0;
  if (isInput && index >= 0 && size_t(index) < m_inputs.size()) {
    *physicalType = m_inputs[size_t(index)].physicalType;
    return S_OK;
  }
  if (!isInput && index == 0) {
    *physicalType = PhysConn_Video_VideoDecoder;
    return S_OK;
  }
  *physicalType = 0;
  return E_INVALIDARG;
}

HRESULT CaptureFilter::CanRoute(long output, long input) {
  return output == 0 && input >= 0 && size_t(input) < m_inputs.size() ? S_OK : S_FALSE;
}

HRESULT CaptureFilter::Route(long output, long input) {
  if (CanRoute(output, input) != S_OK) return E_INVALIDARG;
  // CanRoute passing means m_inputs is non-empty, and only AttachDevice fills it, so m_device is
  // set here.
  const int err = m_device->SelectInput(int(input));
  return err ? HResultFromDeviceError(err) : S_OK;
}

HRESULT CaptureFilter::GetOutputType(MediaType& type) {
  VideoFormat format;
  const HRESULT hr = ReadFormat(format);
  if (FAILED(hr)) return hr;
  type = VideoTypeFromFormat(format);
  return S_OK;
}

HRESULT CaptureFilter::ReadFormat(VideoFormat& format) {
  if (!m_device) return E_UNEXPECTED;
  const int err = m_device->GetFormat(format);
  return err ? HResultFromDeviceError(err) : S_OK;
}

HRESULT CaptureFilter::WriteFormat(const VideoFormat& wanted, VideoFormat& applied) {
  if (!m_device) return E_UNEXPECTED;
  const int err = m_device->SetFormat(wanted, applied);
  return err ? HResultFromDeviceError(err) : S_OK;
}

HRESULT CaptureFilter::OnRun() {
  // A run while already streaming leaves the running device as it is.
  if (m_streaming) return S_OK;
  if (!m_device) return E_UNEXPECTED;
  // The frame callback runs on the streaming thread. With stats off, frames go straight to the
  // pin; otherwise the time of each delivery is added to the stats.
  const int err = m_device->Start(
      [this](const FrameView& frame) {
        if (!stats::Enabled()) return m_pin.Deliver({frame.data, frame.bytes});
        const uint64_t start = stats::NowNs();
        m_pin.Deliver({frame.data, frame.bytes});
        stats::AddDelivery(stats::NowNs() - start);
      },
      [this](int lost) { NotifyEvent(EC_ERRORABORT, HResultFromDeviceError(lost)); });
  if (err) return HResultFromDeviceError(err);
  // This is set only after Start succeeds, so a failed start leaves OnStop with nothing to stop.
  m_streaming = true;
  return S_OK;
}

void CaptureFilter::OnStop() {
  if (!m_streaming) return;
  // m_streaming becomes true only after OnRun found a device, so m_device is set here.
  m_device->Stop();
  m_streaming = false;
}

}  // namespace media
