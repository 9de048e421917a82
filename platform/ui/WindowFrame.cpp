/*
 * Works out what to ask of the window manager for a top-level window's title bar, and how wide the
 * window must be for its caption to show whole. CaptionMinimumWidth measures the caption in
 * CaptionFont() and adds six squares as high as TitleBarHeight gives for that font. TitleBarFlags
 * stands apart from the measuring.
 */
#include "platform/ui/WindowFrame.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>

#include "platform/ui/DialogUnits.h"

namespace {

// Floor for the caption font's pixel size, applied after the bold title-bar font is resolved.
constexpr int kMinCaptionPixels = 15;

// A title bar's height for captions in `metrics`: the style's own figure,
// but never less than one and a half lines of the caption.
int TitleBarHeight(const QFontMetrics& metrics) {
  QStyleOptionTitleBar option;
  option.fontMetrics = metrics;
  option.titleBarFlags = Qt::Dialog;
  const int styled = QApplication::style() != nullptr
                         ? QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight, &option)
                         : 0;
  // Example: a 16-pixel line gives 16 * 3 / 2 = 24, so a style reporting 20 still yields 24. With
  // no style at all, the style figure is 0 and the font alone decides.
  return std::max(styled, metrics.height() * 3 / 2);
}

}  // namespace

Qt::WindowFlags TitleBarFlags(Qt::WindowType type, bool minimizeButton, bool maximizeButton) {
  // CustomizeWindowHint: exactly these buttons, none added by Qt's defaults.
  Qt::WindowFlags flags = type | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (minimizeButton) {
    flags |= Qt::WindowMinimizeButtonHint;
  }
  if (maximizeButton) {
    flags |= Qt::WindowMaximizeButtonHint;
  }
  return flags;
}

QFont CaptionFont() {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  if (QFontInfo(font).pixelSize() < kMinCaptionPixels) {
    font.setPixelSize(kMinCaptionPixels);
  }
  // families() can come back empty when a single family was set, so the primary family is put
  // first. That way appending the CJK faces cannot displace it.
  QStringList families = font.families();
  if (families.isEmpty()) {
    families.append(font.family());
  }
  for (const QString& cjk : DialogFont(9).families()) {
    if (!families.contains(cjk)) {
      families.append(cjk);
    }
  }
  font.setFamilies(families);
  return font;
}

int CaptionMinimumWidth(const QString& caption) {
  const QFontMetrics metrics(CaptionFont());
  const int button = TitleBarHeight(metrics);
  // Example: a caption 200 pixels wide under a 24-pixel title bar needs 200 + 6 * 24 = 344.
  return metrics.horizontalAdvance(caption) + 6 * button;
}
