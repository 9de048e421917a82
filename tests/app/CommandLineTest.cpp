// The command line: what each argument asks for, and what is printed where
// with which status. (That none of them makes a window is shown by running
// the program itself: tests/e2e/command_line.sh.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/ui/Resources.h"
#include "res/resource.h"

namespace {

using Action = CommandLine::Action;

// Each case is preceded by a program name, because ParseCommandLine reads its arguments like argv.
TEST(CommandLineTest, WhatEachArgumentAsksFor) {
  struct Case {
    std::vector<std::string> args;  // after the program's name
    Action action;
    std::string error;
  };
  // "--" ends the options, so anything after it is an unexpected argument, while "--" alone runs.
  // Qt options such as -platform take the next argument as their value, so a trailing -platform
  // lacks one, and the "=" form is refused.
  const Case cases[] = {
      {{}, Action::Run, ""},
      {{"--help"}, Action::Help, ""},
      {{"-h"}, Action::Help, ""},
      {{"--version"}, Action::Version, ""},
      // The first that decides wins, as GNU programs read them.
      {{"--version", "--help"}, Action::Version, ""},
      {{"--bogus", "--help"}, Action::Error, "unrecognized option '--bogus'"},
      {{"--help", "--bogus"}, Action::Help, ""},
      {{"-x"}, Action::Error, "unrecognized option '-x'"},
      {{"--versions"}, Action::Error, "unrecognized option '--versions'"},
      {{"recording.avi"}, Action::Error, "unexpected argument 'recording.avi'"},
      {{"-"}, Action::Error, "unexpected argument '-'"},
      {{"--", "--help"}, Action::Error, "unexpected argument '--help'"},
      {{"--"}, Action::Run, ""},
      // Qt's own options, with one dash or two, are Qt's to read.
      {{"-platform", "wayland"}, Action::Run, ""},
      {{"--platform", "xcb", "-display", ":1"}, Action::Run, ""},
      {{"-style", "Fusion", "-reverse"}, Action::Run, ""},
      {{"-style=Fusion", "-stylesheet=look.qss", "-qwindowgeometry", "640x480"}, Action::Run, ""},
      {{"-platform", "offscreen", "--version"}, Action::Version, ""},
      {{"-platform"}, Action::Error, "option '-platform' needs a value"},
      {{"-platform=wayland"}, Action::Error, "unrecognized option '-platform=wayland'"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"morvane"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandLine line = ParseCommandLine(args);
    std::string joined;
    // joined names the failing case in each expectation's message.
    for (const std::string& a : c.args) joined += a + " ";
    EXPECT_EQ(line.action, c.action) << joined;
    EXPECT_EQ(line.error, c.error) << joined;
  }
}

// What a command line prints on standard output and error, and the status.
struct Answer {
  // Empty when the command line asks the program to go on running rather than answer and exit.
  std::optional<int> status;
  std::string out, err;
};

// open_memstream gives FILE streams that write into buffers it allocates. They are read into
// strings and then freed with free. The folder passed is the one the help text reports recordings
// under.
Answer Answered(std::vector<std::string> args) {
  args.insert(args.begin(), "morvane");
  char* outText = nullptr;
  char* errText = nullptr;
  size_t outSize = 0, errSize = 0;
  std::FILE* out = open_memstream(&outText, &outSize);
  std::FILE* err = open_memstream(&errText, &errSize);
  Answer answer;
  answer.status = AnswerCommandLine(ParseCommandLine(args), "/home/user/Videos/Morvane", out, err);
  // Both streams are closed before reading, because the buffer pointer and size are only final
  // once a stream is flushed or closed.
  std::fclose(out);
  std::fclose(err);
  answer.out.assign(outText, outSize);
  answer.err.assign(errText, errSize);
  std::free(outText);
  std::free(errText);
  return answer;
}

TEST(CommandLineTest, VersionIsTheProjectsOnOneLine) {
  const Answer version = Answered({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("morvane ") + MorvaneVersion() + "\n");
  EXPECT_EQ(version.err, "");
  // Pins the version so the About box check below compares against a known value.
  EXPECT_STREQ(MorvaneVersion(), "1.0.0");
}

// One version everywhere: the About box names the same major and minor.
TEST(CommandLineTest, TheAboutBoxNamesTheSameVersion) {
  const std::string version = MorvaneVersion();
  // For "1.0.0", rfind('.') finds index 3, so substr keeps "1.0" and the text sought is
  // "Morvane，1.0 版".
  const std::string shown = "Morvane，" + version.substr(0, version.rfind('.')) + " 版";
  const DialogTemplate* about = AfxFindDialogTemplate(IDD_ABOUTBOX);
  ASSERT_NE(about, nullptr);
  bool found = false;
  for (const DialogItemTemplate& item : about->items)
    found = found || (item.text != nullptr && item.text == shown);
  EXPECT_TRUE(found) << "no \"" << shown << "\" in the About box";
}

TEST(CommandLineTest, HelpGivesUsageEnvironmentAndWhereRecordingsGo) {
  for (const char* option : {"--help", "-h"}) {
    const Answer help = Answered({option});
    EXPECT_EQ(help.status, 0) << option;
    EXPECT_EQ(help.err, "") << option;
    // rfind with start 0 can only match at position 0, so this checks that the output begins with
    // the usage line.
    EXPECT_EQ(help.out.rfind("Usage: morvane [OPTION]...\n", 0), 0u) << help.out;
    // Some parts contain a newline because the help text wraps its lines at those points.
    for (const char* part :
         {"--help", "--version", "-platform", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
          "XDG_SESSION_TYPE", "MORVANE_VIRTUAL_CAMERAS",
          "Recordings go to /home/user/Videos/Morvane/AVI/YYYY_MM_DD/YYYYMMDDhhmmss.avi.",
          "Exit status: 0", "1 when no\ndisplay is available or the display connection is lost",
          "2 for a bad\ncommand line"})
      EXPECT_NE(help.out.find(part), std::string::npos) << option << ": no " << part;
  }
}

// The error names the bad option with the program's name, and points to --help on a second line.
TEST(CommandLineTest, ABadArgumentIsNamedOnStandardErrorWithStatusTwo) {
  const Answer bad = Answered({"--bogus"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err,
            "morvane: unrecognized option '--bogus'\n"
            "Try 'morvane --help' for more information.\n");
}

// Qt's own options give the Run action, so nothing is printed and no status is returned.
TEST(CommandLineTest, NothingIsAnsweredWhenTheProgramIsToRun) {
  const Answer run = Answered({"-platform", "offscreen"});
  EXPECT_FALSE(run.status.has_value());
  EXPECT_EQ(run.out + run.err, "");
}

}  // namespace
