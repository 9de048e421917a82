// Message boxes: what the handler sees, and the real box when none is set.
#include <gtest/gtest.h>
#include <QMessageBox>
#include <QPushButton>

#include "TestDialogs.h"
#include "UiTestSupport.h"
#include "platform/ui/WinApp.h"

using namespace uitest;

// The recorder is installed before the dialog runs, so it catches all three boxes: none is shown,
// and each call returns IDOK at once.
TEST(MessageBoxTest, HandlerSeesTextCaptionTypeAndOwner) {
  TestDialog dlg;
  MessageBoxRecorder boxes;
  RunModal(dlg, [&] {
    // MB_OK is 0, so the recorded type is just the MB_ICONINFORMATION flag, 0x40, as checked
    // below.
    EXPECT_EQ(dlg.MessageBox("正在录像中,请先停止录像!", "退出软件", MB_OK | MB_ICONINFORMATION),
              IDOK);
    // No caption is given, so the request carries the application's name instead.
    dlg.MessageBox("no caption");
    // A framework box is given no owner, yet the request names the running dialog as its owner.
    AfxMessageBox("from the framework", MB_OK | MB_ICONEXCLAMATION);
    // Ending the dialog here stops the watchdog from ending it later with kWatchdogResult.
    dlg.EndDialog(IDCANCEL);
  });
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[0].text, "正在录像中,请先停止录像!");
  EXPECT_EQ(boxes.boxes[0].caption, "退出软件");
  EXPECT_EQ(boxes.boxes[0].type, 0x40u);
  EXPECT_EQ(boxes.boxes[0].owner, &dlg);
  // Without a caption, and for the framework's own boxes, the app's name.
  EXPECT_EQ(boxes.boxes[1].caption, "ui_tests");
  EXPECT_EQ(boxes.boxes[2].caption, "ui_tests");
  EXPECT_EQ(boxes.boxes[2].type, 0x30u);
  EXPECT_EQ(boxes.boxes[2].owner, &dlg);
}

// No recorder is installed, so a real QMessageBox opens; each case pairs an MB_ icon flag with the
// Qt icon it must produce.
TEST(MessageBoxTest, RealBoxHasOneOkButtonAndTheIconOfItsType) {
  struct Case {
    UINT type;
    QMessageBox::Icon icon;
  };
  for (const Case c : {Case{MB_OK | MB_ICONEXCLAMATION, QMessageBox::Warning},
                       Case{MB_OK | MB_ICONINFORMATION, QMessageBox::Information}}) {
    TestDialog dlg;
    RunModal(dlg, [&] {
      // This is registered before MessageBox because that call blocks in the box's own loop. The
      // polling step runs from that loop, checks the box and clicks its only button, which lets
      // MessageBox return IDOK.
      WhenReady(
          [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
          [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->text().toStdString(), "打开摄像机失败!");
            EXPECT_EQ(box->windowTitle().toStdString(), "打开摄像机");
            EXPECT_EQ(box->parentWidget(), dlg.GetSafeHwnd());
            EXPECT_TRUE(box->isModal());
            ASSERT_EQ(box->buttons().size(), 1);
            EXPECT_EQ(box->buttons().front()->text().toStdString(), "确定");
            box->buttons().front()->click();
          });
      EXPECT_EQ(dlg.MessageBox("打开摄像机失败!", "打开摄像机", c.type), IDOK);
      dlg.EndDialog(IDCANCEL);
    });
  }
}

// Each recorder's destructor reinstates the handler it replaced, so once the inner one goes, the
// outer one receives boxes again.
TEST(MessageBoxTest, HandlersNestAndComeBack) {
  MessageBoxRecorder outer;
  {
    MessageBoxRecorder inner;
    AfxMessageBox("inner");
    EXPECT_EQ(inner.boxes.size(), 1u);
  }
  AfxMessageBox("outer");
  ASSERT_EQ(outer.boxes.size(), 1u);
  EXPECT_EQ(outer.boxes[0].text, "outer");
  EXPECT_EQ(outer.boxes[0].owner, nullptr);  // no window to own it
}
