/*
 * Tests os::RecordingRoot, which chooses the folder recordings go in from a RecordingPlace, the
 * program's folder and an os::UserEnvironment. The fixture gives each test a temporary home folder
 * and builds environments from a map of variables, with every "~" expanded to that home, plus a
 * user-database home. It also writes user-dirs.dirs into whichever config folder a case names. The
 * cases cover the program-folder choice, the parsing of user-dirs.dirs, which config folder and
 * which home count, and things that are not regular files standing where the file should be.
 */
#include "TempDir.h"
#include "platform/os/RecordingRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// A home folder of the test's own; "~" in a case's texts stands for it.
class RecordingRootTest : public ::testing::Test {
 protected:
  // Without the temporary home none of the expansions or files below would mean anything, so the
  // test stops here.
  void SetUp() override { ASSERT_TRUE(m_home.ok()); }

  std::string Expand(const std::string& text) const {
    std::string out;
    for (char c : text) {
      // Every '~' is replaced, not only a leading one: with a home of /tmp/h, "~/conf" becomes
      // "/tmp/h/conf".
      out += c == '~' ? m_home.path() : std::string(1, c);
    }
    return out;
  }

  // An environment holding exactly `variables` (values with "~" expanded)
  // and a user database naming `databaseHome`.
  os::UserEnvironment Environment(const std::map<std::string, std::string>& variables,
                                  std::optional<std::string> databaseHome = {}) const {
    std::map<std::string, std::string> expanded;
    for (const auto& [name, value] : variables) {
      expanded[name] = Expand(value);
    }
    os::UserEnvironment env;
    // The map is captured by value, so the environment outlives this call; a name missing from the
    // map reads as unset, which differs from a variable set to "".
    env.variable = [expanded](const char* name) -> std::optional<std::string> {
      const auto it = expanded.find(name);
      return it == expanded.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    // nullopt stands for no user-database entry, and "" for an entry with an empty home; the cases
    // use both.
    env.databaseHome = [databaseHome] { return databaseHome; };
    return env;
  }

  void WriteUserDirs(const std::string& folder, const std::string& text) const {
    fs::create_directories(folder);
    // The text is written exactly as given, with no line end added, so the last case really ends
    // without one.
    std::ofstream(folder + "/user-dirs.dirs") << text;
  }

  TempDir m_home;
};

TEST_F(RecordingRootTest, ProgramFolderBuildKeepsRecordingsBesideTheProgram) {
  WriteUserDirs(m_home / ".config", "XDG_VIDEOS_DIR=\"$HOME/Clips\"\n");
  // Even with a user-dirs file naming Clips, the ProgramFolder choice returns the given folder
  // unchanged, including an empty one.
  for (const std::string folder : {"/opt/morvane", "", "/录像 程序/bin"}) {
    EXPECT_EQ(
        os::RecordingRoot(os::RecordingPlace::ProgramFolder, folder, Environment({{"HOME", "~"}})),
        folder);
  }
}

// The videos folder from user-dirs.dirs, read as the shell sourcing it
// (and so `xdg-user-dir VIDEOS`) reads it.
TEST_F(RecordingRootTest, UserDirsFileNamesTheVideosFolder) {
  struct Case {
    const char* what;
    const char* file;  // nullptr: no file
    const char* root;
  };
  // The expected root is the videos folder with "/Morvane" added. A value that is empty, relative,
  // unterminated, or uses another variable or a command falls back to ~/Videos. For example,
  // "$HOME/Clips//" loses its trailing slashes and gives ~/Clips/Morvane.
  const Case cases[] = {
      {"no file", nullptr, "~/Videos/Morvane"},
      {"the file xdg-user-dirs-update writes",
       "# This file is written by xdg-user-dirs-update\n"
       "# If you want to change or add directories, just edit the line you're\n"
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_MUSIC_DIR=\"$HOME/Music\"\n"
       "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
       "~/Videos/Morvane"},
      {"a translated name", "XDG_VIDEOS_DIR=\"$HOME/视频\"\n", "~/视频/Morvane"},
      {"an absolute path", "XDG_VIDEOS_DIR=\"/srv/media/clips\"\n", "/srv/media/clips/Morvane"},
      {"trailing slashes", "XDG_VIDEOS_DIR=\"$HOME/Clips//\"\n", "~/Clips/Morvane"},
      {"switched off: the home folder itself", "XDG_VIDEOS_DIR=\"$HOME/\"\n", "~/Morvane"},
      {"the last assignment wins",
       "XDG_VIDEOS_DIR=\"$HOME/First\"\nXDG_VIDEOS_DIR=\"$HOME/Second\"\n", "~/Second/Morvane"},
      {"comments and other names are passed over",
       "# XDG_VIDEOS_DIR=\"$HOME/Commented\"\n"
       "XDG_VIDEOS_DIR_OLD=\"$HOME/Old\"\n"
       "MY_XDG_VIDEOS_DIR=\"$HOME/Mine\"\n"
       "  \tXDG_VIDEOS_DIR=\"$HOME/Indented\"  # why\n",
       "~/Indented/Morvane"},
      {"escapes inside double quotes", "XDG_VIDEOS_DIR=\"$HOME/My \\\"Clips\\\" \\$5 \\\\ \\n\"\n",
       "~/My \"Clips\" $5 \\ \\n/Morvane"},
      {"braces", "XDG_VIDEOS_DIR=\"${HOME}/Braced\"\n", "~/Braced/Morvane"},
      {"unquoted with a comment", "XDG_VIDEOS_DIR=$HOME/Bare\\ Name # note\n",
       "~/Bare Name/Morvane"},
      {"a tilde", "XDG_VIDEOS_DIR=~/Tilde\n", "~/Tilde/Morvane"},
      {"quotes joined in one word", "XDG_VIDEOS_DIR=\"$HOME\"/'A b'/\"c\"\n", "~/A b/c/Morvane"},
      {"single quotes keep $HOME as text: a relative path", "XDG_VIDEOS_DIR='$HOME/Literal'\n",
       "~/Videos/Morvane"},
      {"a relative path", "XDG_VIDEOS_DIR=\"Videos2\"\n", "~/Videos/Morvane"},
      {"empty", "XDG_VIDEOS_DIR=\"$HOME/Clips\"\nXDG_VIDEOS_DIR=\"\"\n", "~/Videos/Morvane"},
      {"another variable: the line is passed over",
       "XDG_VIDEOS_DIR=\"$HOME/Kept\"\nXDG_VIDEOS_DIR=\"$MEDIA/Clips\"\n", "~/Kept/Morvane"},
      {"$HOMEX is another variable", "XDG_VIDEOS_DIR=\"$HOMEX/Clips\"\n", "~/Videos/Morvane"},
      {"a command: the line is passed over",
       "XDG_VIDEOS_DIR=\"$HOME/Kept\"\nXDG_VIDEOS_DIR=\"`echo /x`\"\n"
       "XDG_VIDEOS_DIR=/y; rm -rf /z\nXDG_VIDEOS_DIR=/w ls\n",
       "~/Kept/Morvane"},
      {"an unclosed quote", "XDG_VIDEOS_DIR=\"$HOME/Open\n", "~/Videos/Morvane"},
      {"Windows line ends", "XDG_VIDEOS_DIR=\"$HOME/Crlf\"\r\n", "~/Crlf/Morvane"},
      {"no line end at the end", "XDG_VIDEOS_DIR=\"$HOME/Last\"", "~/Last/Morvane"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file written by the previous case is removed first, so "no file" really has none.
    fs::remove_all(m_home / ".config");
    if (c.file != nullptr) {
      WriteUserDirs(m_home / ".config", c.file);
    }
    // HOME is always set here, so the "/usr/bin" program folder never shows up in the expected
    // results.
    EXPECT_EQ(
        os::RecordingRoot(os::RecordingPlace::UserVideos, "/usr/bin", Environment({{"HOME", "~"}})),
        Expand(c.root));
  }
}

// Where the file is looked for, which home folder counts, and the
// environment's own XDG_VIDEOS_DIR.
TEST_F(RecordingRootTest, EnvironmentDecidesWhereTheFileAndTheHomeAre) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> variables;
    std::optional<std::string> databaseHome;
    // Some cases write the file into a folder other than the one the environment selects, to show
    // that folder is not read.
    const char* configFile;  // folder of user-dirs.dirs, nullptr: none
    const char* file;
    const char* root;
  };
  // kClips is the file whose value, once found, yields ~/Clips/Morvane; a different result shows
  // the file was not used.
  const char* kClips = "XDG_VIDEOS_DIR=\"$HOME/Clips\"\n";
  const Case cases[] = {
      {"XDG_CONFIG_HOME names the folder",
       {{"HOME", "~"}, {"XDG_CONFIG_HOME", "~/conf"}},
       {},
       "~/conf",
       kClips,
       "~/Clips/Morvane"},
      {"XDG_CONFIG_HOME set: ~/.config is not read",
       {{"HOME", "~"}, {"XDG_CONFIG_HOME", "~/conf"}},
       {},
       "~/.config",
       kClips,
       "~/Videos/Morvane"},
      {"an empty XDG_CONFIG_HOME means ~/.config",
       {{"HOME", "~"}, {"XDG_CONFIG_HOME", ""}},
       {},
       "~/.config",
       kClips,
       "~/Clips/Morvane"},
      {"a relative XDG_CONFIG_HOME is ignored",
       {{"HOME", "~"}, {"XDG_CONFIG_HOME", "conf"}},
       {},
       "~/.config",
       kClips,
       "~/Clips/Morvane"},
      {"HOME with a trailing slash", {{"HOME", "~/"}}, {}, "~/.config", kClips, "~/Clips/Morvane"},
      {"the environment's XDG_VIDEOS_DIR without a file",
       {{"HOME", "~"}, {"XDG_VIDEOS_DIR", "/srv/clips/"}},
       {},
       nullptr,
       nullptr,
       "/srv/clips/Morvane"},
      {"the file's XDG_VIDEOS_DIR over the environment's",
       {{"HOME", "~"}, {"XDG_VIDEOS_DIR", "/srv/clips"}},
       {},
       "~/.config",
       kClips,
       "~/Clips/Morvane"},
      {"an empty value in the file over the environment's",
       {{"HOME", "~"}, {"XDG_VIDEOS_DIR", "/srv/clips"}},
       {},
       "~/.config",
       "XDG_VIDEOS_DIR=\"\"\n",
       "~/Videos/Morvane"},
      {"a relative XDG_VIDEOS_DIR in the environment",
       {{"HOME", "~"}, {"XDG_VIDEOS_DIR", "clips"}},
       {},
       nullptr,
       nullptr,
       "~/Videos/Morvane"},
      {"no HOME: the user database's home", {}, "~", "~/.config", kClips, "~/Clips/Morvane"},
      {"a relative HOME: the user database's home",
       {{"HOME", "somewhere"}},
       "~",
       nullptr,
       nullptr,
       "~/Videos/Morvane"},
      {"the root folder as home", {{"HOME", "/"}}, {}, nullptr, nullptr, "/Videos/Morvane"},
      {"no home at all: beside the program", {}, {}, nullptr, nullptr, "/usr/bin"},
      {"an empty HOME and no database entry", {{"HOME", ""}}, "", nullptr, nullptr, "/usr/bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both config folders a case may write into are cleared, so no earlier case's file can be read
    // by mistake.
    fs::remove_all(m_home / ".config");
    fs::remove_all(m_home / "conf");
    if (c.configFile != nullptr) {
      WriteUserDirs(Expand(c.configFile), c.file);
    }
    // Only a present database home is expanded; an empty one stays present and empty rather than
    // becoming nullopt.
    const auto databaseHome =
        c.databaseHome ? std::optional(Expand(*c.databaseHome)) : std::nullopt;
    // With no usable home from either source, the last two cases expect the program folder
    // "/usr/bin".
    EXPECT_EQ(os::RecordingRoot(os::RecordingPlace::UserVideos, "/usr/bin",
                                Environment(c.variables, databaseHome)),
              Expand(c.root));
  }
}

// Something other than a readable file where user-dirs.dirs should be is
// passed over; a FIFO with no writer would otherwise hold up start-up.
TEST_F(RecordingRootTest, UnreadableUserDirsFallsBackWithoutWaiting) {
  const std::string config = m_home / ".config";
  const std::string file = config + "/user-dirs.dirs";
  struct Case {
    const char* what;
    // Non-capturing lambdas convert to this plain function pointer, which is all the table needs.
    void (*make)(const std::string& file);
  };
  const Case cases[] = {
      {"a folder", [](const std::string& f) { fs::create_directories(f); }},
      {"a FIFO", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }},
      {"a dangling link", [](const std::string& f) { fs::create_symlink("/nonexistent/x", f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh, empty config folder each time, so the object made by the previous case is gone.
    fs::remove_all(config);
    fs::create_directories(config);
    c.make(file);
    // Each kind of object gives the same fallback as a missing file, the home's Videos folder.
    EXPECT_EQ(
        os::RecordingRoot(os::RecordingPlace::UserVideos, "/usr/bin", Environment({{"HOME", "~"}})),
        m_home / "Videos/Morvane");
  }
}

}  // namespace
