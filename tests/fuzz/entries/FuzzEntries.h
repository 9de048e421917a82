#pragma once
// One entry per input the program reads without anyone having checked it
// first. Each takes arbitrary bytes and must neither crash, leak, hang nor
// read or write outside its buffers; libFuzzer drives them in the fuzz
// build, and the normal test run replays the corpus through them.

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

struct Target {
  const char* name;  // also the corpus folder's name
  Entry entry;
};

int AviCheck(const uint8_t* data, size_t size);
int AviRepair(const uint8_t* data, size_t size);
int PixelConvert(const uint8_t* data, size_t size);
int ModeChoice(const uint8_t* data, size_t size);
int VirtualCameraConfig(const uint8_t* data, size_t size);
int UserDirs(const uint8_t* data, size_t size);

std::span<const Target> Targets();

// Takes fields off the front of the input; zeros once it runs out.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint32_t Take(int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | (m_at < m_size ? m_data[m_at++] : 0);
    return value;
  }
  uint32_t Below(uint32_t bound, int bytes) { return bound ? Take(bytes) % bound : 0; }
  const uint8_t* Rest() const { return m_data + m_at; }
  size_t Left() const { return m_size - m_at; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

}  // namespace fuzz
