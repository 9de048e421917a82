/*
 * Keys, closing, right-clicks and painting that reach the dialog's widget become WM_COMMAND,
 * WM_SYSCOMMAND and WM_PAINT messages sent through SendToWnd. The system menu is built by
 * ResetSystemMenu and has its entries enabled or greyed just before each showing. Alt+Space and
 * Alt+F4 go through HandleWindowKey both from this widget's own key events and, through
 * eventFilter, from the keys of a control it watches, so they act before a focused control does.
 * Enter clicks the focused push button or else the default push button, and Escape is sent as a
 * click of IDCANCEL.
 */
#include "platform/ui/DialogWindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>

#include "platform/ui/WindowFrame.h"

namespace {

// The id goes in the low word and BN_CLICKED in the high word, the form a button click takes in
// WM_COMMAND's wParam.
WPARAM CommandFrom(int id) { return MAKEWPARAM(WORD(id), WORD(BN_CLICKED)); }

}  // namespace

DialogWindow::DialogWindow(QWidget* owner, Qt::WindowFlags flags, DWORD style, CSize baseUnits)
    : QWidget(owner, flags), WindowLink(this, 0, style), m_baseUnits(baseUnits) {
  // A skin's background for the dialog is painted like a QDialog's.
  setAttribute(Qt::WA_StyledBackground);
  // Only a window with WS_SYSMENU gets a system menu; without one, SystemMenu returns null and
  // ShowSystemMenu does nothing.
  if ((style & WS_SYSMENU) != 0) {
    ResetSystemMenu();
  }
}

DialogWindow::~DialogWindow() = default;

void DialogWindow::SetText(const QString& text) {
  setWindowTitle(text);
  FitCaption();
}

void DialogWindow::FitCaption() {
  const int needed = CaptionMinimumWidth(windowTitle());
  if (width() >= needed) {
    return;
  }
  // Minimum equal to maximum marks a fixed width, which has to be raised as a whole; a plain
  // resize would be held back by the maximum.
  if (minimumWidth() == maximumWidth()) {
    setFixedWidth(needed);
  } else {
    resize(needed, height());
  }
}

void DialogWindow::ResetSystemMenu() {
  // A fresh menu each time, so changes made through the pointer SystemMenu hands out are dropped.
  m_systemMenu = std::make_unique<CMenu>();
  m_systemMenu->AppendMenu(MF_STRING, SC_RESTORE, "还原(&R)");
  if ((Style() & WS_MINIMIZEBOX) != 0) {
    m_systemMenu->AppendMenu(MF_STRING, SC_MINIMIZE, "最小化(&N)");
  }
  m_systemMenu->AppendMenu(MF_SEPARATOR);
  m_systemMenu->AppendMenu(MF_STRING, SC_CLOSE, "关闭(&C)\tAlt+F4");
}

CMenu* DialogWindow::SystemMenu(bool revert) {
  if (m_systemMenu == nullptr) {
    return nullptr;
  }
  // With revert, the menu is rebuilt from scratch and null is returned; otherwise the live menu is
  // handed out for callers to change.
  if (revert) {
    ResetSystemMenu();
    return nullptr;
  }
  return m_systemMenu.get();
}

void DialogWindow::ShowSystemMenu(const QPoint& globalPos) {
  if (m_systemMenu == nullptr) {
    return;
  }
  // Restore makes sense only for a minimised window, minimise only for one
  // that is not.
  m_systemMenu->EnableMenuItem(SC_RESTORE, isMinimized() ? MF_STRING : MF_GRAYED);
  m_systemMenu->EnableMenuItem(SC_MINIMIZE, isMinimized() ? MF_GRAYED : MF_STRING);
  // TrackPopup waits for a choice; 0 means the menu was dismissed, so nothing is sent.
  const UINT command = m_systemMenu->TrackPopup(globalPos, this);
  if (command != 0) {
    SendToWnd(WM_SYSCOMMAND, command, 0);
  }
}

void DialogWindow::FocusFirstTabStop() {
  // Children are walked in the order they were added; widgets without a WindowLink are skipped.
  for (QObject* child : children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    WindowLink* link = widget != nullptr ? WindowLink::From(widget) : nullptr;
    // isHidden rather than isVisible, so a control counts even while the dialog itself is not
    // shown yet.
    if (link != nullptr && (link->Style() & WS_TABSTOP) != 0 && widget->isEnabled() &&
        !widget->isHidden()) {
      widget->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void DialogWindow::PressDefaultButton() {
  auto* focused = qobject_cast<QPushButton*>(focusWidget());
  // Focus on an enabled push button inside this window wins over the default button.
  if (focused != nullptr && focused->isEnabled() && isAncestorOf(focused)) {
    focused->click();
    return;
  }
  for (QObject* child : children()) {
    auto* button = qobject_cast<QPushButton*>(child);
    WindowLink* link = button != nullptr ? WindowLink::From(button) : nullptr;
    if (link != nullptr && (link->Style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      if (button->isEnabled()) {
        button->click();
      }
      // The first default push button ends the search even when disabled, so Enter then presses
      // nothing.
      return;
    }
  }
}

bool DialogWindow::HandleWindowKey(const QKeyEvent* event) {
  // Alt alone, with or without the keypad flag, counts; Alt+Shift+F4 does not.
  if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) {
    return false;
  }
  switch (event->key()) {
    case Qt::Key_Space:
      // A push button would otherwise take it as a press.
      ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
      return true;
    case Qt::Key_F4:
      // Where no window manager turns it into closing the window.
      SendToWnd(WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    default:
      return false;
  }
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the key, so the watched control never sees it.
  if (event->type() == QEvent::KeyPress && HandleWindowKey(static_cast<QKeyEvent*>(event))) {
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
  if (HandleWindowKey(event)) {
    return;
  }
  // Keypad Enter carries KeypadModifier; masking it lets Return and keypad Enter both through.
  const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_Escape:
        SendToWnd(WM_COMMAND, CommandFrom(IDCANCEL), 0);
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        PressDefaultButton();
        return;
      // F1 asks for help as an ID_HELP command; any other unmodified key, and any key with a
      // modifier, goes on to QWidget.
      case Qt::Key_F1:
        SendToWnd(WM_COMMAND, MAKEWPARAM(WORD(ID_HELP), WORD(CN_COMMAND)), 0);
        return;
      default:
        break;
    }
  }
  QWidget::keyPressEvent(event);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  // The window goes only when the dialog ends; closing is a request.
  event->ignore();
  SendToWnd(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
  ShowSystemMenu(event->globalPos());
}

void DialogWindow::paintEvent(QPaintEvent*) {
  // m_painting is true only while the WM_PAINT handler runs inside Qt's paint event.
  m_painting = true;
  SendToWnd(WM_PAINT, 0, 0);
  m_painting = false;
}
