/*
 * Two dialog templates built from shared control ids, and a dialog class that loads either one
 * through InitModalIndirect. Tests run the dialog with RunModal. They read its counters and
 * vectors during or after the run, and may set the std::function hooks beforehand to add behaviour
 * to initialisation, data exchange or timer ticks.
 */
#pragma once
// Templates and a dialog class the framework tests share. The dialog counts
// what reaches its handlers and then lets the base class act.

#include <array>
#include <functional>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"

namespace uitest {

// The ids are distinct so that tests can find each control with GetDlgItem.
constexpr int kTextId = 100;
constexpr int kGoButtonId = 200;
constexpr int kEditId = 300;
constexpr int kComboId = 400;
constexpr int kFrameId = 500;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// WS_SYSMENU gives every dialog made with this style a system menu.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT;

// No OK command, no default button: like the main window.
inline constexpr std::array<DialogItemTemplate, 5> kPlainItems{{
    {kTextId, ControlClass::Static, "文字", 0, 4, 8, 40, 16, kChild | SS_LEFT, 0},
    {kGoButtonId, ControlClass::Button, "Go", 0, 50, 8, 40, 16, kChild | BS_PUSHBUTTON | WS_TABSTOP,
     0},
    {kEditId, ControlClass::Edit, nullptr, 0, 100, 8, 40, 12,
     kChild | ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0},
    {kComboId, ControlClass::ComboBox, nullptr, 0, 4, 40, 80, 60,
     kChild | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 0},
    {kFrameId, ControlClass::Static, nullptr, 0, 100, 40, 41, 31, kChild | SS_BLACKFRAME, 0},
}};
// The default template for TestDialog; it adds WS_MINIMIZEBOX, which puts Minimise in the system
// menu.
inline constexpr DialogTemplate kPlainDialog{
    9001, "Plain", kPopup | WS_MINIMIZEBOX, 0, 0, 0, 160, 100, "MS Shell Dlg", 9, kPlainItems};

// An edit box first in tab order, then OK (the default button) and Cancel.
inline constexpr std::array<DialogItemTemplate, 3> kOkCancelItems{{
    {kEditId, ControlClass::Edit, nullptr, 0, 8, 8, 60, 12,
     kChild | ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0},
    {IDOK, ControlClass::Button, "确定", 0, 8, 30, 40, 14, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP,
     0},
    {IDCANCEL, ControlClass::Button, "取消", 0, 60, 30, 40, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP,
     0},
}};
// No minimise box, and a font size of 8 rather than 9.
inline constexpr DialogTemplate kOkCancelDialog{
    9002, "OkCancel", kPopup, 0, 0, 0, 120, 60, "MS Shell Dlg", 8, kOkCancelItems};

class TestDialog : public CDialog {
 public:
  explicit TestDialog(const DialogTemplate& dialogTemplate = kPlainDialog, CWnd* parent = nullptr) {
    InitModalIndirect(&dialogTemplate, parent);
  }

  int cancels = 0;
  int oks = 0;
  int goClicks = 0;
  std::vector<UINT> sysCommands;
  std::vector<UINT_PTR> ticks;
  std::function<void(UINT_PTR)> onTimer;
  std::function<void(CDataExchange*)> exchange;
  std::function<BOOL()> onInit;

 protected:
  // With a hook set, the base runs first, its return value is dropped through the comma operator,
  // and the hook's result is returned.
  BOOL OnInitDialog() override {
    return onInit ? (CDialog::OnInitDialog(), onInit()) : CDialog::OnInitDialog();
  }
  // The base exchange runs before the hook.
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    if (exchange) {
      exchange(pDX);
    }
  }
  void OnOK() override {
    ++oks;
    CDialog::OnOK();
  }
  void OnCancel() override {
    ++cancels;
    CDialog::OnCancel();
  }
  // Only counts the click; there is no base handler to call.
  void OnGo() { ++goClicks; }
  // Records each command id, then lets the base act on it, so commands such as SC_MINIMIZE still
  // take effect.
  void OnSysCommand(UINT nID, LPARAM lParam) {
    sysCommands.push_back(nID);
    CDialog::OnSysCommand(nID, lParam);
  }
  // Records each tick id before calling the hook; no base handler is called.
  void OnTimer(UINT_PTR nIDEvent) {
    ticks.push_back(nIDEvent);
    if (onTimer) {
      onTimer(nIDEvent);
    }
  }

  // Paired with the map in TestDialogs.cpp. OnOK and OnCancel are virtual overrides, so they need
  // no entries there.
  DECLARE_MESSAGE_MAP()
};

}  // namespace uitest
