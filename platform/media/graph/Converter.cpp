#include "platform/media/graph/Converter.h"

#include "platform/media/CameraThreadStats.h"

namespace media {

Converter::Converter() {
  AddPin(input_);
  AddPin(output_);
}

bool Converter::CheckInputType(const AM_MEDIA_TYPE& type) {
  return ConvertibleFormat(type).has_value();
}

void Converter::InputConnected(const AM_MEDIA_TYPE& type) {
  from_ = *ConvertibleFormat(type);
  to_ = Rgb24Type(from_.width, from_.height, VideoFrameTime(type));
  // Samples an earlier connection's receivers still hold keep their own pool.
  pool_ = SamplePool::Create(kPoolBuffers, Rgb24SampleBytes(from_.width, from_.height));
}

HRESULT Converter::GetOutputType(MediaType& type) {
  if (!input_.IsConnected()) return VFW_E_NOT_CONNECTED;
  type = to_;
  return S_OK;
}

void Converter::Receive(const MediaSample& sample) {
  if (!pool_) return;
  const bool timed = stats::Enabled();
  // A buffer nobody holds: a failed conversion leaves it unseen, and the
  // sample the grabber holds is never written over.
  SampleRef out = pool_->Acquire();
  if (!out) {
    if (timed) stats::AddNoFreeBuffer();
    return;
  }
  const uint64_t start = timed ? stats::NowNs() : 0;
  const bool converted =
      converter_.Convert(from_, sample.data, sample.bytes, out.data(), out.size());
  if (timed) stats::AddConversion(stats::NowNs() - start, converted);
  if (!converted) return;
  output_.Deliver({out.data(), out.size(), &out});
}

}  // namespace media
