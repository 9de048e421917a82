#include "platform/ui/SessionEnd.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QString>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/Wnd.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The self-pipe: the handler writes, the event loop reads.
int g_pipe[2] = {-1, -1};
bool g_running = false;  // an InitInstance runs
bool g_ended = false;
bool g_displayLost = false;
std::string g_displayError;
QtMessageHandler g_previousHandler = nullptr;

void OnSignal(int signo) {
  // Only async-signal-safe calls here.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signo);
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
  errno = saved;
}

// Every popup menu, message box and dialog above the main window is closed;
// their loops return once the stack has unwound to them. A menu left open
// (the window's own, which runs a loop of its own) would hold every loop
// below it until someone closed it.
void CloseModalWindows(CWnd* main) {
  while (QWidget* popup = QApplication::activePopupWidget()) {
    if (!popup->close()) break;
  }
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
      box->done(QMessageBox::Cancel);
  }
  AfxEndModalDialogsExcept(main, IDCANCEL);
}

void TellMainWindow() {
  CWnd* main = AfxGetMainWnd();
  if (main != nullptr) main->SendMessage(WM_ENDSESSION, TRUE, 0);
}

void EndBeforeExit() {
  g_ended = true;
  if (g_displayLost) {
    std::fprintf(stderr, "morvane: lost the display connection (%s): the program ends\n",
                 g_displayError.c_str());
  } else {
    std::fprintf(stderr, "morvane: the program is made to end: the session ends\n");
  }
  std::fflush(stderr);
  TellMainWindow();
}

// Runs only after the static objects made since the hook was installed are
// destroyed (OpenCV's codecs among them) while the camera's thread may still
// be using them: the last resort for an exit nobody announced.
void OnExit() {
  if (!g_running || g_ended) return;
  EndBeforeExit();
}

// The windowing system's library says why it is about to end the process
// (Qt's xcb: "The X11 connection broke (error 1). Did the X11 server die?")
// and calls exit() right after, on the user-interface thread. The window is
// told now, while every library it saves the recording with is whole.
void RunningMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QStringLiteral("X11 connection broke"))) {
    g_displayLost = true;
    g_displayError = text.toStdString();
    QCoreApplication* app = QCoreApplication::instance();
    if (g_running && !g_ended && app != nullptr && QThread::currentThread() == app->thread())
      EndBeforeExit();
    return;
  }
  if (g_previousHandler != nullptr) g_previousHandler(type, context, text);
}

}  // namespace

void AfxWatchSessionEnd() {
  if (g_pipe[0] >= 0 || QCoreApplication::instance() == nullptr) return;
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "morvane: pipe2: %s: signals end the program at once\n",
                 std::strerror(errno));
    return;
  }
  auto* notifier =
      new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    unsigned char byte = 0;
    int signo = 0;
    while (read(g_pipe[0], &byte, 1) == 1) signo = byte;
    if (signo != 0) AfxEndSession((std::string("SIG") + sigabbrev_np(signo)).c_str());
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signo : kSignals) sigaction(signo, &action, nullptr);
  g_previousHandler = qInstallMessageHandler(RunningMessageHandler);
  std::atexit(OnExit);
}

void AfxSetSessionRunning(bool running) {
  g_running = running;
  // A new session has not ended yet.
  if (running) g_ended = false;
}

bool AfxEndSession(const char* reason) {
  if (g_ended) return false;
  g_ended = true;
  std::fprintf(stderr, "morvane: %s: the session ends\n", reason);
  CWnd* main = AfxGetMainWnd();
  CloseModalWindows(main);
  TellMainWindow();
  return true;
}
