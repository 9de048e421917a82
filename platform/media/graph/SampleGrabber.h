#pragma once
// The sample grabber: passes samples through, keeps the newest under a lock
// (by reference when it comes in a pool buffer, else as a copy), and in
// one-shot mode completes each run of the graph on the first sample the
// caller has not copied out yet (at once when one is held). GetCurrentBuffer
// is then the one copy of a converted sample.

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/media/dshow/Capture.h"
#include "platform/media/graph/FilterBase.h"

namespace media {

class SampleGrabber final : public FilterBase, public ISampleGrabber {
 public:
  SampleGrabber();

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT SetOneShot(bool oneShot) override;
  HRESULT SetMediaType(const AM_MEDIA_TYPE* type) override;
  HRESULT GetConnectedMediaType(AM_MEDIA_TYPE* type) override;
  HRESULT SetBufferSamples(bool buffer) override;
  HRESULT GetCurrentBuffer(long* bytes, void* buffer) override;

  bool CheckInputType(const AM_MEDIA_TYPE& type) override;
  HRESULT GetOutputType(MediaType& type) override;
  void Receive(const MediaSample& sample) override;

 protected:
  HRESULT OnRun() override;
  void OnStop() override;

 private:
  // Fires the completion if armed and a sample newer than the last one
  // copied out has come. Called with m_mutex held.
  void CompleteIfDue();

  InputPin m_input{*this, L"Input"};
  OutputPin m_output{*this, L"Output"};
  GUID m_acceptedMajor = GUID_NULL;
  GUID m_acceptedSub = GUID_NULL;
  GUID m_acceptedFormat = GUID_NULL;

  std::mutex m_mutex;  // guards everything below; taken on the streaming thread
  bool m_oneShot = false;
  bool m_buffering = false;
  bool m_armed = false;
  // The newest sample: `m_held` when it came by reference, else `m_copy`,
  // whose storage is reused from sample to sample.
  SampleRef m_held;
  std::vector<uint8_t> m_copy;
  size_t m_heldBytes = 0;
  bool m_holding = false;
  uint64_t m_received = 0;  // samples taken in so far
  // The last sample copied out. A completion that nobody took (its wait had
  // given up before it came) is given again on the next run, and a sample
  // once copied never completes a run again, so no frame is lost or doubled.
  uint64_t m_taken = 0;
};

}  // namespace media
