// Controls by id: state, text, focus, the combo box and the digits-only edit box.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>

#include "TestDialogs.h"
#include "UiTestSupport.h"

using namespace uitest;

// Each case uses a fresh dialog whose onInit may disable Go before returning its result. The check
// runs inside the modal loop, after initialisation, so it sees where the framework left the focus.
// With Go disabled, the next tab stop, the edit box, is expected. When onInit returns FALSE, the
// framework must focus nothing, so focusWidget() is null.
TEST(ControlsTest, FocusGoesToTheFirstEnabledTabStopUnlessInitDeclines) {
  struct Case {
    const char* name;
    bool disableGo;
    BOOL initResult;
    int expectedId;  // 0: nothing focused by the framework
  };
  for (const Case c : {Case{"first tab stop", false, TRUE, kGoButtonId},
                       Case{"skips a disabled one", true, TRUE, kEditId},
                       Case{"init returned FALSE", false, FALSE, 0}}) {
    TestDialog dlg;
    dlg.onInit = [&] {
      if (c.disableGo) {
        dlg.GetDlgItem(kGoButtonId)->EnableWindow(FALSE);
      }
      return c.initResult;
    };
    RunModal(dlg, [&] {
      QWidget* focus = dlg.GetSafeHwnd()->focusWidget();
      if (c.expectedId == 0) {
        EXPECT_EQ(focus, nullptr) << c.name;
      } else {
        EXPECT_EQ(focus, dlg.GetDlgItem(c.expectedId)->GetSafeHwnd()) << c.name;
      }
      dlg.EndDialog(IDCANCEL);
    });
  }
}

// EnableWindow returns whether the window was disabled before the call. Enabled then FALSE returns
// FALSE; disabled then FALSE again returns TRUE; disabled then TRUE returns TRUE and re-enables
// it.
TEST(ControlsTest, EnableWindowReportsThePreviousState) {
  TestDialog dlg;
  RunModal(dlg, [&] {
    CWnd* go = dlg.GetDlgItem(kGoButtonId);
    EXPECT_TRUE(go->IsWindowEnabled());
    EXPECT_FALSE(go->EnableWindow(FALSE));  // was enabled
    EXPECT_FALSE(go->IsWindowEnabled());
    EXPECT_TRUE(go->EnableWindow(FALSE));  // was disabled
    EXPECT_TRUE(go->EnableWindow(TRUE));
    EXPECT_TRUE(go->IsWindowEnabled());
    // An id that no control has yields null rather than some wrapper object.
    EXPECT_EQ(dlg.GetDlgItem(4711), nullptr);
    dlg.EndDialog(IDCANCEL);
  });
  // RunModal has returned and the window is gone, so even a known id gives null.
  EXPECT_EQ(dlg.GetDlgItem(kGoButtonId), nullptr);  // no window, no controls
}

TEST(ControlsTest, WindowTextRoundTripsForEveryKind) {
  TestDialog dlg;
  RunModal(dlg, [&] {
    for (CWnd* wnd :
         {static_cast<CWnd*>(&dlg), dlg.GetDlgItem(kTextId), dlg.GetDlgItem(kGoButtonId),
          dlg.GetDlgItem(kEditId), dlg.GetDlgItem(kComboId)}) {
      // Non-ASCII text checks that UTF-8 survives SetWindowText and GetWindowText for the dialog
      // caption, the static, the button, the edit box and the combo box alike.
      wnd->SetWindowText("视频源 1");
      std::string text;
      wnd->GetWindowText(text);
      EXPECT_EQ(text, "视频源 1");
    }
    dlg.EndDialog(IDCANCEL);
  });
}

TEST(ControlsTest, ComboBoxKeepsOrderAndOnlyTheListSelectionCounts) {
  TestDialog dlg;
  RunModal(dlg, [&] {
    auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(kComboId));
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);
    EXPECT_EQ(combo->AddString("Zeta"), 0);
    EXPECT_EQ(combo->AddString("Alpha"), 1);
    // Duplicates are not merged, and the list is unsorted, so each AddString returns the next
    // index in insertion order.
    EXPECT_EQ(combo->AddString("Alpha"), 2);  // same name, own entry
    EXPECT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);  // adding selects nothing

    // The underlying QComboBox is reached directly so the test can read item texts and type into
    // the edit field.
    auto* box = qobject_cast<QComboBox*>(combo->GetSafeHwnd());
    EXPECT_EQ(box->itemText(0).toStdString(), "Zeta");  // not sorted
    EXPECT_EQ(combo->SetCurSel(2), 2);
    EXPECT_EQ(combo->GetCurSel(), 2);

    // Typing into the field, even an entry's name, and pressing Enter
    // neither selects nor adds anything.
    box->setEditText("Zeta");
    SendKey(box, Qt::Key_Return);
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->GetCount(), 3);

    // An index past the end (3 with three entries) returns CB_ERR and also clears the earlier
    // selection.
    EXPECT_EQ(combo->SetCurSel(3), CB_ERR);
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);
    dlg.EndDialog(IDCANCEL);
  });
}

// Typed keys pass a digit filter, so "1", "a", "-", "2" leave "12". Input method commits are
// filtered whole: "五" and "3ａ" add nothing and "3" is taken, giving "123".
TEST(ControlsTest, NumberEditTakesTypedDigitsOnlyButPastedTextWhole) {
  TestDialog dlg;
  RunModal(dlg, [&] {
    auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(kEditId)->GetSafeHwnd());
    edit->setFocus();
    SendKey(edit, Qt::Key_1, Qt::NoModifier, "1");
    SendKey(edit, Qt::Key_A, Qt::NoModifier, "a");
    SendKey(edit, Qt::Key_Minus, Qt::NoModifier, "-");
    SendKey(edit, Qt::Key_2, Qt::NoModifier, "2");
    EXPECT_EQ(edit->text().toStdString(), "12");

    // Text committed by an input method is held to the same rule.
    for (const char* committed : {"五", "3ａ", "3"}) {
      QInputMethodEvent commit;
      commit.setCommitString(QString::fromUtf8(committed));
      QApplication::sendEvent(edit, &commit);
    }
    EXPECT_EQ(edit->text().toStdString(), "123");
    // Reset so the paste result does not depend on the commit checks above.
    edit->setText("12");

    QGuiApplication::clipboard()->setText("-3x");
    edit->paste();
    // setText leaves the cursor at the end, so the pasted "-3x" is appended unfiltered.
    EXPECT_EQ(edit->text().toStdString(), "12-3x");

    // SetSel(0, -1) selects all the text. Below, SetSel(1, 3) covers characters 1 and 2 of
    // "12-3x", which are "2-".
    static_cast<CEdit*>(dlg.GetDlgItem(kEditId))->SetSel(0, -1);
    EXPECT_EQ(edit->selectedText(), edit->text());
    static_cast<CEdit*>(dlg.GetDlgItem(kEditId))->SetSel(1, 3);
    EXPECT_EQ(edit->selectedText().toStdString(), "2-");
    dlg.EndDialog(IDCANCEL);
  });
}
