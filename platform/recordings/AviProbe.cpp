/*
 * Opens a recording with libavformat and reports what its best video stream holds: the frame count
 * and duration its headers claim, whether it has an index, how many packets read, and, when asked,
 * how many frames decode. Each FFmpeg object is owned by a unique_ptr whose deleter frees it, so
 * every early return releases what was made.
 */
#include "platform/recordings/AviProbe.h"

#include <memory>

#include "platform/recordings/QuietLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace recordings {
namespace {

struct InputDeleter {
  void operator()(AVFormatContext* s) const { avformat_close_input(&s); }
};
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// Pulls every frame the decoder has ready after one send, stopping when receive returns below zero
// because none is left.
int64_t Drain(AVCodecContext* codec, AVFrame* frame) {
  int64_t frames = 0;
  while (avcodec_receive_frame(codec, frame) >= 0) ++frames;
  return frames;
}

}  // namespace

ProbeResult ProbeRecording(const std::string& path, bool decode) {
  ProbeResult result;
  const QuietLog quiet;
  AVFormatContext* raw = nullptr;
  // A file that cannot be opened, or that has no video stream, returns before opened is set.
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return result;
  std::unique_ptr<AVFormatContext, InputDeleter> in(raw);
  const int video = av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0) return result;
  result.opened = true;
  const AVStream* stream = in->streams[video];
  result.headerFrames = stream->nb_frames;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    result.durationSeconds = double(stream->duration) * av_q2d(stream->time_base);
  else if (in->duration != AV_NOPTS_VALUE && in->duration > 0)
    result.durationSeconds = double(in->duration) / AV_TIME_BASE;
  result.indexed = avformat_index_get_entries_count(stream) > 0;

  std::unique_ptr<AVCodecContext, CodecDeleter> codec;
  std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
  if (decode) {
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder) codec.reset(avcodec_alloc_context3(decoder));
    // When no decoder exists or it fails to open, codec stays empty, so packets are still counted
    // but not decoded.
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0)
      codec.reset();
  }
  std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
  while (packet && av_read_frame(in.get(), packet.get()) >= 0) {
    if (packet->stream_index == video) {
      ++result.packets;
      if (codec && frame && avcodec_send_packet(codec.get(), packet.get()) >= 0)
        result.decodedFrames += Drain(codec.get(), frame.get());
    }
    av_packet_unref(packet.get());
  }
  // Sending a null packet flushes the decoder, so frames it still holds back are counted too.
  if (codec && frame && avcodec_send_packet(codec.get(), nullptr) >= 0)
    result.decodedFrames += Drain(codec.get(), frame.get());
  return result;
}

}  // namespace recordings
