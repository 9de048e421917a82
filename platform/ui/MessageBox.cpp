#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLayout>
#include <QMessageBox>
#include <QWidget>

#include "platform/ui/Dialog.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowFrame.h"

namespace {

MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}

QMessageBox::Icon IconFor(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// Qt sizes a message box to its text and icon each time it lays the box out
// (on showing, on a layout request), leaving a short caption's worth of room
// for the title bar. This box widens itself after Qt, so the caption shows
// whole.
class CaptionedMessageBox : public QMessageBox {
 public:
  CaptionedMessageBox(Icon icon, const QString& caption, const QString& text, QWidget* owner)
      : QMessageBox(icon, caption, text, QMessageBox::Ok, owner) {
    setTextFormat(Qt::PlainText);
    button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    // QMessageBox's modality setter resets the window flags, so the title
    // bar's buttons (a close button only) come after it.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(TitleBarFlags(Qt::Dialog, false, false));
  }

 protected:
  bool event(QEvent* e) override {
    const bool handled = QMessageBox::event(e);
    if (e->type() == QEvent::LayoutRequest) {
      FitCaption();
    }
    return handled;
  }
  void showEvent(QShowEvent* e) override {
    // Qt sizes the box, then centres it over its owner: the growth is
    // shared between both sides to keep it centred.
    QMessageBox::showEvent(e);
    const int before = width();
    FitCaption();
    move(pos() - QPoint((width() - before) / 2, 0));
  }

 private:
  void FitCaption() {
    const int needed = CaptionMinimumWidth(windowTitle());
    if (width() >= needed) {
      return;
    }
    // The text only gains room: Qt's height holds it, or for wrapped text
    // the height at the new width.
    const QLayout* grid = layout();
    const int height = grid != nullptr && grid->hasHeightForWidth()
                           ? grid->totalHeightForWidth(needed)
                           : this->height();
    setFixedSize(needed, height);
    // As Qt does after its own sizing: the size is settled, no new round.
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
  }
};

int ShowRealBox(const MessageBoxRequest& request) {
  QWidget* owner = request.owner != nullptr && request.owner->m_hWnd != nullptr
                       ? request.owner->m_hWnd->window()
                       : nullptr;
  CaptionedMessageBox box(IconFor(request.type), QString::fromStdString(request.caption),
                          QString::fromStdString(request.text), owner);
  box.exec();
  return IDOK;
}

CWnd* ModalOwner() {
  if (CDialog* running = AfxGetRunningModal()) {
    return running;
  }
  CWnd* main = AfxGetMainWnd();
  return main != nullptr && main->m_hWnd != nullptr ? main : nullptr;
}

}  // namespace

MessageBoxHandler AfxSetMessageBoxHandler(MessageBoxHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

int AfxShowMessageBox(CWnd* pOwner, const char* lpszText, const char* lpszCaption, UINT nType) {
  const MessageBoxRequest request{lpszText != nullptr ? lpszText : "",
                                  lpszCaption != nullptr ? lpszCaption : AfxGetAppName(), nType,
                                  pOwner};
  // A copy, so a handler that installs another one while it runs is safe.
  const MessageBoxHandler handler = Handler();
  return handler ? handler(request) : ShowRealBox(request);
}

int AfxMessageBox(const char* lpszText, UINT nType) {
  return AfxShowMessageBox(ModalOwner(), lpszText, nullptr, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType) {
  std::string prompt;
  LoadString(nIDPrompt, prompt);
  return AfxMessageBox(prompt.c_str(), nType);
}
