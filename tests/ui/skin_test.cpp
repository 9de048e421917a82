/*
 * Tests LoadSkin's search for a skin file and the skin that ships with the program. LoadSkinTest
 * gives each case a temporary tree with "work", "program" and "share/morvane" folders, points the
 * working folder and the program path into it, and puts both back along with the application's
 * style sheet. The cases place files or folders under the skin's name, call LoadSkin and check its
 * result and the application's style sheet. ShippedSkinTest applies the shipped sheet around each
 * test and checks that Qt parses it quietly, that red label text and pixmaps draw unchanged, and
 * that four button states draw differently.
 */
#include "platform/skin/Skin.h"
#include "platform/os/ProgramPath.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>

#include <filesystem>
#include <optional>
#include <string>

namespace {

const char* const kSkinName = "XP-Metallic.ssk";
// The sheet in place before every LoadSkin call; a case that applies nothing must find exactly
// this text afterwards.
const QString kBefore = "QPushButton { color: #010203; }";

// Runs each case from a working folder and a program folder of its own, and
// puts the style sheet, the working folder and the program path back after.
class LoadSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("work"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("program"));
    // The data folder of a program in "program": share/morvane above it.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("share/morvane"));
    // Saved before the working folder moves, so TearDown can return to it.
    m_oldWorkingFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.filePath("work")));
    os::SetProgramFilePathForTesting(m_dir.filePath("program/morvane").toStdString());
    m_oldSheet = qApp->styleSheet();
    qApp->setStyleSheet(kBefore);
  }
  void TearDown() override {
    qApp->setStyleSheet(m_oldSheet);
    os::ClearProgramFilePathForTesting();
    QDir::setCurrent(m_oldWorkingFolder);
  }

  // Creates or truncates the skin file in `folder`; the ASSERT ends only this helper, so a failed
  // open still lets the calling case run on.
  void Write(const QString& folder, const QByteArray& text) {
    QFile file(m_dir.filePath(folder + "/" + kSkinName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  // Removes the skin file, or a folder of its name, but not the folder it
  // is in: that one is the working folder.
  void Clear(const QString& folder) {
    const QString path = m_dir.filePath(folder + "/" + kSkinName);
    // Only one of these two removals finds anything; the other, like both on a path that is not
    // there, does no harm.
    QFile::remove(path);
    QDir(path).removeRecursively();
  }

  QTemporaryDir m_dir;
  QString m_oldWorkingFolder;
  QString m_oldSheet;
};

TEST_F(LoadSkinTest, FirstUsableFileWinsWorkingFolderThenProgramFolderThenDataFolder) {
  const QByteArray work = "QDialog { background: #111111; }";
  const QByteArray program = "QDialog { background: #222222; }";
  const QByteArray data = "QDialog { background: #333333; }";
  struct Case {
    const char* what;
    std::optional<QByteArray> inWork, inProgram;
    bool workIsFolder;
    // With no value, LoadSkin must return 0 and leave kBefore in place; with one, it must return 1
    // and the sheet must be exactly that text.
    std::optional<QByteArray> applied;  // none: nothing changes
    // Defaulted so the earlier cases can give five initialisers only.
    std::optional<QByteArray> inData = {};
    bool programIsFolder = false;
  };
  // Example: "blanks in the working and program folders" holds " " and "\n", which are passed over
  // as unusable, so the data folder's text is applied and the result is 1.
  const Case cases[] = {
      {"only in the working folder", work, {}, false, work},
      {"only in the program folder", {}, program, false, program},
      {"in both", work, program, false, work},
      {"in neither", {}, {}, false, {}},
      {"empty in the working folder", QByteArray(), program, false, program},
      {"only blanks, nowhere else", QByteArray(" \n\t\n"), {}, false, {}},
      {"a folder of that name in the working folder", {}, program, true, program},
      {"a folder of that name and nothing else", {}, {}, true, {}},
      {"only in the data folder", {}, {}, false, data, data},
      {"in all three", work, program, false, work, data},
      {"in the program and data folders", {}, program, false, program, data},
      {"in the working and data folders", work, {}, false, work, data},
      {"blanks in the working and program folders", QByteArray(" "), QByteArray("\n"), false, data,
       data},
      {"a folder of that name in the program folder", {}, {}, false, data, data, true},
      {"empty in the data folder, nowhere else", {}, {}, false, {}, QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three folders share one tree across cases, so a file left by the previous case would
    // change which one wins.
    Clear("work");
    Clear("program");
    Clear("share/morvane");
    if (c.inWork) {
      Write("work", *c.inWork);
    }
    if (c.inProgram) {
      Write("program", *c.inProgram);
    }
    if (c.inData) {
      Write("share/morvane", *c.inData);
    }
    // Only cases with no working-folder file set this, so the folder never collides with a file
    // that Write created.
    if (c.workIsFolder) {
      QDir(m_dir.filePath("work")).mkpath(kSkinName);
    }
    if (c.programIsFolder) {
      QDir(m_dir.filePath("program")).mkpath(kSkinName);
    }
    // The previous case may have applied a sheet; resetting it makes each case's "nothing changes"
    // check meaningful.
    qApp->setStyleSheet(kBefore);

    const int result = LoadSkin(kSkinName, 0);

    // Returns 1 when a sheet was applied and 0 otherwise.
    EXPECT_EQ(result, c.applied ? 1 : 0);
    EXPECT_EQ(qApp->styleSheet().toStdString(),
              c.applied ? c.applied->toStdString() : kBefore.toStdString());
  }
}

TEST_F(LoadSkinTest, NoNameChangesNothing) {
  Write("work", "QDialog { background: #111111; }");
  // Both a null and an empty name return 0 even though a usable file sits in the working folder.
  EXPECT_EQ(LoadSkin(nullptr, 0), 0);
  EXPECT_EQ(LoadSkin("", 0), 0);
  EXPECT_EQ(qApp->styleSheet().toStdString(), kBefore.toStdString());
}

TEST_F(LoadSkinTest, ProgramPathWithoutFolderStillFindsTheWorkingFoldersSkin) {
  Write("work", "QDialog { background: #111111; }");
  // TearDown clears this override like the one from SetUp.
  os::SetProgramFilePathForTesting("morvane");  // no folder at all
  EXPECT_EQ(LoadSkin(kSkinName, 0), 1);
}

// The skin that ships with the program, read from the source tree.
QString ShippedSkin() {
  // Three parents up from this file's own path gives the source tree's top; if the file cannot be
  // read, the empty result fails SetUp.
  const auto path =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "res" / kSkinName;
  QFile file(QString::fromStdString(path.string()));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Collects Qt's complaints about style sheets while it lives.
class StyleSheetWarnings {
 public:
  StyleSheetWarnings() {
    // A plain function pointer carries no object, so the messages go into a static list, emptied
    // here so that only this instance's lifetime counts.
    s_seen.clear();
    m_old = qInstallMessageHandler(&Handle);
  }
  ~StyleSheetWarnings() { qInstallMessageHandler(m_old); }
  const QStringList& seen() const { return s_seen; }

 private:
  static void Handle(QtMsgType, const QMessageLogContext&, const QString& text) {
    // Messages of any type are kept if they mention "style"; every other message is dropped rather
    // than passed to the previous handler.
    if (text.contains("style", Qt::CaseInsensitive)) {
      s_seen << text;
    }
  }
  static inline QStringList s_seen;
  QtMessageHandler m_old = nullptr;
};

class ShippedSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_sheet = ShippedSkin();
    ASSERT_FALSE(m_sheet.isEmpty());
    m_oldSheet = qApp->styleSheet();
    qApp->setStyleSheet(m_sheet);
  }
  void TearDown() override { qApp->setStyleSheet(m_oldSheet); }

  QString m_sheet;
  QString m_oldSheet;
};

int CountPixels(const QImage& image, bool (*match)(QColor)) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      count += match(image.pixelColor(x, y)) ? 1 : 0;
    }
  }
  return count;
}

TEST_F(ShippedSkinTest, ParsesWithoutComplaint) {
  StyleSheetWarnings warnings;
  // SetUp set this sheet before the handler was installed, so it is cleared and set again to make
  // Qt parse it while complaints are being collected.
  qApp->setStyleSheet(QString());
  qApp->setStyleSheet(m_sheet);
  QDialog dialog;
  QPushButton button("打开相机", &dialog);
  QComboBox combo(&dialog);
  QLineEdit edit(&dialog);
  // Rendering makes the sheet's rules apply to these widgets, so any complaint about them is
  // raised now.
  dialog.grab();
  EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join('\n').toStdString();
}

TEST_F(ShippedSkinTest, KeepsTheWindowsRedStaticTextAndItsPictures) {
  QDialog dialog;
  QLabel text("正在录像 REC", &dialog);
  QPalette palette = text.palette();
  // The red comes from the palette, and the skin must not override it; more than 10 strongly red
  // pixels must remain in the grab.
  palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
  text.setPalette(palette);
  text.resize(160, 30);

  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(QColor(10, 200, 30));
  QLabel bitmap(&dialog);
  bitmap.setPixmap(QPixmap::fromImage(picture));
  bitmap.move(0, 40);
  // Sized to the picture, so the grab can be compared with it pixel for pixel and shows no border
  // or background added by the skin.
  bitmap.resize(40, 20);
  dialog.resize(200, 80);

  const QImage shownText = text.grab().toImage();
  EXPECT_GT(CountPixels(shownText,
                        [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }),
            10);

  const QImage shownPicture = bitmap.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shownPicture, picture);
}

TEST_F(ShippedSkinTest, ButtonStatesLookDifferent) {
  // Drawn straight through the style with each state set, since an
  // offscreen window never has the mouse over it.
  QDialog dialog;
  QPushButton button("开始录像", &dialog);
  button.resize(90, 50);
  auto look = [&](QStyle::State state) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.state = state;
    QImage image(button.size(), QImage::Format_RGB32);
    // Any area the style leaves unpainted stays black in every state, so differences come only
    // from what the style draws.
    image.fill(Qt::black);
    QPainter painter(&image);
    button.style()->drawControl(QStyle::CE_PushButton, &option, &painter, &button);
    return image;
  };
  const QImage states[] = {
      look(QStyle::State_Enabled | QStyle::State_Raised),
      look(QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_MouseOver),
      look(QStyle::State_Enabled | QStyle::State_Sunken),
      look(QStyle::State_Raised),
  };
  const char* names[] = {"normal", "hover", "pressed", "disabled"};
  // Compares each of the six pairs of the four states.
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) {
      SCOPED_TRACE(testing::Message() << names[i] << " against " << names[j]);
      EXPECT_TRUE(states[i] != states[j]);
    }
  }
}

}  // namespace
