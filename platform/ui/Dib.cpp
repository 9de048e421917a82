// Device-independent pixel blocks into a device context.
#include <libyuv/convert_argb.h>
#include <QPainter>
#include <cstdlib>

#include "platform/ui/Gdi.h"
#include "platform/ui/GdiHandles.h"

namespace {

// The preview's case, once per frame: a top-down block copied unscaled
// into a memory DC's 32-bit bitmap. Rows are converted straight into the
// bitmap instead of going through a painter. False when the case does not
// apply and the painter must do it.
bool CopyUnscaled(HDC hdc, const QRect& to, const QRect& from, const uchar* bits, qsizetype stride,
                  const QSize& blockSize) {
  if (to.size() != from.size() || !QRect(QPoint(0, 0), blockSize).contains(from)) {
    return false;
  }
  // When `to` is all of it, a new bitmap's black is never painted.
  QImage* target = hdc->PixelsToWrite(to);
  if (target == nullptr || target->format() != QImage::Format_RGB32 ||
      !target->rect().contains(to)) {
    return false;
  }
  const uchar* source = bits + from.top() * stride + qsizetype(from.left()) * 3;
  uchar* line = target->scanLine(to.top()) + qsizetype(to.left()) * 4;
  // libyuv's RGB24 is blue, green, red in memory, its ARGB blue, green,
  // red, alpha: a 24-bit block and a 32-bit image on a little-endian machine.
  return libyuv::RGB24ToARGB(source, int(stride), line, int(target->bytesPerLine()), to.width(),
                             to.height()) == 0;
}

}  // namespace

int StretchDIBits(HDC hdc, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc,
                  int ySrc, int nSrcWidth, int nSrcHeight, const void* lpBits,
                  const BITMAPINFO* lpbmi, UINT iUsage, DWORD dwRop) {
  if (hdc == nullptr || lpBits == nullptr || lpbmi == nullptr || iUsage != DIB_RGB_COLORS ||
      dwRop != SRCCOPY) {
    return 0;
  }
  const BITMAPINFOHEADER& header = lpbmi->bmiHeader;
  if (header.biBitCount != 24 || header.biCompression != BI_RGB || header.biWidth <= 0 ||
      header.biHeight == 0 || nSrcWidth <= 0 || nSrcHeight <= 0 || nDestWidth <= 0 ||
      nDestHeight <= 0) {
    return 0;
  }
  const int width = header.biWidth;
  const int height = std::abs(header.biHeight);
  const bool topDown = header.biHeight < 0;
  // Rows of a 24-bit block are padded to whole 4-byte words.
  const qsizetype stride = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
  QRect from(xSrc, ySrc, nSrcWidth, nSrcHeight);
  const QRect to(xDest, yDest, nDestWidth, nDestHeight);
  if (topDown && CopyUnscaled(hdc, to, from, static_cast<const uchar*>(lpBits), stride,
                              QSize(width, height))) {
    return nSrcHeight;
  }
  QImage block(static_cast<const uchar*>(lpBits), width, height, stride, QImage::Format_BGR888);

  // A bottom-up block counts its source rows from the bottom.
  if (!topDown) {
    block = block.mirrored(false, true);
    from.moveTop(height - ySrc - nSrcHeight);
  }
  const bool drawn = hdc->Draw(to, [&](QPainter& painter) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(to, block, from);
  });
  return drawn ? nSrcHeight : 0;
}
