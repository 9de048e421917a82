// What the window manager draws around the windows: every message box and
// dialog the program shows is wide enough for its whole caption, measured
// in the caption font, and asks for exactly the title-bar buttons it has.
#include <gtest/gtest.h>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "TestDialogs.h"
#include "UiTestSupport.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowFrame.h"
#include "res/resource.h"

using namespace uitest;

namespace {

// The least width a title bar needs for `caption`: its text in the caption
// font, and the window icon and three buttons, each taking at least one and
// a half lines of that font, as in the title bars of common window managers.
int NeededWidth(const QString& caption) {
  const QFontMetrics title(CaptionFont());
  return title.horizontalAdvance(caption) + 4 * (title.height() * 3 / 2);
}

std::string Describe(Qt::WindowFlags flags) {
  std::string text;
  const std::pair<Qt::WindowType, const char*> hints[] = {
      {Qt::WindowMinimizeButtonHint, "minimise "},
      {Qt::WindowMaximizeButtonHint, "maximise "},
      {Qt::WindowCloseButtonHint, "close "},
      {Qt::WindowContextHelpButtonHint, "help "},
  };
  for (const auto& [hint, name] : hints) {
    if (flags.testFlag(hint)) {
      text += name;
    }
  }
  return text.empty() ? "no buttons" : text;
}

// The buttons a window asks for; CustomizeWindowHint makes it exactly
// those, without any Qt or the platform would add by default.
void ExpectButtons(const QWidget* window, bool minimise) {
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << Describe(flags);
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << Describe(flags);
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint)) << Describe(flags);
  EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), minimise) << Describe(flags);
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << Describe(flags);
  EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint)) << Describe(flags);
}

QMessageBox* OpenBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box != nullptr && box->isVisible() ? box : nullptr;
}

// Shows a real box (no handler) over `owner` and hands it to `inspect`
// while it is open; then presses its button.
void WithRealBox(CDialog& owner, const std::string& text, const std::string& caption, UINT type,
                 const std::function<void(QMessageBox*)>& inspect) {
  WhenReady([] { return OpenBox() != nullptr; },
            [&] {
              QMessageBox* box = OpenBox();
              inspect(box);
              box->buttons().front()->click();
            });
  owner.MessageBox(text.c_str(), caption.c_str(), type);
}

// A dialog far narrower than its caption: a fixed-size one and one the
// operator may resize.
constexpr const char* kLongCaption = "一个比对话框本身宽得多的标题，用来检验窗口的宽度";
inline constexpr DialogTemplate kNarrowDialog{9101, kLongCaption, kPopup,         0, 0,          0,
                                              160,  100,          "MS Shell Dlg", 9, kPlainItems};
inline constexpr DialogTemplate kNarrowSizableDialog{
    9102, kLongCaption, kPopup | WS_THICKFRAME, 0, 0, 0, 160, 100, "MS Shell Dlg", 9, kPlainItems};

}  // namespace

TEST(CaptionFontTest, IsBoldAndNoSmallerThanTheApplicationsTitleBarFont) {
  const QFont caption = CaptionFont();
  const QFont titleBar = QApplication::font("QMdiSubWindowTitleBar");
  EXPECT_TRUE(caption.bold());
  EXPECT_GE(QFontInfo(caption).pixelSize(), 15);  // 11 points at 96 dots an inch
  EXPECT_GE(QFontInfo(caption).pixelSize(), QFontInfo(titleBar).pixelSize());
  for (const char* text : {"打开摄像机", "关于 Morvane", "Vexaro   视频录像软件", "Morvane"}) {
    const QString caption16 = QString::fromUtf8(text);
    EXPECT_GE(QFontMetrics(caption).horizontalAdvance(caption16),
              QFontMetrics(titleBar).horizontalAdvance(caption16))
        << text;
    // The rule's own room goes beyond the test's least.
    EXPECT_GE(CaptionMinimumWidth(caption16), NeededWidth(caption16)) << text;
  }
}

// Every box the program shows: the captions in use, both icons, one and two
// lines of text. Each is at least as wide as its caption needs, has a close
// button and no other, and shows its text whole.
TEST(WindowFrameTest, MessageBoxesFitTheirCaptionsAndHaveOnlyACloseButton) {
  struct Case {
    std::string caption;
    std::string text;
    UINT type;
  };
  const std::vector<Case> cases{
      {"打开摄像机", "当前电脑没有连接摄像机!", MB_OK | MB_ICONEXCLAMATION},
      {"打开摄像机", "打开摄像机失败!", MB_OK | MB_ICONINFORMATION},
      {"打开摄像机", "打开摄像机失败!\n摄像机正被其他程序使用。", MB_OK | MB_ICONINFORMATION},
      {"打开摄像机", "请选择一个摄像机!", MB_OK | MB_ICONEXCLAMATION},
      {"关闭摄像机", "正在录像中,请先停止录像!", MB_OK | MB_ICONINFORMATION},
      {"退出软件", "正在录像中,请先停止录像!", MB_OK | MB_ICONINFORMATION},
      {"开始录像", "创建录像文件失败!", MB_OK | MB_ICONINFORMATION},
      {"停止录像", "停止录像失败!", MB_OK | MB_ICONINFORMATION},
      {"Morvane", "请输入一个整数。", MB_OK | MB_ICONEXCLAMATION},
      {"Morvane", "请输入一个在 0 和 100 之间的整数。", MB_OK | MB_ICONEXCLAMATION},
      {AfxGetAppName(), "请输入一个整数。", MB_OK | MB_ICONEXCLAMATION},
  };
  TestDialog owner;
  RunModal(owner, [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.caption + " / " + c.text);
      WithRealBox(owner, c.text, c.caption, c.type, [&](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle().toStdString(), c.caption);
        EXPECT_EQ(box->windowType(), Qt::Dialog);
        EXPECT_GE(box->width(), NeededWidth(box->windowTitle()));
        ExpectButtons(box, /*minimise=*/false);
        // Widened, and still centred over its owner.
        const QPoint offset =
            box->frameGeometry().center() - owner.GetSafeHwnd()->frameGeometry().center();
        EXPECT_LE(std::abs(offset.x()), 1) << offset.x();
        EXPECT_LE(std::abs(offset.y()), 1) << offset.y();

        // Every line of the text shows whole, inside the box, above its button.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        const QSize textSize =
            label->fontMetrics()
                .boundingRect(QRect(0, 0, 4000, 4000), Qt::AlignLeft | Qt::AlignTop, label->text())
                .size();
        const int lines = int(label->text().count(QLatin1Char('\n'))) + 1;
        EXPECT_GE(textSize.height(), lines * label->fontMetrics().height());
        EXPECT_GE(label->contentsRect().width(), textSize.width());
        EXPECT_GE(label->contentsRect().height(), textSize.height());
        EXPECT_TRUE(box->rect().contains(label->geometry())) << label->geometry().width();
        const QPushButton* ok = qobject_cast<QPushButton*>(box->buttons().front());
        const QRect okPlace(ok->mapTo(box, QPoint(0, 0)), ok->size());
        EXPECT_TRUE(box->rect().contains(okPlace));
        EXPECT_GE(okPlace.top(), label->geometry().bottom());
      });
    }
    owner.EndDialog(IDCANCEL);
  });
}

// Every dialog the program shows, as it shows them: the recorder window
// first, the About box and the video source dialog over it.
TEST(WindowFrameTest, ProgramDialogsFitTheirCaptionsWithTheirOwnButtons) {
  CDialog main(IDD_MORVANE_DIALOG);
  RunModal(main, [&] {
    QWidget* mainWindow = main.GetSafeHwnd();
    EXPECT_GE(mainWindow->width(), NeededWidth(mainWindow->windowTitle()));
    EXPECT_EQ(mainWindow->windowType(), Qt::Window);  // its own taskbar entry
    ExpectButtons(mainWindow, /*minimise=*/true);
    EXPECT_EQ(mainWindow->minimumSize(), mainWindow->maximumSize());

    for (UINT id : {IDD_ABOUTBOX, IDD_VIDEO_SOURCE}) {
      SCOPED_TRACE(id);
      CDialog dialog(id);
      RunModal(dialog, [&] {
        QWidget* window = dialog.GetSafeHwnd();
        EXPECT_GE(window->width(), NeededWidth(window->windowTitle()))
            << window->windowTitle().toStdString();
        EXPECT_EQ(window->parentWidget(), mainWindow);
        EXPECT_EQ(window->windowType(), Qt::Dialog);
        ExpectButtons(window, /*minimise=*/false);
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        dialog.EndDialog(IDCANCEL);
      });
    }
    main.EndDialog(IDCANCEL);
  });
}

// A template narrower than its caption needs: the window grows to the right
// and the controls keep their template places. A longer caption set later
// widens it too; a shorter one never narrows it.
TEST(WindowFrameTest, DialogNarrowerThanItsCaptionGrowsAndKeepsItsControlsInPlace) {
  for (const DialogTemplate* t : {&kNarrowDialog, &kNarrowSizableDialog}) {
    SCOPED_TRACE(t->id);
    TestDialog dlg(*t);
    RunModal(dlg, [&] {
      QWidget* window = dlg.GetSafeHwnd();
      const QSize templateSize = MappedRect(dlg, 0, 0, t->cx, t->cy).size();
      ASSERT_LT(templateSize.width(), NeededWidth(QString::fromUtf8(kLongCaption)));
      EXPECT_GE(window->width(), NeededWidth(window->windowTitle()));
      EXPECT_EQ(window->height(), templateSize.height());
      const bool sizable = (t->style & WS_THICKFRAME) != 0;
      EXPECT_EQ(window->minimumSize() == window->maximumSize(), !sizable);
      for (const DialogItemTemplate& item : kPlainItems) {
        EXPECT_EQ(dlg.GetDlgItem(item.id)->GetSafeHwnd()->pos(),
                  MappedRect(dlg, item.x, item.y, 0, 0).topLeft())
            << item.id;
      }

      const std::string longer = std::string(kLongCaption) + "，再长一些";
      dlg.SetWindowText(longer.c_str());
      EXPECT_GE(window->width(), NeededWidth(QString::fromStdString(longer)));
      const int widest = window->width();
      dlg.SetWindowText("短");
      EXPECT_EQ(window->width(), widest);
      EXPECT_EQ(window->height(), templateSize.height());
      dlg.EndDialog(IDCANCEL);
    });
  }
}
