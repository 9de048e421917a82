/*
 * Pairs each fuzz target's name, as a run asks for it, with the function that takes that run's
 * bytes.
 */
#include "fuzz/entries/FuzzEntries.h"

namespace fuzz {

std::span<const Target> Targets() {
  static constexpr Target kTargets[] = {
      {"avi_check", AviCheck},
      {"avi_repair", AviRepair},
      {"pixel_convert", PixelConvert},
      {"mode_choice", ModeChoice},
      {"virtual_camera_config", VirtualCameraConfig},
      {"user_dirs", UserDirs},
  };
  return kTargets;
}

}  // namespace fuzz
