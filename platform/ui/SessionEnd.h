#pragma once
// The end of the desktop session as the program meets it on Linux: SIGTERM
// (logout, shutdown, kill), SIGINT (Ctrl+C in the terminal that started
// it), SIGHUP (that terminal closed) and the loss of the display
// connection. Each reaches the main window once, on the user-interface
// thread, as WM_ENDSESSION with wParam TRUE, as Windows ends a session: the
// window saves what must be saved and ends, asking nobody.
//
// A signal only writes its number to a pipe that the event loop watches.
// The event loop then closes every popup menu, message box and dialog
// above the main window and sends it the message; the program ends
// normally (status 0) once its main window's loop has returned. The display
// connection (X11 or Wayland) is lost when the windowing system's library
// ends the process (status 1): the message then goes to the main window as
// the library reports the loss, just before it exits, on the user-interface
// thread while the library's thread that found the loss waits, and one line
// on stderr says what happened.

// Installs the signal handlers and the exit hook. AfxWinMain calls it once
// the QApplication exists, and keeps the session watched while its
// InitInstance runs.
void AfxWatchSessionEnd();
// Marks the span in which a main window may be told: from InitInstance's
// start to its return. A session that starts has not ended.
void AfxSetSessionRunning(bool running);

// Ends the session now, as a signal does (for tests). `reason` goes to the
// stderr line. False when it had already ended.
bool AfxEndSession(const char* reason);
