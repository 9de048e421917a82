#include "platform/media/graph/SampleGrabber.h"

#include <cstring>

#include "platform/media/PixelConvert.h"

namespace media {

SampleGrabber::SampleGrabber() {
  AddPin(m_input);
  AddPin(m_output);
}

HRESULT SampleGrabber::QueryInterface(REFIID riid, void** object) {
  if (riid == IID_ISampleGrabber) return Expose<ISampleGrabber>(this, object);
  return FilterBase::QueryInterface(riid, object);
}

HRESULT SampleGrabber::SetOneShot(bool oneShot) {
  std::lock_guard lock(m_mutex);
  m_oneShot = oneShot;
  return S_OK;
}

HRESULT SampleGrabber::SetMediaType(const AM_MEDIA_TYPE* type) {
  if (m_input.IsConnected()) return VFW_E_ALREADY_CONNECTED;
  m_acceptedMajor = type ? type->majortype : GUID_NULL;
  m_acceptedSub = type ? type->subtype : GUID_NULL;
  m_acceptedFormat = type ? type->formattype : GUID_NULL;
  return S_OK;
}

HRESULT SampleGrabber::GetConnectedMediaType(AM_MEDIA_TYPE* type) {
  return m_input.ConnectionMediaType(type);
}

HRESULT SampleGrabber::SetBufferSamples(bool buffer) {
  std::lock_guard lock(m_mutex);
  m_buffering = buffer;
  return S_OK;
}

HRESULT SampleGrabber::GetCurrentBuffer(long* bytes, void* buffer) {
  if (!bytes) return E_POINTER;
  std::lock_guard lock(m_mutex);
  const long held = m_holding ? long(m_heldBytes) : 0;
  if (!buffer) {
    *bytes = held;
    return S_OK;
  }
  if (!m_holding) return VFW_E_WRONG_STATE;
  if (*bytes < held) return E_OUTOFMEMORY;
  std::memcpy(buffer, m_held ? m_held.data() : m_copy.data(), m_heldBytes);
  *bytes = held;
  // The caller has this sample now: the next one-shot run waits for a newer one.
  m_taken = m_received;
  return S_OK;
}

bool SampleGrabber::CheckInputType(const AM_MEDIA_TYPE& type) {
  if (m_acceptedMajor != GUID_NULL && type.majortype != m_acceptedMajor) return false;
  if (m_acceptedSub != GUID_NULL && type.subtype != m_acceptedSub) return false;
  if (m_acceptedFormat != GUID_NULL && type.formattype != m_acceptedFormat) return false;
  if (type.subtype == MEDIASUBTYPE_RGB24) {
    // RGB24 samples leave the grabber bottom-up and whole: top-down rows or
    // a sample size that is not the picture's go through a converter.
    const BITMAPINFOHEADER* bmi = VideoBitmapHeader(type);
    if (!bmi || bmi->biWidth <= 0 || bmi->biHeight <= 0 || bmi->biBitCount != 24) return false;
    if (type.lSampleSize != Rgb24SampleBytes(bmi->biWidth, bmi->biHeight)) return false;
  }
  return true;
}

HRESULT SampleGrabber::GetOutputType(MediaType& type) {
  if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
  type = m_input.ConnectionType();
  return S_OK;
}

void SampleGrabber::Receive(const MediaSample& sample) {
  {
    std::lock_guard lock(m_mutex);
    ++m_received;
    if (m_buffering) {
      if (sample.keep && sample.keep->data() == sample.data &&
          sample.bytes <= sample.keep->size()) {
        m_held = *sample.keep;  // the last one held goes back to its pool
      } else {
        m_held.reset();
        m_copy.assign(sample.data, sample.data + sample.bytes);
      }
      m_heldBytes = sample.bytes;
      m_holding = true;
    }
    CompleteIfDue();
  }
  m_output.Deliver(sample);
}

HRESULT SampleGrabber::OnRun() {
  std::lock_guard lock(m_mutex);
  m_armed = m_oneShot;
  CompleteIfDue();
  return S_OK;
}

void SampleGrabber::OnStop() {
  std::lock_guard lock(m_mutex);
  m_armed = false;
}

void SampleGrabber::CompleteIfDue() {
  if (!m_armed || m_received <= m_taken) return;
  m_armed = false;
  // Under the lock, so a completion of an earlier run cannot land after the
  // graph has reset its state for the next one.
  NotifyEvent(EC_COMPLETE, 0);
}

}  // namespace media
