// The user's own user-dirs.dirs, which any program of theirs may have written.
#include <string_view>

#include "fuzz/entries/FuzzEntries.h"
#include "platform/os/RecordingRoot.h"

namespace fuzz {

int UserDirs(const uint8_t* data, size_t size) {
  os::VideosDirFromUserDirs(std::string_view(reinterpret_cast<const char*>(data), size),
                            "/home/user");
  return 0;
}

}  // namespace fuzz
