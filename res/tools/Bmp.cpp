/*
 * Builds Windows bitmap files in memory, then writes each one in a single call. Each writer checks
 * the image type and takes both headers from Headers. It then appends a palette if there is one,
 * and then the rows from bottom to top, each padded to whole 4-byte words. Save gets the finished
 * buffer. A failed type check or an index above 15 returns false before Save opens the file, so no
 * file is touched. A failed write shows only as false from the stream state.
 */
#include "Bmp.h"

#include <fstream>
#include <vector>

namespace pictures {
namespace {

// Little-endian, low byte first, like every multi-byte field in the headers.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Emits the lowest byte first, so 54 becomes 36 00 00 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
  }
}

// Stored bytes per row, rounded up to whole 32-bit words. Width 5 at 24 bits is 120 bits,
// (120+31)/32 = 4 words, 16 bytes. At 4 bits it is 20 bits, 1 word, 4 bytes.
std::uint32_t RowBytes(int width, int bitsPerPixel) {
  return ((static_cast<std::uint32_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

// File header and information header for an uncompressed bottom-up bitmap.
std::vector<std::uint8_t> Headers(int width, int height, int bitsPerPixel, int paletteSize) {
  const std::uint32_t pixelBytes = RowBytes(width, bitsPerPixel) * height;
  // Pixel data starts after the 14-byte file header, the 40-byte information header and 4 bytes
  // per palette entry: 54 with no palette, 118 with 16 colours.
  const std::uint32_t offset = 14 + 40 + 4 * paletteSize;
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // Whole file size in bytes: the header and palette bytes plus the padded pixel rows.
  Put32(out, offset + pixelBytes);
  // The two reserved 16-bit fields, zero, written as one 32-bit zero.
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));  // positive: bottom-up
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(bitsPerPixel));
  Put32(out, 0);  // BI_RGB, no compression
  Put32(out, pixelBytes);
  Put32(out, 3780);  // 96 dots per inch, in dots per metre
  Put32(out, 3780);
  // Colours used; the final zero marks every colour as important.
  Put32(out, static_cast<std::uint32_t>(paletteSize));
  Put32(out, 0);
  return out;
}

bool Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace

const Palette16& StandardPalette() {
  static const Palette16 palette = {{
      {0, 0, 0},
      {128, 0, 0},
      {0, 128, 0},
      {128, 128, 0},
      {0, 0, 128},
      {128, 0, 128},
      {0, 128, 128},
      {192, 192, 192},
      {128, 128, 128},
      {255, 0, 0},
      {0, 255, 0},
      {255, 255, 0},
      {0, 0, 255},
      {255, 0, 255},
      {0, 255, 255},
      {255, 255, 255},
  }};
  return palette;
}

bool WriteBmp24(const std::string& path, const cv::Mat& bgr) {
  if (bgr.empty() || bgr.type() != CV_8UC3) {
    return false;
  }
  std::vector<std::uint8_t> out = Headers(bgr.cols, bgr.rows, 24, 0);
  // Zero bytes after each row's pixels; width 5 gives 16 - 15 = 1.
  const std::uint32_t padding = RowBytes(bgr.cols, 24) - 3u * bgr.cols;
  // Last image row first, to match the positive height written in the header.
  for (int y = bgr.rows - 1; y >= 0; --y) {
    const std::uint8_t* row = bgr.ptr<std::uint8_t>(y);
    // OpenCV's blue-green-red byte order is already the order the file stores, so rows are copied
    // unchanged.
    out.insert(out.end(), row, row + 3 * bgr.cols);
    out.insert(out.end(), padding, 0);
  }
  return Save(path, out);
}

bool WriteBmp4(const std::string& path, const cv::Mat& indices, const Palette16& palette) {
  if (indices.empty() || indices.type() != CV_8UC1) {
    return false;
  }
  std::vector<std::uint8_t> out = Headers(indices.cols, indices.rows, 4, 16);
  for (const PaletteColour& c : palette) {
    // Each palette entry is stored blue, green, red, then a zero byte.
    out.insert(out.end(), {c.b, c.g, c.r, 0});
  }
  const std::uint32_t rowBytes = RowBytes(indices.cols, 4);
  for (int y = indices.rows - 1; y >= 0; --y) {
    // A fresh zeroed row, so the OR below starts from empty nibbles and the padding stays zero.
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (int x = 0; x < indices.cols; ++x) {
      // Two pixels per byte: index 9 at x=0 and 12 at x=1 make 0x9C in row[0].
      const std::uint8_t index = indices.at<std::uint8_t>(y, x);
      // Leaves before Save, so a bad index writes no file at all.
      if (index > 15) {
        return false;
      }
      // The left pixel of each pair sits in the high half of the byte.
      row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return Save(path, out);
}

}  // namespace pictures
