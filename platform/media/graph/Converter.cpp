#include "platform/media/graph/Converter.h"

#include "platform/media/CameraThreadStats.h"

namespace media {

Converter::Converter() {
  AddPin(m_input);
  AddPin(m_output);
}

bool Converter::CheckInputType(const AM_MEDIA_TYPE& type) {
  return ConvertibleFormat(type).has_value();
}

void Converter::InputConnected(const AM_MEDIA_TYPE& type) {
  m_from = *ConvertibleFormat(type);
  m_to = Rgb24Type(m_from.width, m_from.height, VideoFrameTime(type));
  // Samples an earlier connection's receivers still hold keep their own pool.
  m_pool = SamplePool::Create(kPoolBuffers, Rgb24SampleBytes(m_from.width, m_from.height));
}

HRESULT Converter::GetOutputType(MediaType& type) {
  if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
  type = m_to;
  return S_OK;
}

void Converter::Receive(const MediaSample& sample) {
  if (!m_pool) return;
  const bool timed = stats::Enabled();
  // A buffer nobody holds: a failed conversion leaves it unseen, and the
  // sample the grabber holds is never written over.
  SampleRef out = m_pool->Acquire();
  if (!out) {
    if (timed) stats::AddNoFreeBuffer();
    return;
  }
  const uint64_t start = timed ? stats::NowNs() : 0;
  const bool converted =
      m_converter.Convert(m_from, sample.data, sample.bytes, out.data(), out.size());
  if (timed) stats::AddConversion(stats::NowNs() - start, converted);
  if (!converted) return;
  m_output.Deliver({out.data(), out.size(), &out});
}

}  // namespace media
