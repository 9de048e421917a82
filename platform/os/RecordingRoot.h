#pragma once
// Where the recorder keeps its recordings. A build chooses once (CMake
// option MORVANE_RECORDINGS): beside the program, as a program run from its
// own folder expects, or in the user's videos folder, as an installed
// program must, since /usr/bin is not the user's to write.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace os {

enum class RecordingPlace {
  ProgramFolder,  // <program folder>
  UserVideos,     // <the user's videos folder>/Morvane
};

// The place this build was configured with.
RecordingPlace ConfiguredRecordingPlace();

// What the videos folder is worked out from. Each function returns nothing
// for "not set" / "not known".
struct UserEnvironment {
  std::function<std::optional<std::string>(const char* name)> variable;
  // The home folder the user database (passwd) gives the user.
  std::function<std::optional<std::string>()> databaseHome;
};

// The running process's environment and user.
UserEnvironment ProcessEnvironment();

// The value a user-dirs.dirs file (shell assignments) gives XDG_VIDEOS_DIR,
// `home` (no trailing '/') put for $HOME, ${HOME} and a leading ~: the last
// assignment that reads as one. Comments, double and single quotes and
// backslash escapes are understood as the shell sourcing the file would;
// a line that would need more of the shell (another variable, a command) is
// passed over. Nothing when no assignment is found.
std::optional<std::string> VideosDirFromUserDirs(std::string_view text, const std::string& home);

// The user's videos folder, as `xdg-user-dir VIDEOS` finds it: the
// XDG_VIDEOS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when that
// variable is unset, empty or relative), else the variable XDG_VIDEOS_DIR
// itself; a value that is empty or not an absolute path gives ~/Videos.
// Home is $HOME when absolute, else the user database's. No trailing '/'
// (except for "/" itself). Nothing when no home folder is known.
std::optional<std::string> UserVideosFolder(const UserEnvironment& env);

// The folder under which the recorder makes AVI/YYYY_MM_DD/: `programFolder`
// for ProgramFolder; for UserVideos the videos folder with "Morvane" below
// it, or `programFolder` when the user has no home folder (said on stderr).
std::string RecordingRoot(RecordingPlace place, const std::string& programFolder,
                          const UserEnvironment& env);

// The same for this build's place and the running process.
std::string RecordingRoot(const std::string& programFolder);

}  // namespace os
