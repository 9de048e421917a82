/*
 * Turns the MORVANE_VIRTUAL_CAMERAS value into camera configurations. An all-digit value is read
 * as a count of default cameras. Any other value is split at ';', and each entry goes to
 * ParseEntry. ParseEntry splits the entry at ':' into name, format, geometry and options and
 * applies them in that order onto a default config. Each field parser writes into the config as it
 * goes and returns false at the first bad field, which drops the whole entry with a line on
 * stderr.
 */
#include "platform/media/virtual/VirtualCameraConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>

#include "platform/media/PixelFormats.h"

namespace media {
namespace {

// Upper limit of the count form only; a list can hold any number of entries.
constexpr int kMaxCount = 8;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The whole trimmed text must be one decimal integer within [low, high]. "5x", "" and "+5" fail;
// "-3" parses and then fails any range that starts at 0 or above.
std::optional<int> Number(std::string_view s, int low, int high) {
  s = Trim(s);
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Splits at the first `separator`; the rest is empty when there is none.
std::string_view Take(std::string_view& rest, char separator) {
  // Example: with "a:b:c", the head is "a" and `rest` becomes "b:c". Without a separator,
  // substr(0, npos) returns everything.
  const size_t at = rest.find(separator);
  std::string_view head = rest.substr(0, at);
  rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
  return head;
}

bool ParseFormat(std::string_view text, VirtualCameraConfig& camera) {
  text = Trim(text);
  // An empty or missing field keeps the default format.
  if (text.empty()) return true;
  // Upper-cased first, so "mjpg" and "MJPG" find the same format.
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  const PixelFormatInfo* info = FindPixelFormat(std::string_view(upper));
  if (!info) return false;
  camera.fourcc = info->fourcc;
  return true;
}

// 1 to 120 frames a second, with up to three decimals.
bool ParseFps(std::string_view text, VirtualCameraConfig& camera) {
  text = Trim(text);
  // Worked example: "7.5" gives 7000 + 500 = 7500 thousandths; gcd 500 reduces it to 15/2. "29.97"
  // gives 29970, gcd 10, so 2997/100.
  const size_t point = text.find('.');
  // Without a point, the whole text is the whole-number part. ".5" leaves that part empty, so it
  // fails.
  const auto whole = Number(text.substr(0, point), 0, 120);
  if (!whole) return false;
  uint32_t thousandths = uint32_t(*whole) * 1000;
  if (point != std::string_view::npos) {
    const std::string_view decimals = text.substr(point + 1);
    // "7." and four decimals are rejected.
    if (decimals.empty() || decimals.size() > 3) return false;
    const auto fraction = Number(decimals, 0, 999);
    if (!fraction) return false;
    uint32_t scaled = uint32_t(*fraction);
    // Pads the fraction to thousandths: "5" becomes 500 and "05" becomes 50.
    for (size_t i = decimals.size(); i < 3; ++i) scaled *= 10;
    thousandths += scaled;
  }
  // The range is checked on the combined value: the whole-number check alone would let "0.5" and
  // "120.5" through.
  if (thousandths < 1000 || thousandths > 120'000) return false;
  const uint32_t common = std::gcd(thousandths, 1000u);
  camera.fpsNumerator = thousandths / common;
  camera.fpsDenominator = 1000 / common;
  return true;
}

// "WIDTHxHEIGHT[@FPS]", either part may be left out.
bool ParseGeometry(std::string_view text, VirtualCameraConfig& camera) {
  // Without '@', the whole text is the size. "@30" changes only the rate and keeps the default
  // size.
  const size_t at = text.find('@');
  std::string_view size = Trim(text.substr(0, at));
  if (!size.empty()) {
    const size_t x = size.find('x');
    if (x == std::string_view::npos) return false;
    const auto width = Number(size.substr(0, x), 64, 4096);
    const auto height = Number(size.substr(x + 1), 48, 4096);
    // YUYV carries pixels in pairs, 4:2:0 formats in squares of four.
    if (!width || !height || *width % 2 != 0) return false;
    // Uses the fourcc ParseFormat already set, so the format must be parsed before the geometry.
    if (FindPixelFormat(camera.fourcc)->planar420 && *height % 2 != 0) return false;
    camera.width = *width;
    camera.height = *height;
  }
  // A trailing '@' with nothing after it fails, because ParseFps gets empty text.
  if (at != std::string_view::npos) return ParseFps(text.substr(at + 1), camera);
  return true;
}

// "KEY" or "KEY=NUMBER" options, comma-separated.
bool ParseOptions(std::string_view text, VirtualCameraConfig& camera) {
  text = Trim(text);
  while (!text.empty()) {
    std::string_view option = Trim(Take(text, ','));
    const std::string_view key = Trim(Take(option, '='));
    // "busy" takes no value; "busy=1" falls to the unknown-key branch and fails.
    if (key == "busy" && Trim(option).empty()) {
      camera.busy = true;
      continue;
    }
    // Every other key needs a value from 0 to 100,000,000. An empty option, such as from ",,",
    // fails here. A repeated key keeps its last value.
    const auto value = Number(option, 0, 100'000'000);
    if (!value) return false;
    if (key == "gone")
      camera.goneAfterFrames = *value;
    else if (key == "back")
      camera.backAfterMs = *value;
    else if (key == "stall")
      camera.stallAfterFrames = *value;
    else if (key == "stallms")
      camera.stallMs = *value;
    else
      return false;
  }
  return true;
}

std::optional<VirtualCameraConfig> ParseEntry(std::string_view entry) {
  VirtualCameraConfig camera;
  std::string_view rest = entry;
  // An empty name keeps the default, so ":MJPG" is a valid entry.
  const std::string_view name = Trim(Take(rest, ':'));
  if (!name.empty()) camera.name = std::string(name);
  const std::string_view format = Take(rest, ':');
  if (!ParseFormat(format, camera)) return std::nullopt;
  const std::string_view geometry = Take(rest, ':');
  // Options get everything after the third ':', so a further ':' there makes a number fail.
  if (!ParseGeometry(geometry, camera) || !ParseOptions(rest, camera)) return std::nullopt;
  return camera;
}

}  // namespace

std::vector<VirtualCameraConfig> ParseVirtualCameras(std::string_view value) {
  value = Trim(value);
  std::vector<VirtualCameraConfig> cameras;
  // Nothing, "0" and only whitespace all mean no cameras.
  if (value.empty() || value == "0") return cameras;
  if (std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
    // Digits beyond 8, such as "9" or "12", give no cameras at all, not the first 8.
    const auto count = Number(value, 0, kMaxCount);
    if (!count) {
      std::fprintf(stderr, "morvane: MORVANE_VIRTUAL_CAMERAS: count beyond %d\n", kMaxCount);
      return cameras;
    }
    for (int i = 0; i < *count; ++i) {
      VirtualCameraConfig camera;
      // The first camera keeps the plain default name; later ones get " 2", " 3" and so on.
      if (i > 0) camera.name += " " + std::to_string(i + 1);
      cameras.push_back(camera);
    }
    return cameras;
  }
  while (!value.empty()) {
    const std::string_view entry = Trim(Take(value, ';'));
    // Empty entries from ";;" or a trailing ';' are skipped without a message.
    if (entry.empty()) continue;
    if (auto camera = ParseEntry(entry))
      cameras.push_back(*camera);
    else
      std::fprintf(stderr, "morvane: MORVANE_VIRTUAL_CAMERAS: ignored \"%.*s\"\n",
                   int(entry.size()), entry.data());
  }
  return cameras;
}

std::vector<VirtualCameraConfig> VirtualCamerasFromEnvironment() {
  // Read at each call, so a test can change the variable between calls.
  const char* value = std::getenv("MORVANE_VIRTUAL_CAMERAS");
  return ParseVirtualCameras(value ? value : "");
}

}  // namespace media
