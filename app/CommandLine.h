#pragma once
// The command line, read before anything of the window system is touched:
// --help and --version answer and end the program, a bad argument ends it
// with status 2, so none of them opens a window or needs a display. Qt's
// own options (-platform, -style, -display, ...) are left for Qt, which
// reads them when the application object is made.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The version the program reports: the project's.
const char* MorvaneVersion();

// What the command line asks for.
struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  std::string error;  // for Error: what is wrong, naming the argument
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Answers --help and --version on `out`, a bad command line on `err`, and
// returns the status to end the program with; nothing when the program is
// to run. `recordings`: the folder the recordings go under, for the help.
std::optional<int> AnswerCommandLine(const CommandLine& line, const std::string& recordings,
                                     std::FILE* out, std::FILE* err);

// Exit statuses.
constexpr int kExitBadCommandLine = 2;
