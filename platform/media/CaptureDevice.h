#pragma once
// The device side of the capture layer: one opened video capture device
// (a V4L2 node, the virtual camera, or a fake one in tests) and the list of
// devices in index order. The COM-style capture filter wraps a CaptureDevice;
// nothing above the media layer sees this interface.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media {

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

// Pixel formats as V4L2 names them.
constexpr uint32_t kPixYUYV = MakeFourCC('Y', 'U', 'Y', 'V');   // 4:2:2, 2 bytes a pixel
constexpr uint32_t kPixMJPG = MakeFourCC('M', 'J', 'P', 'G');   // motion JPEG
constexpr uint32_t kPixBGR24 = MakeFourCC('B', 'G', 'R', '3');  // blue, green, red; top row first
// 4:2:0, a luma plane then the chroma at half size each way: interleaved
// (NV12) or as two planes, blue difference first (YU12, also called I420).
constexpr uint32_t kPixNV12 = MakeFourCC('N', 'V', '1', '2');
constexpr uint32_t kPixYU12 = MakeFourCC('Y', 'U', '1', '2');

struct VideoFormat {
  uint32_t fourcc = 0;
  int width = 0;
  int height = 0;
  uint32_t bytesPerLine = 0;  // 0 for compressed formats
  uint32_t sizeImage = 0;     // bytes of one frame (upper bound for compressed ones)
  // Frame interval as a fraction of a second; 0/0 when the device does not say.
  uint32_t intervalNumerator = 0;
  uint32_t intervalDenominator = 0;
};

// Crossbar physical connector types, as the capture graph knows them.
constexpr int kPhysVideoTuner = 1;
constexpr int kPhysVideoComposite = 2;
constexpr int kPhysVideoSVideo = 3;
constexpr int kPhysVideoParallelDigital = 7;  // a camera sensor's own digital input
constexpr int kPhysVideoDecoder = 12;

struct VideoInput {
  std::string name;
  int physicalType = kPhysVideoComposite;
};

// One frame as the device delivered it; valid only during the callback.
struct FrameView {
  const uint8_t* data = nullptr;
  size_t bytes = 0;
  uint64_t sequence = 0;  // the driver's frame counter
};

// The size and rate every device is opened at, and asked for by the capture
// graph: the recorder's frame. Devices that cannot give it are opened as
// near to it as they can.
constexpr int kPreferredWidth = 640;
constexpr int kPreferredHeight = 480;
constexpr uint32_t kPreferredFps = 25;

// Why a device could not be opened, beside the errno values (EBUSY: another
// program holds it; EACCES, EPERM: the user may not open it): it offers no
// pixel format we convert. Above every errno value.
constexpr int kErrNoConvertibleFormat = 0x10000;

// An opened capture device. All results are 0 or an errno value.
class CaptureDevice {
 public:
  using FrameHandler = std::function<void(const FrameView&)>;
  using EndHandler = std::function<void(int err)>;  // the stream ended by itself (device lost)

  virtual ~CaptureDevice() = default;

  virtual int GetFormat(VideoFormat& current) = 0;
  // Asks for `wanted`; `applied` receives what the driver actually took.
  virtual int SetFormat(const VideoFormat& wanted, VideoFormat& applied) = 0;

  // The device's video inputs; fewer than two means there is nothing to route.
  virtual std::vector<VideoInput> Inputs() = 0;
  virtual int SelectInput(int index) = 0;

  // Starts streaming in the current format. Frames arrive on a thread of the
  // device until Stop(); onEnd is called once if the stream ends by itself.
  virtual int Start(FrameHandler onFrame, EndHandler onEnd) = 0;
  // Idempotent. Wakes and joins the streaming thread; no handler runs after it returns.
  virtual void Stop() = 0;
};

// One entry of the device list. `nameReadable` false stands for a device
// whose friendly name cannot be read: it keeps its position but is never bound.
struct DeviceEntry {
  std::string name;  // UTF-8
  bool nameReadable = true;
  // Where a V4L2 device is: its node ("/dev/video2") and the bus it sits on
  // as VIDIOC_QUERYCAP's bus_info gives it ("usb-0000:00:14.0-1.2"; empty
  // when not known). Both empty for a virtual camera.
  std::string node;
  std::string busInfo;
  // Opens the device; null when it cannot be opened, with why in `err`: an
  // errno value, kErrNoConvertibleFormat, or 0 when it is not known.
  std::function<std::unique_ptr<CaptureDevice>(int& err)> open;
};

using DeviceLister = std::function<std::vector<DeviceEntry>()>;

// The devices in index order: V4L2 capture nodes in ascending /dev/videoN
// order, then the virtual cameras. Taken afresh at every call. Names that
// two or more devices share are told apart (TellApartSameNames).
std::vector<DeviceEntry> ListCaptureDevices();

// Gives every device whose name another device of `devices` bears too a
// suffix saying which one it is; unique names stay as they are. A V4L2
// device is told by where it is plugged in: "USB 1.2" for a USB port path
// (from its bus_info), else its node. Devices without a place (virtual
// cameras), and devices whose places say nothing new, are numbered in list
// order: "Name (1)", "Name (2)".
void TellApartSameNames(std::vector<DeviceEntry>& devices);

// "USB 1.2" for a USB bus_info ("usb-<controller>-<port path>"); empty
// for any other bus.
std::string UsbPortName(const std::string& busInfo);

// Replaces the list source (tests); an empty function restores the default.
void SetDeviceLister(DeviceLister lister);

}  // namespace media
