/*
 * Reads the arguments and answers them before the window system starts. ParseCommandLine walks the
 * arguments in order. The first --help, --version or bad argument ends the walk, so whichever of
 * these comes first decides the action. Qt's own options are stepped over, and those that take a
 * value also skip the argument after them. AnswerCommandLine then prints the help, the version or
 * the error and returns the exit status, or nothing for Run.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <string_view>

#include "platform/os/RecordingRoot.h"

#ifndef MORVANE_VERSION
#error "MORVANE_VERSION must name the project's version"
#endif

namespace {

// Qt's own options on Linux (QGuiApplication, QApplication, the xcb
// plugin), written with one dash or two.
constexpr std::string_view kQtOptionsWithValue[] = {"platform",        "platformpluginpath",
                                                    "platformtheme",   "plugin",
                                                    "qwindowgeometry", "geometry",
                                                    "qwindowtitle",    "title",
                                                    "qwindowicon",     "icon",
                                                    "display",         "name",
                                                    "style",           "stylesheet",
                                                    "session"};
constexpr std::string_view kQtFlags[] = {"reverse", "widgetcount", "testability",
                                         "nograb",  "dograb",      "sync"};
// Those Qt also takes as -name=value.
constexpr std::string_view kQtJoined[] = {"style", "stylesheet", "qmljsdebugger"};

template <size_t N>
bool OneOf(std::string_view name, const std::string_view (&names)[N]) {
  // The match is exact: a prefix or a different case is no match.
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

constexpr const char* kHint = "Try 'morvane --help' for more information.";

}  // namespace

const char* MorvaneVersion() { return MORVANE_VERSION; }

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // The first failing argument ends the parse, so the error always names the first bad argument.
  auto fail = [&](std::string error) {
    line.action = CommandLine::Action::Error;
    line.error = std::move(error);
    return line;
  };
  // Index 0 is the program's own name, so the walk starts at 1.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      line.action = CommandLine::Action::Help;
      return line;
    }
    if (arg == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    }
    // The program opens no files: it takes no operands, after "--" neither.
    if (arg == "--") {
      // "--" as the last argument is ignored; anything after it fails, naming the first argument
      // that follows.
      if (i + 1 < args.size()) return fail("unexpected argument '" + args[i + 1] + "'");
      continue;
    }
    // A lone "-" and any word without a leading dash fail here.
    if (arg.size() < 2 || arg[0] != '-') return fail("unexpected argument '" + arg + "'");
    std::string_view name(arg);
    // One or two leading dashes are taken off, so "-style" and "--style" both become "style".
    // "---style" becomes "-style", which matches no list.
    name.remove_prefix(name.compare(0, 2, "--") == 0 ? 2 : 1);
    if (OneOf(name, kQtFlags)) continue;
    if (OneOf(name, kQtOptionsWithValue)) {
      // The next argument is taken as the value whatever it is: in "-display --help", --help is
      // skipped, not answered.
      if (i + 1 == args.size()) return fail("option '" + arg + "' needs a value");
      ++i;
      continue;
    }
    const size_t equals = name.find('=');
    // "-style=fusion" is accepted because "style" is in kQtJoined. "-platform=xcb" is not
    // accepted, because "platform" is not in that list.
    if (equals != std::string_view::npos && OneOf(name.substr(0, equals), kQtJoined)) continue;
    return fail("unrecognized option '" + arg + "'");
  }
  return line;
}

std::optional<int> AnswerCommandLine(const CommandLine& line, const std::string& recordings,
                                     std::FILE* out, std::FILE* err) {
  switch (line.action) {
    case CommandLine::Action::Run:
      // With no status, main goes on to start the application.
      return std::nullopt;
    case CommandLine::Action::Version:
      std::fprintf(out, "morvane %s\n", MorvaneVersion());
      return 0;
    case CommandLine::Action::Error:
      std::fprintf(err, "morvane: %s\n%s\n", line.error.c_str(), kHint);
      return kExitBadCommandLine;
    case CommandLine::Action::Help:
      break;
  }
  // The XDG_CONFIG_HOME and HOME line is printed only when recordings go under the user's videos
  // folder.
  const bool videos = os::ConfiguredRecordingPlace() == os::RecordingPlace::UserVideos;
  std::fprintf(
      out,
      "Usage: morvane [OPTION]...\n"
      "Shows the live picture of a camera in a window and records it to AVI files.\n"
      "\n"
      "  -h, --help     show this help and exit\n"
      "      --version  show the version and exit\n"
      "\n"
      "Qt's own options work too, among them -platform xcb|wayland, -display DISPLAY,\n"
      "-style STYLE and -stylesheet FILE.\n"
      "\n"
      "Recordings go to %s/AVI/YYYY_MM_DD/YYYYMMDDhhmmss.avi.\n"
      "\n"
      "Environment:\n"
      "  DISPLAY                  the X display to show the window on\n"
      "  WAYLAND_DISPLAY          the Wayland display to show the window on\n"
      "  QT_QPA_PLATFORM          the window system: xcb (X11) or wayland; unset, Qt\n"
      "                           takes wayland when XDG_SESSION_TYPE is wayland\n"
      "                           (with X11 as the fallback), else xcb\n"
      "  MORVANE_VIRTUAL_CAMERAS  test-pattern cameras after the real ones: a number\n"
      "                           from 1 to 8, or a list such as\n"
      "                           'Front:YUYV:640x480@25;Back:MJPG:320x240@15'\n"
      "%s"
      "\n"
      "Exit status: 0 when the window is closed or the session ends, 1 when no\n"
      "display is available or the display connection is lost, 2 for a bad\n"
      "command line.\n",
      recordings.c_str(),
      videos ? "  XDG_CONFIG_HOME, HOME    where user-dirs.dirs names the videos folder\n" : "");
  return 0;
}
