// CWnd: message dispatch and the default processing.
#include "platform/ui/Wnd.h"

#include <QPainter>
#include <QWidget>

#include "platform/ui/Gdi.h"
#include "platform/ui/GdiHandles.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowLink.h"

// WindowProc routes WM_COMMAND to OnCommand, looks other messages up in the message map, and
// otherwise hands them to DefWindowProc, which acts only when the widget carries a WindowLink. The
// message in progress is remembered, so a handler calling Default() gets the default processing of
// that same message.
CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (m_hWnd != nullptr) {
    // Unbinding sends the widget back to the framework's wrapper instead of leaving it pointing at
    // this object.
    if (WindowLink* link = WindowLink::From(m_hWnd)) {
      link->Unbind(this);
    }
    m_hWnd = nullptr;
  }
  // A dangling main-window pointer would be handed out as an owner.
  if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
  }
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  WindowLink* link = hWnd != nullptr ? WindowLink::From(hWnd) : nullptr;
  return link != nullptr ? link->Wnd() : nullptr;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  WindowLink* link = hWnd != nullptr ? WindowLink::From(hWnd) : nullptr;
  // One object per window: a second one would be left pointing at the
  // window after it is gone.
  if (m_hWnd != nullptr || link == nullptr || link->IsBound()) {
    return FALSE;
  }
  link->Bind(this);
  return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowProc(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Saved and restored around dispatch, so a message sent from inside a handler cannot make the
  // outer handler's Default() process the inner message.
  const CurrentMessage outer = m_currentMsg;
  m_currentMsg = {message, wParam, lParam};
  LRESULT lResult = 0;
  if (!OnWndMsg(message, wParam, lParam, &lResult)) {
    lResult = DefWindowProc(message, wParam, lParam);
  }
  m_currentMsg = outer;
  return lResult;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    // A command no handler takes falls through to DefWindowProc, which returns 0 for it.
    if (!OnCommand(wParam, lParam)) {
      return FALSE;
    }
    *pResult = 1;
    return TRUE;
  }
  // All seven WM_CTLCOLORxxx codes (0x0132 to 0x0138) share the map's WM_CTLCOLOR entry. The
  // handler is still passed the original code.
  const UINT lookup =
      (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ? WM_CTLCOLOR : message;
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(lookup, 0, 0);
  if (entry == nullptr) {
    return FALSE;
  }
  *pResult = entry->pfn(this, message, wParam, lParam);
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) { return OnCmdMsg(LOWORD(wParam), HIWORD(wParam)); }

LRESULT CWnd::Default() {
  return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  WindowLink* link = m_hWnd != nullptr ? WindowLink::From(m_hWnd) : nullptr;
  if (link == nullptr) {
    return 0;
  }
  switch (message) {
    case WM_SYSCOMMAND:
      return DefSysCommand(UINT(wParam));
    case WM_SETICON:
      return reinterpret_cast<LRESULT>(
          link->SetIcon(wParam == ICON_BIG, reinterpret_cast<HICON>(lParam)));
    case WM_ICONERASEBKGND:
      EraseIconBackground(reinterpret_cast<HDC>(wParam));
      return 1;
    default:
      // Among them WM_CTLCOLORxxx: a null brush means the control paints
      // its background in the window's own colour.
      return 0;
  }
}

LRESULT CWnd::DefSysCommand(UINT nID) {
  // The low four bits are the windowing system's own, so 0xF061 still counts as SC_CLOSE.
  switch (nID & 0xFFF0) {
    case SC_CLOSE:
      // Closing goes through WM_CLOSE, so a mapped WM_CLOSE handler sees it.
      return SendMessage(WM_CLOSE);
    case SC_MINIMIZE:
      m_hWnd->showMinimized();
      return 0;
    case SC_RESTORE:
      m_hWnd->showNormal();
      return 0;
    default:
      return 0;
  }
}

void CWnd::EraseIconBackground(HDC hDC) {
  if (hDC == nullptr) {
    return;
  }
  const QColor background = m_hWnd->palette().color(QPalette::Window);
  const QRect area = m_hWnd->rect();
  // Fills the whole widget rectangle in the palette's window colour through the DC's own drawing.
  hDC->Draw(area, [&](QPainter& painter) { painter.fillRect(area, background); });
}

void CWnd::DoDataExchange(CDataExchange*) {}

// These defaults re-run DefWindowProc on the message being dispatched. For WM_CTLCOLOR and
// WM_QUERYDRAGICON that is 0, which gives a null brush or a null cursor.
void CWnd::OnPaint() { Default(); }

void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }

void CWnd::OnTimer(UINT_PTR) { Default(); }

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }

int GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON:
      // Both icon dimensions are 32 pixels; any other index reports 0.
      return 32;
    default:
      return 0;
  }
}
