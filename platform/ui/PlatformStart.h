#pragma once
// Why the window system could not be reached, told from what Qt's platform
// plugins say while the application object is made: a platform whose
// plugin is not installed, or one whose plugin is there but finds no
// display. Qt's own words blame the installation in general; the line made
// here names what failed, and for a missing plugin the Debian package that
// provides it.

#include <string>
#include <string_view>
#include <vector>

// The displays the process was pointed at.
struct DisplayEnvironment {
  std::string x11Display;      // DISPLAY; empty when unset
  std::string waylandDisplay;  // WAYLAND_DISPLAY, or the default "wayland-0"
  bool waylandSocket = false;  // that socket (or WAYLAND_SOCKET) exists
};

// The running process's.
DisplayEnvironment CurrentDisplayEnvironment();

// The Debian package that holds Qt's platform plugin `plugin` ("wayland",
// "xcb", ...); empty for a plugin that none holds.
std::string PlatformPluginPackage(std::string_view plugin);

class PlatformStartLog {
 public:
  // Takes one message Qt gave while starting its platform. True when it was
  // one about the platform plugins: kept here, not to be printed as it is.
  bool Take(std::string_view text);

  // The stderr line (without the program's name) for a start in which no
  // platform could be used.
  std::string NoPlatformLine(const DisplayEnvironment& env) const;
  // After a start that went on with another platform: a line when a
  // display was there whose plugin is missing; empty otherwise.
  std::string FallbackLine(const DisplayEnvironment& env) const;

 private:
  struct Attempt {
    std::string plugin;
    bool missing = false;  // not installed; else found but could not start
  };
  std::vector<Attempt> m_attempts;
};
