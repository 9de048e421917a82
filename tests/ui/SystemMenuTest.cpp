// The window's own system menu: standard entries, entries the program
// appends, and commands that reach OnSysCommand.
#include <gtest/gtest.h>
#include <QContextMenuEvent>

#include "TestDialogs.h"
#include "UiTestSupport.h"
#include "platform/ui/Menu.h"

using namespace uitest;

namespace {

// sendEvent delivers the event synchronously, so any popup it opens runs inside this call. Tests
// therefore register WhenPopupOpens before calling it.
void RightClick(QWidget* window) {
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(3, 3),
                          window->mapToGlobal(QPoint(3, 3)));
  QApplication::sendEvent(window, &click);
}

// Reads the entries by position; an entry whose command id is 0 is reported as "-" because
// separators carry no id.
std::vector<std::string> Entries(const CMenu& menu) {
  std::vector<std::string> texts;
  for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
    std::string text;
    menu.GetMenuString(i, text, MF_BYPOSITION);
    texts.push_back(menu.GetMenuItemID(int(i)) == 0 ? "-" : text);
  }
  return texts;
}

// The minimise entry appears only when the template has WS_MINIMIZEBOX: kPlainDialog has it and
// kOkCancelDialog does not.
const std::vector<std::string> kWithMinimise{"还原(&R)", "最小化(&N)", "-", "关闭(&C)\tAlt+F4"};
const std::vector<std::string> kWithoutMinimise{"还原(&R)", "-", "关闭(&C)\tAlt+F4"};

}  // namespace

TEST(SystemMenuTest, StandardEntriesFollowTheWindowsStyles) {
  TestDialog withMinimise;
  RunModal(withMinimise, [&] {
    EXPECT_EQ(Entries(*withMinimise.GetSystemMenu(FALSE)), kWithMinimise);
    withMinimise.EndDialog(IDCANCEL);
  });
  TestDialog without(kOkCancelDialog);
  RunModal(without, [&] {
    EXPECT_EQ(Entries(*without.GetSystemMenu(FALSE)), kWithoutMinimise);
    without.EndDialog(IDCANCEL);
  });
}

// The appended separator and entry follow the standard ones. Picking the last action must reach
// OnSysCommand with id 16 and must not cancel the dialog.
TEST(SystemMenuTest, AppendedEntryIsShownLastAndReachesOnSysCommand) {
  TestDialog dlg;
  std::vector<std::string> shown;
  RunModal(dlg, [&] {
    CMenu* menu = dlg.GetSystemMenu(FALSE);
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, 16, "关于 Morvane(&A)...");
    // choose returns the last action, the appended entry, which is then highlighted and confirmed
    // with Enter.
    WhenPopupOpens([&](QMenu* popup) {
      shown = MenuTexts(popup);
      return popup->actions().back();
    });
    RightClick(dlg.GetSafeHwnd());
    dlg.EndDialog(IDCANCEL);
  });
  const std::vector<std::string> expected{"还原(&R)",         "最小化(&N)", "-",
                                          "关闭(&C)\tAlt+F4", "-",          "关于 Morvane(&A)..."};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(dlg.sysCommands, std::vector<UINT>{16});
  EXPECT_EQ(dlg.cancels, 0);
}

TEST(SystemMenuTest, RestoreIsGreyedWhileTheWindowIsNotMinimised) {
  TestDialog dlg;
  RunModal(dlg, [&] {
    // Entry 0 is Restore and entry 1 is Minimise. Returning null closes the menu with Escape, so
    // no command is recorded.
    WhenPopupOpens([&](QMenu* popup) {
      EXPECT_FALSE(popup->actions()[0]->isEnabled());
      EXPECT_TRUE(popup->actions()[1]->isEnabled());
      return nullptr;
    });
    RightClick(dlg.GetSafeHwnd());
    dlg.EndDialog(IDCANCEL);
  });
  EXPECT_TRUE(dlg.sysCommands.empty());
}

// Alt+Space is sent with a real space as its text, so a control that typed it would show a space.
// The test checks that none does and that the Go button is not clicked.
TEST(SystemMenuTest, AltSpaceOpensTheMenuWhateverControlHasTheFocus) {
  for (const int id : {kGoButtonId, kEditId, kComboId}) {
    TestDialog dlg;
    bool opened = false;
    RunModal(dlg, [&] {
      QWidget* control = dlg.GetDlgItem(id)->GetSafeHwnd();
      control->setFocus();
      WhenPopupOpens([&](QMenu*) {
        opened = true;
        return nullptr;
      });
      // To the widget that really has the focus (a combo box's field).
      SendKey(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : control,
              Qt::Key_Space, Qt::AltModifier, QStringLiteral(" "));
      std::string text;
      dlg.GetDlgItem(id)->GetWindowText(text);
      EXPECT_EQ(text.find(' '), std::string::npos) << id;  // no space typed
      dlg.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(opened) << id;
    EXPECT_EQ(dlg.goClicks, 0) << id;
  }
}

TEST(SystemMenuTest, MinimiseCommandMinimisesTheWindow) {
  TestDialog dlg;
  RunModal(dlg, [&] {
    // SendMessage is handled before it returns, so IsIconic can be checked right afterwards.
    dlg.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(dlg.IsIconic());
    dlg.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(dlg.IsIconic());
    dlg.EndDialog(IDCANCEL);
  });
}

TEST(SystemMenuTest, RevertBringsBackTheStandardEntries) {
  TestDialog dlg;
  RunModal(dlg, [&] {
    dlg.GetSystemMenu(FALSE)->AppendMenu(MF_STRING, 16, "x");
    // Reverting returns null and drops the appended "x", so the next GetSystemMenu(FALSE) shows
    // only the standard entries.
    EXPECT_EQ(dlg.GetSystemMenu(TRUE), nullptr);
    EXPECT_EQ(Entries(*dlg.GetSystemMenu(FALSE)), kWithMinimise);
    dlg.EndDialog(IDCANCEL);
  });
}

TEST(SystemMenuTest, WindowWithoutSystemMenuStyleHasNone) {
  // The style has no WS_SYSMENU, which is why GetSystemMenu must return null.
  static constexpr DialogTemplate bare{
      9003, "Bare", WS_POPUP | WS_CAPTION | DS_SHELLFONT, 0, 0, 0, 80, 40, "MS Shell Dlg", 9, {}};
  TestDialog dlg(bare);
  RunModal(dlg, [&] {
    EXPECT_EQ(dlg.GetSystemMenu(FALSE), nullptr);
    dlg.EndDialog(IDCANCEL);
  });
}
