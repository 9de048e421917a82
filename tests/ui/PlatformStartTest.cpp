// The line the program gives when no window system can be used, made from
// what Qt 6's platform plugins say on the way: it names what failed, and a
// missing plugin's package when its display is there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/PlatformStart.h"

namespace {

// What Qt says, as it says it.
constexpr const char* kNoWaylandPlugin =
    "Could not find the Qt platform plugin \"wayland\" in \"\"";
constexpr const char* kNoXcbPlugin = "Could not find the Qt platform plugin \"xcb\" in \"\"";
constexpr const char* kXcbFailed =
    "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.";
constexpr const char* kWaylandFailed =
    "Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found.";
constexpr const char* kXcbNoDisplay = "could not connect to display :55";
constexpr const char* kNoWlDisplay = "Failed to create wl_display (No such file or directory)";

// An empty x11 stands for DISPLAY not being set. The Wayland display name is fixed at "wayland-0",
// and `wayland` says whether its socket exists.
DisplayEnvironment Env(const char* x11, bool wayland) {
  DisplayEnvironment env;
  env.x11Display = x11;
  env.waylandDisplay = "wayland-0";
  env.waylandSocket = wayland;
  return env;
}

TEST(PlatformStart, NamesWhatFailed) {
  // `what` labels failures, `said` is fed to Take in order, and `line` is what NoPlatformLine must
  // return for `env`.
  struct Case {
    const char* what;
    std::vector<const char*> said;
    DisplayEnvironment env;
    std::string line;
  };
  // The hint is appended only when nothing could show a window. If a display exists but its plugin
  // is missing, the line names the package and gets no hint.
  const std::string hint = ": start it from a desktop session or under Xvfb";
  const Case cases[] = {
      {"no display at all",
       {kXcbNoDisplay, kXcbFailed},
       Env("", false),
       "no display available (no X display: DISPLAY is not set)" + hint},
      {"an X display that does not answer",
       {kXcbNoDisplay, kXcbFailed},
       Env(":55", false),
       "no display available (the X display \":55\" does not answer)" + hint},
      {"a Wayland display whose plugin is missing (QT_QPA_PLATFORM=wayland)",
       {kNoWaylandPlugin},
       Env("", true),
       "cannot show the window on the Wayland display \"wayland-0\": Qt's platform plugin "
       "\"wayland\" is missing: install the package qt6-wayland"},
      {"a Wayland session without XWayland and without the plugin",
       {kNoWaylandPlugin, kXcbNoDisplay, kXcbFailed},
       Env("", true),
       "cannot show the window on the Wayland display \"wayland-0\": Qt's platform plugin "
       "\"wayland\" is missing: install the package qt6-wayland"},
      {"the Wayland plugin missing and no Wayland display either",
       {kNoWaylandPlugin, kXcbFailed},
       Env("", false),
       "no display available (no Wayland display: no socket \"wayland-0\", and Qt's platform "
       "plugin \"wayland\" is missing (package qt6-wayland); no X display: DISPLAY is not set)" +
           hint},
      {"a compositor that does not answer",
       {kNoWlDisplay, kWaylandFailed},
       Env("", true),
       "no display available (the Wayland display \"wayland-0\" does not answer)" + hint},
      {"an X display whose plugin is missing",
       {kNoXcbPlugin},
       Env(":0", false),
       "cannot show the window on the X display \":0\": Qt's platform plugin \"xcb\" is missing: "
       "install the package libqt6gui6"},
      {"a platform nobody provides",
       {"Could not find the Qt platform plugin \"bogus\" in \"\""},
       Env(":0", false),
       "cannot show the window: Qt's platform plugin \"bogus\" is missing"},
      {"nothing said", {}, Env("", false), "no display available" + hint},
  };
  // A fresh log for each case, so no message leaks from one case into the next.
  for (const Case& c : cases) {
    PlatformStartLog log;
    // Every Qt message in a case must be taken; Take returns true for each one it records.
    for (const char* text : c.said) EXPECT_TRUE(log.Take(text)) << c.what << ": " << text;
    EXPECT_EQ(log.NoPlatformLine(c.env), c.line) << c.what;
  }
}

// Started on X11 in a Wayland session whose plugin is missing: one line
// says so, naming the package; other starts say nothing.
TEST(PlatformStart, AFallbackPastAMissingPluginIsSaidOnce) {
  // The Wayland plugin is missing but an X display is set: the program falls back to X11, and only
  // FallbackLine reports it.
  PlatformStartLog missing;
  missing.Take(kNoWaylandPlugin);
  EXPECT_EQ(missing.FallbackLine(Env(":0", true)),
            "the Wayland display \"wayland-0\" is not used: Qt's platform plugin \"wayland\" is "
            "missing: install the package qt6-wayland");
  // With no Wayland socket there is nothing to fall back from, so the result is empty.
  EXPECT_EQ(missing.FallbackLine(Env(":0", false)), "") << "no Wayland display to miss";

  // A plugin that was found but failed to load gives no fallback line; only a missing plugin does.
  PlatformStartLog failed;
  failed.Take(kWaylandFailed);
  EXPECT_EQ(failed.FallbackLine(Env(":0", true)), "");
}

// Messages that are not taken add nothing. Even with DISPLAY set, NoPlatformLine gives the bare
// line, the same as the case where nothing was said.
TEST(PlatformStart, OtherMessagesAreNotTaken) {
  PlatformStartLog log;
  EXPECT_FALSE(
      log.Take("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'"));
  EXPECT_FALSE(log.Take("The X11 connection broke (error 1). Did the X11 server die?"));
  EXPECT_EQ(log.NoPlatformLine(Env(":0", false)),
            "no display available: start it from a desktop session or under Xvfb");
}

// Both Wayland plugin names map to one package. An unknown plugin gives the empty string, which is
// why the "bogus" case above names no package to install.
TEST(PlatformStart, PackagesOfThePlugins) {
  EXPECT_EQ(PlatformPluginPackage("wayland"), "qt6-wayland");
  EXPECT_EQ(PlatformPluginPackage("wayland-egl"), "qt6-wayland");
  EXPECT_EQ(PlatformPluginPackage("xcb"), "libqt6gui6");
  EXPECT_EQ(PlatformPluginPackage("eglfs"), "libqt6opengl6");
  EXPECT_EQ(PlatformPluginPackage("vnc"), "qt6-qpa-plugins");
  EXPECT_EQ(PlatformPluginPackage("bogus"), "");
}

}  // namespace
