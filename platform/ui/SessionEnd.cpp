#include "platform/ui/SessionEnd.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QString>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/Wnd.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The self-pipe: the handler writes, the event loop reads.
int g_pipe[2] = {-1, -1};
// Read by the threads of the windowing system's library too.
std::atomic<bool> g_running = false;  // an InitInstance runs
std::atomic<bool> g_ended = false;
bool g_displayLost = false;
std::string g_displayError;
QtMessageHandler g_previousHandler = nullptr;

// The end of a lost display as the user-interface thread works it off, for
// the threads of the windowing system's library that wait for it.
enum class LossEnd { None, Asked, Running, Done };
std::mutex g_lossMutex;
std::condition_variable g_lossDone;
LossEnd g_lossEnd = LossEnd::None;
// How long a thread of the library that found the loss holds the process
// while the window saves the recording. Bounded, so that a user-interface
// thread stuck in the dead connection cannot keep the program from ending.
constexpr auto kLossEndWait = std::chrono::seconds(20);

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

// The texts with which Qt's platform plugins announce that they end the
// process because the display connection is gone.
bool SaysDisplayLost(const QString& text) {
  return text.contains(QStringLiteral("X11 connection broke")) ||
         text.contains(QStringLiteral("The Wayland connection broke")) ||
         text.contains(QStringLiteral("The Wayland connection experienced a fatal error"));
}

// On the user-interface thread: the window is told, once.
void EndForLostDisplay() {
  {
    std::lock_guard lock(g_lossMutex);
    if (g_lossEnd == LossEnd::Running || g_lossEnd == LossEnd::Done) return;
    g_lossEnd = LossEnd::Running;
  }
  if (g_running && !g_ended) EndBeforeExit();
  {
    std::lock_guard lock(g_lossMutex);
    g_lossEnd = LossEnd::Done;
  }
  g_lossDone.notify_all();
}

// On another thread: the user-interface thread is asked to tell the window,
// and this thread waits for it to be done.
void EndForLostDisplayFrom(QCoreApplication* app) {
  std::unique_lock lock(g_lossMutex);
  if (g_lossEnd == LossEnd::None) {
    if (g_ended) return;  // ended before, for another reason
    g_lossEnd = LossEnd::Asked;
    QMetaObject::invokeMethod(app, &EndForLostDisplay, Qt::QueuedConnection);
  }
  if (!g_lossDone.wait_for(lock, kLossEndWait, [] { return g_lossEnd == LossEnd::Done; })) {
    std::fprintf(stderr, "morvane: the window did not end within %lld s of the display's loss\n",
                 static_cast<long long>(kLossEndWait.count()));
  }
}

// The windowing system's library says why it is about to end the process
// and ends it as soon as this returns. Qt's xcb ("The X11 connection broke
// (error 1). Did the X11 server die?") says so on the user-interface thread
// and calls exit(); Qt's Wayland plugin ("The Wayland connection broke. Did
// the Wayland compositor die?") says so on whichever of its threads found
// the loss, often one that reads the connection, and calls _exit(), which
// runs no exit hook. Either way the window is told now, while every library
// it saves the recording with is whole, and the thread that found the loss
// is held until it is done.
void RunningMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (SaysDisplayLost(text)) {
    QCoreApplication* app = QCoreApplication::instance();
    {
      std::lock_guard lock(g_lossMutex);
      if (!g_displayLost) {
        g_displayLost = true;
        g_displayError = text.toStdString();
      }
    }
    if (!g_running || app == nullptr) return;
    if (QThread::currentThread() == app->thread()) {
      if (!g_ended) EndForLostDisplay();
    } else {
      EndForLostDisplayFrom(app);
    }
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
  if (running) {
    std::lock_guard lock(g_lossMutex);
    g_ended = false;
    g_displayLost = false;
    g_displayError.clear();
    g_lossEnd = LossEnd::None;
  }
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
