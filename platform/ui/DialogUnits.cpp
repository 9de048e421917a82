/*
 * Turns dialog units into pixels: DialogFont makes the dialog font, GetFontBaseUnits measures its
 * base units, and MapDialogUnits scales a rectangle by them.
 */
#include "platform/ui/DialogUnits.h"

#include <QFontMetrics>
#include <QStringList>

QFont DialogFont(int pointSize) {
  QFont font;
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("Droid Sans Fallback"), QStringLiteral("sans-serif")});
  font.setStyleHint(QFont::SansSerif);
  // Points become pixels at 96 per inch, so 9 points give MulDiv(9, 96, 72) = 12 pixels.
  font.setPixelSize(MulDiv(pointSize, 96, 72));
  return font;
}

CSize GetFontBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Average width of the 52 letters, halved and rounded: a 312-pixel run gives (12 + 1) / 2 = 6.
  return CSize((width / 26 + 1) / 2, metrics.height());
}

RECT MapDialogUnits(const RECT& dlu, const CSize& baseUnits) {
  return RECT{MulDiv(dlu.left, baseUnits.cx, 4), MulDiv(dlu.top, baseUnits.cy, 8),
              MulDiv(dlu.right, baseUnits.cx, 4), MulDiv(dlu.bottom, baseUnits.cy, 8)};
}
