#include "platform/ui/PlatformStart.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace {

bool IsWayland(std::string_view plugin) { return plugin.substr(0, 7) == "wayland"; }
bool IsX11(std::string_view plugin) { return plugin == "xcb"; }

// Whether the display the plugin would show the window on is there. A
// platform that is no display connection (offscreen, vnc, ...) needs none.
bool DisplayThere(std::string_view plugin, const DisplayEnvironment& env) {
  if (IsWayland(plugin)) return env.waylandSocket;
  if (IsX11(plugin)) return !env.x11Display.empty();
  return true;
}

std::string DisplayName(std::string_view plugin, const DisplayEnvironment& env) {
  if (IsWayland(plugin)) return "the Wayland display \"" + env.waylandDisplay + "\"";
  if (IsX11(plugin)) return "the X display \"" + env.x11Display + "\"";
  return "Qt's platform \"" + std::string(plugin) + "\"";
}

// `alone`: the whole of what is said, so the package is named as what to do.
std::string MissingPlugin(std::string_view plugin, bool alone) {
  std::string text = "Qt's platform plugin \"" + std::string(plugin) + "\" is missing";
  const std::string package = PlatformPluginPackage(plugin);
  if (package.empty()) return text;
  return alone ? text + ": install the package " + package : text + " (package " + package + ")";
}

// Why the platform could not be used, when it had no display to go to or
// could not reach the one it had.
std::string WhyNotUsed(std::string_view plugin, bool missing, const DisplayEnvironment& env) {
  std::string why;
  if (IsX11(plugin)) {
    why = env.x11Display.empty() ? "no X display: DISPLAY is not set"
                                 : DisplayName(plugin, env) + " does not answer";
  } else if (IsWayland(plugin)) {
    why = env.waylandSocket ? DisplayName(plugin, env) + " does not answer"
                            : "no Wayland display: no socket \"" + env.waylandDisplay + "\"";
  } else {
    why = DisplayName(plugin, env) + " could not start";
  }
  return missing ? why + ", and " + MissingPlugin(plugin, false) : why;
}

// "Could not find the Qt platform plugin "wayland" in """: the name between
// the first pair of quotes after `lead`.
bool QuotedAfter(std::string_view text, std::string_view lead, std::string& name) {
  const size_t at = text.find(lead);
  if (at == std::string_view::npos) return false;
  const size_t open = text.find('"', at + lead.size());
  const size_t close = open == std::string_view::npos ? open : text.find('"', open + 1);
  if (close == std::string_view::npos) return false;
  name = std::string(text.substr(open + 1, close - open - 1));
  return true;
}

}  // namespace

DisplayEnvironment CurrentDisplayEnvironment() {
  DisplayEnvironment env;
  if (const char* display = std::getenv("DISPLAY")) env.x11Display = display;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  env.waylandDisplay = wayland != nullptr && *wayland != '\0' ? wayland : "wayland-0";
  // A socket handed over by the compositor that started the program.
  const char* handed = std::getenv("WAYLAND_SOCKET");
  if (handed != nullptr && *handed != '\0') {
    env.waylandSocket = true;
    return env;
  }
  std::string path = env.waylandDisplay;
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return env;
    path = std::string(runtime) + "/" + path;
  }
  struct stat info {};
  env.waylandSocket = stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
  return env;
}

std::string PlatformPluginPackage(std::string_view plugin) {
  if (IsWayland(plugin)) return "qt6-wayland";
  if (plugin == "xcb" || plugin == "offscreen" || plugin == "minimal" || plugin == "linuxfb" ||
      plugin == "vkkhrdisplay")
    return "libqt6gui6";
  if (plugin == "eglfs" || plugin == "minimalegl") return "libqt6opengl6";
  if (plugin == "vnc") return "qt6-qpa-plugins";
  return {};
}

bool PlatformStartLog::Take(std::string_view text) {
  std::string plugin;
  const bool missing = QuotedAfter(text, "Could not find the Qt platform plugin", plugin);
  if (missing || QuotedAfter(text, "Could not load the Qt platform plugin", plugin)) {
    const bool known = std::any_of(m_attempts.begin(), m_attempts.end(),
                                   [&](const Attempt& a) { return a.plugin == plugin; });
    if (!known) m_attempts.push_back({plugin, missing});
    return true;
  }
  // What the plugins say on their way to failing: the lines above say it.
  return text.find("could not connect to display") != std::string_view::npos ||
         text.find("Failed to create wl_display") != std::string_view::npos ||
         text.find("no Qt platform plugin could be initialized") != std::string_view::npos;
}

std::string PlatformStartLog::NoPlatformLine(const DisplayEnvironment& env) const {
  // A display that is there but cannot be used for want of its plugin is
  // the one thing to put right.
  for (const Attempt& a : m_attempts) {
    if (!a.missing || !DisplayThere(a.plugin, env)) continue;
    const bool display = IsWayland(a.plugin) || IsX11(a.plugin);
    return "cannot show the window" + (display ? " on " + DisplayName(a.plugin, env) : "") + ": " +
           MissingPlugin(a.plugin, true);
  }
  std::string tried;
  for (const Attempt& a : m_attempts) {
    tried += (tried.empty() ? " (" : "; ") + WhyNotUsed(a.plugin, a.missing, env);
  }
  if (!tried.empty()) tried += ")";
  return "no display available" + tried + ": start it from a desktop session or under Xvfb";
}

std::string PlatformStartLog::FallbackLine(const DisplayEnvironment& env) const {
  for (const Attempt& a : m_attempts) {
    if (a.missing && DisplayThere(a.plugin, env))
      return DisplayName(a.plugin, env) + " is not used: " + MissingPlugin(a.plugin, true);
  }
  return {};
}
