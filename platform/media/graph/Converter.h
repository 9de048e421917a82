#pragma once
// The converter the graph puts between a device and an input that wants
// RGB24: any format of the pixel format table in, bottom-up RGB24 out.
// Frames that cannot be converted (short or undecodable) are dropped. Each
// sample is written into a buffer of the converter's pool and handed on by
// reference, so a filter that keeps it copies nothing.

#include <cstdint>
#include <memory>

#include "platform/media/CaptureDevice.h"
#include "platform/media/PixelConvert.h"
#include "platform/media/graph/FilterBase.h"
#include "platform/media/graph/SamplePool.h"

namespace media {

class Converter final : public FilterBase {
 public:
  Converter();

  InputPin& Input() { return m_input; }
  OutputPin& Output() { return m_output; }

  bool CheckInputType(const AM_MEDIA_TYPE& type) override;
  void InputConnected(const AM_MEDIA_TYPE& type) override;
  HRESULT GetOutputType(MediaType& type) override;
  void Receive(const MediaSample& sample) override;

 private:
  // One being written, one the grabber holds as the newest, one spare.
  static constexpr size_t kPoolBuffers = 3;

  InputPin m_input{*this, L"Input"};
  OutputPin m_output{*this, L"Output"};
  VideoFormat m_from;
  MediaType m_to;
  // Used on the streaming thread only.
  std::shared_ptr<SamplePool> m_pool;
  PixelConverter m_converter;
};

}  // namespace media
