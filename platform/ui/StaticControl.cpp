// Static controls: text, icon, bitmap and black frame.
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "platform/ui/ControlWidgets.h"
#include "platform/ui/GdiHandles.h"
#include "platform/ui/GdiSurfaces.h"
#include "platform/ui/Wnd.h"

namespace {

// Device pixels per unit of the painter's coordinates: the screen's scale
// (also when drawing into a picture of another pixel ratio).
double DeviceScale(const QPainter& painter) {
  const QTransform t = painter.deviceTransform();
  return std::hypot(t.m11(), t.m12());
}

}  // namespace

StaticControl::StaticControl(QWidget* parent, const DialogItemTemplate& item)
    : QWidget(parent), WindowLink(this, item.id, item.style) {
  if (item.text != nullptr) {
    m_text = QString::fromUtf8(item.text);
  }
}

void StaticControl::SetText(const QString& text) {
  m_text = text;
  update();
}

bool StaticControl::HasFrame() const { return (Style() & SS_TYPEMASK) == SS_BLACKFRAME; }

QRect StaticControl::ClientArea() const {
  return HasFrame() ? rect().adjusted(1, 1, -1, -1) : rect();
}

QImage* StaticControl::RetainedPicture() {
  const QSize size = ClientArea().size();
  if (size.isEmpty()) {
    return nullptr;
  }
  if (m_picture.size() != size) {
    m_picture = QImage(size, QImage::Format_RGB32);
    m_picture.fill(Qt::black);
    // From now on the picture and the frame cover the whole control, so
    // repainting it needs nothing from the dialog underneath (which
    // could otherwise ask for the picture again and again).
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  return &m_picture;
}

void StaticControl::PictureChanged(const QRect& clientRect) {
  // One unit more on every side: on a scaled screen the picture's edge
  // pixels lie partly in the frame's units, and an update of the client
  // area alone would leave them as they were.
  update(clientRect.translated(ClientArea().topLeft()).adjusted(-1, -1, 1, 1));
}

void StaticControl::SetImage(const QImage& image, QSize drawnSize, const QImage& sharp) {
  m_image = image;
  m_sharpImage = sharp;
  resize(drawnSize);
  update();
}

void StaticControl::PaintText(QPainter& painter, COLORREF textColor, int bkMode, COLORREF bkColor) {
  int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  flags |= (Style() & SS_NOPREFIX) != 0 ? 0 : Qt::TextShowMnemonic;
  if (bkMode == OPAQUE) {
    painter.fillRect(painter.boundingRect(rect(), flags, m_text), ToQColor(bkColor));
  }
  painter.setPen(isEnabled() ? ToQColor(textColor)
                             : palette().color(QPalette::Disabled, QPalette::WindowText));
  painter.drawText(rect(), flags, m_text);
}

void StaticControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const DWORD kind = Style() & SS_TYPEMASK;
  // A black frame and its picture take no colours from the dialog: the
  // preview repaints on every frame without asking it.
  if (kind == SS_BLACKFRAME) {
    PaintFrameAndPicture(painter);
    return;
  }

  // The dialog decides the colours. A null brush is the window's own
  // background, a hollow one none at all (the dialog shows through).
  CPainterDC dc(painter);
  const QColor window = palette().color(QPalette::Window);
  dc.m_hDC->textColor = ToColorRef(palette().color(QPalette::WindowText));
  dc.m_hDC->bkColor = ToColorRef(window);
  HBRUSH brush = nullptr;
  if (CWnd* dialog = CWnd::FromHandle(parentWidget())) {
    brush = reinterpret_cast<HBRUSH>(
        dialog->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                            reinterpret_cast<LPARAM>(static_cast<QWidget*>(this))));
  }

  if (kind == SS_LEFT || kind == SS_ICON) {
    if (brush == nullptr) {
      painter.fillRect(rect(), window);
    } else if (!brush->hollow) {
      painter.fillRect(rect(), ToQColor(brush->color));
    }
  }
  switch (kind) {
    case SS_LEFT:
      PaintText(painter, dc.m_hDC->textColor, dc.m_hDC->bkMode, dc.m_hDC->bkColor);
      break;
    case SS_ICON:
    case SS_BITMAP:
      if (!m_image.isNull()) {
        const bool scaled = DeviceScale(painter) > 1;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), scaled && !m_sharpImage.isNull() ? m_sharpImage : m_image);
      }
      break;
    default:
      break;
  }
  if (!m_picture.isNull()) {
    painter.drawImage(ClientArea().topLeft(), m_picture);
  }
}

void StaticControl::PaintFrameAndPicture(QPainter& painter) {
  // Drawn in device pixels: on a scaled screen (1.25, 1.5, ...) a line one
  // unit wide falls between pixels and the rasteriser drops or doubles it
  // by where the control happens to lie, and the picture would not meet it.
  // Here the control's edges are rounded to pixels once, the frame is laid
  // inside them as whole pixels (one per unit of scale, rounded down), and
  // the picture fills exactly what the frame encloses.
  const QTransform toDevice = painter.deviceTransform();
  const QTransform scaling = painter.worldTransform().inverted() * toDevice;
  const QRectF exact = toDevice.mapRect(QRectF(rect()));
  const int left = qRound(exact.left()), top = qRound(exact.top());
  const int right = qRound(exact.right()), bottom = qRound(exact.bottom());
  const int thickness = std::max(1, int(std::floor(DeviceScale(painter) + 1e-6)));
  painter.save();
  painter.setWorldTransform(scaling.inverted());
  // Pixels the control covers only in part belong to the frame too, so
  // none is left unpainted under a control that paints itself opaque.
  const QRect outer(QPoint(int(std::floor(exact.left())), int(std::floor(exact.top()))),
                    QPoint(int(std::ceil(exact.right())) - 1, int(std::ceil(exact.bottom())) - 1));
  const QRect inner(QPoint(left + thickness, top + thickness),
                    QPoint(right - thickness - 1, bottom - thickness - 1));
  // Without a picture the dialog shows through inside the frame.
  QRegion frame(outer);
  frame -= inner;
  for (const QRect& band : frame) painter.fillRect(band, Qt::black);
  if (!m_picture.isNull() && !inner.isEmpty()) {
    // Scaled here and put down pixel for pixel: drawn through a scaling
    // transform the picture's edges would be rounded apart from the frame's.
    painter.drawImage(inner.topLeft(), inner.size() == m_picture.size()
                                           ? m_picture
                                           : m_picture.scaled(inner.size(), Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation));
  }
  painter.restore();
}
