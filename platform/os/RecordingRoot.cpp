#include "platform/os/RecordingRoot.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifndef MORVANE_RECORDINGS_IN_VIDEOS
#define MORVANE_RECORDINGS_IN_VIDEOS 0
#endif

namespace os {
namespace {

constexpr std::string_view kAssignment = "XDG_VIDEOS_DIR=";
// A user-dirs.dirs file holds a dozen short lines; reading stops well past
// that, so a wrong file cannot hold up start-up.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

constexpr auto npos = std::string_view::npos;
// What a backslash escapes inside double quotes; elsewhere there it is an
// ordinary character.
constexpr std::string_view kQuotedEscapes = "$`\"\\";
// Characters that make an unquoted line more than an assignment.
constexpr std::string_view kShellSpecial = ";&|<>()`";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Expands the $ at s[i] when it is $HOME or ${HOME}, moving i past it.
bool ExpandHome(std::string_view s, std::size_t& i, const std::string& home, std::string& out) {
  const std::string_view rest = s.substr(i);
  if (rest.starts_with("${HOME}")) {
    i += 7;
  } else if (rest.starts_with("$HOME") && (rest.size() == 5 || !IsNameChar(rest[5]))) {
    i += 5;
  } else {
    return false;
  }
  out += home;
  return true;
}

// Reads the double-quoted part that starts at s[i] into `out` and moves i
// past its closing quote. False when it is not closed on the line or needs
// more of the shell than $HOME.
bool ReadDoubleQuoted(std::string_view s, std::size_t& i, const std::string& home,
                      std::string& out) {
  for (++i; i < s.size();) {
    const char c = s[i];
    if (c == '"') {
      ++i;
      return true;
    }
    if (c == '\\' && i + 1 < s.size() && kQuotedEscapes.find(s[i + 1]) != npos) {
      out += s[i + 1];
      i += 2;
    } else if (c == '$') {
      if (!ExpandHome(s, i, home, out)) {
        return false;
      }
    } else if (c == '`') {
      return false;
    } else {
      out += c;
      ++i;
    }
  }
  return false;
}

// The one shell word that is the value of an assignment, up to the end of
// the line or a comment. Nothing when the shell would do more than assign a
// plain string: expand another variable, run a command, or read on past the
// line.
std::optional<std::string> ParseValue(std::string_view s, const std::string& home) {
  std::string out;
  std::size_t i = 0;
  if (!s.empty() && s[0] == '~' && (s.size() == 1 || s[1] == '/' || IsBlank(s[1]))) {
    out = home;
    i = 1;
  }
  while (i < s.size() && !IsBlank(s[i])) {
    const char c = s[i];
    if (c == '"') {
      if (!ReadDoubleQuoted(s, i, home, out)) {
        return std::nullopt;
      }
    } else if (c == '\'') {
      const std::size_t close = s.find('\'', i + 1);
      if (close == npos) {
        return std::nullopt;
      }
      out.append(s.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == '\\') {
      if (i + 1 >= s.size()) {
        return std::nullopt;
      }
      out += s[i + 1];
      i += 2;
    } else if (c == '$') {
      if (!ExpandHome(s, i, home, out)) {
        return std::nullopt;
      }
    } else if (kShellSpecial.find(c) != npos) {
      return std::nullopt;
    } else {
      out += c;
      ++i;
    }
  }
  while (i < s.size() && IsBlank(s[i])) {
    ++i;
  }
  // Another word after the value would make the line a command run with
  // the variable set, not an assignment.
  if (i < s.size() && s[i] != '#') {
    return std::nullopt;
  }
  return out;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  return path;
}

// An absolute path with its trailing slashes dropped ("/" stays "/");
// nothing for an unset, empty or relative value.
std::optional<std::string> AbsoluteFolder(const std::optional<std::string>& value) {
  if (!value || value->empty() || value->front() != '/') {
    return std::nullopt;
  }
  return WithoutTrailingSlashes(*value);
}

// A folder to put before "/name": "" for the root, so no path reads "//name".
std::string AsPrefix(const std::string& folder) { return folder == "/" ? std::string() : folder; }

std::optional<std::string> HomeFolder(const UserEnvironment& env) {
  if (auto home = AbsoluteFolder(env.variable("HOME"))) {
    return home;
  }
  return env.databaseHome ? AbsoluteFolder(env.databaseHome()) : std::nullopt;
}

// Closes the descriptor it holds.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) {
      close(m_fd);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// The text of a regular file, at most kMaxUserDirsBytes of it. A missing
// file is no news; any other failure is said on stderr. A FIFO or device
// standing there is never waited on.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno != ENOENT && errno != ENOTDIR) {
      std::fprintf(stderr, "morvane: %s: open: %s\n", path.c_str(), std::strerror(errno));
    }
    return std::nullopt;
  }
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "morvane: %s: not a regular file, not read\n", path.c_str());
    return std::nullopt;
  }
  std::string text;
  std::vector<char> buffer(4096);
  while (text.size() < kMaxUserDirsBytes) {
    const ssize_t n = read(fd.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      std::fprintf(stderr, "morvane: %s: read: %s\n", path.c_str(), std::strerror(errno));
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

RecordingPlace ConfiguredRecordingPlace() {
  return MORVANE_RECORDINGS_IN_VIDEOS ? RecordingPlace::UserVideos : RecordingPlace::ProgramFolder;
}

UserEnvironment ProcessEnvironment() {
  UserEnvironment env;
  env.variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  env.databaseHome = []() -> std::optional<std::string> {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
      buffer.resize(buffer.size() * 2);
    }
    return found && found->pw_dir ? std::optional<std::string>(found->pw_dir) : std::nullopt;
  };
  return env;
}

std::optional<std::string> VideosDirFromUserDirs(std::string_view text, const std::string& home) {
  std::optional<std::string> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    while (!line.empty() && IsBlank(line.front())) {
      line.remove_prefix(1);
    }
    if (!line.starts_with(kAssignment)) {
      continue;
    }
    if (auto value = ParseValue(line.substr(kAssignment.size()), home)) {
      found = std::move(value);
    }
  }
  return found;
}

std::optional<std::string> UserVideosFolder(const UserEnvironment& env) {
  const std::optional<std::string> home = HomeFolder(env);
  if (!home) {
    return std::nullopt;
  }
  const std::string homePrefix = AsPrefix(*home);
  std::string config = homePrefix + "/.config";
  if (auto configHome = AbsoluteFolder(env.variable("XDG_CONFIG_HOME"))) {
    config = AsPrefix(*configHome);
  }
  // The file, sourced by the shell, sets the variable over the
  // environment's.
  std::optional<std::string> value;
  if (auto text = ReadSmallFile(config + "/user-dirs.dirs")) {
    value = VideosDirFromUserDirs(*text, homePrefix);
  }
  if (!value) {
    value = env.variable("XDG_VIDEOS_DIR");
  }
  if (auto videos = AbsoluteFolder(value)) {
    return videos;
  }
  return homePrefix + "/Videos";
}

std::string RecordingRoot(RecordingPlace place, const std::string& programFolder,
                          const UserEnvironment& env) {
  if (place == RecordingPlace::ProgramFolder) {
    return programFolder;
  }
  if (auto videos = UserVideosFolder(env)) {
    return AsPrefix(*videos) + "/Morvane";
  }
  std::fprintf(stderr,
               "morvane: no home folder (HOME unset or relative, no passwd entry); "
               "recordings go to %s\n",
               programFolder.empty() ? "/" : programFolder.c_str());
  return programFolder;
}

std::string RecordingRoot(const std::string& programFolder) {
  return RecordingRoot(ConfiguredRecordingPlace(), programFolder, ProcessEnvironment());
}

}  // namespace os
