// The program's entry point. The command line is answered first, without
// touching the window system; without a reachable display the framework
// then says so and ends the process with a failure status.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/MorvaneApp.h"
#include "platform/os/ProgramPath.h"
#include "platform/os/RecordingRoot.h"
#include "res/ProgramResources.h"

// The one application object; the framework finds it through AfxGetApp().
CMorvaneApp theApp;

int main(int argc, char* argv[]) {
  const CommandLine line = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
  const std::string recordings = line.action == CommandLine::Action::Help
                                     ? os::RecordingRoot(os::ProgramFolder())
                                     : std::string();
  if (const auto status = AnswerCommandLine(line, recordings, stdout, stderr)) {
    return *status;
  }
  AfxSetResourceHandle(&ProgramResources());
  return AfxWinMain(argc, argv);
}
