// Device contexts: the CDC object, the DC kinds, window DCs and paint DCs.
#include <QPainter>
#include <algorithm>
#include <utility>

#include "platform/ui/GdiSurfaces.h"
#include "platform/ui/WindowLink.h"
#include "platform/ui/Wnd.h"

// Counts the HDC__ objects alive now: the constructor and destructor keep it up to date, and
// GdiLiveDeviceContexts reports it.
int HDC__::s_live = 0;

HDC__::HDC__() { ++s_live; }

HDC__::~HDC__() { --s_live; }

QColor ToQColor(COLORREF color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF ToColorRef(const QColor& color) {
  return RGB(BYTE(color.red()), BYTE(color.green()), BYTE(color.blue()));
}

// A new memory DC starts with the stock bitmap selected, so Source and Draw have a bitmap before
// any SelectObject.
MemoryDC::MemoryDC() : selected(StockBitmap()) {}

MemoryDC::~MemoryDC() {
  // Deleting a DC lets go of its bitmap; the bitmap itself lives on.
  if (selected != StockBitmap()) {
    // Clearing selectedIn lets another memory DC select this bitmap later. The stock bitmap is
    // skipped because SelectObject never marks it.
    selected->selectedIn = nullptr;
  }
}

// The target rectangle is ignored: drawing goes straight into the selected bitmap's image.
bool MemoryDC::Draw(const QRect&, const std::function<void(QPainter&)>& paint) {
  QPainter painter(&selected->Image());
  paint(painter);
  return true;
}

const QImage* MemoryDC::Source() const { return &selected->Image(); }

QImage* MemoryDC::Pixels() { return &selected->Image(); }

QImage* MemoryDC::PixelsToWrite(const QRect& area) { return &selected->ImageToWrite(area); }

// Only when `bitmap` is the one selected does the DC fall back to the stock bitmap; any other
// bitmap leaves it unchanged.
void MemoryDC::ForgetBitmap(HBITMAP bitmap) {
  if (selected == bitmap) {
    selected = StockBitmap();
  }
}

bool ClientAreaDC::Draw(const QRect& area, const std::function<void(QPainter&)>& paint) {
  // Returns false when the widget has no link or offers no retained picture; the CDC methods turn
  // that into FALSE.
  WindowLink* link = widget != nullptr ? WindowLink::From(widget) : nullptr;
  QImage* picture = link != nullptr ? link->RetainedPicture() : nullptr;
  if (picture == nullptr) {
    return false;
  }
  {
    // The painter is scoped so that it ends before PictureChanged is called for `area`, leaving
    // the picture complete.
    QPainter painter(picture);
    paint(painter);
  }
  link->PictureChanged(area);
  return true;
}

bool ClientAreaDC::TakeWholePicture(const QImage& pixels) {
  WindowLink* link = widget != nullptr ? WindowLink::From(widget) : nullptr;
  QImage* picture = link != nullptr ? link->RetainedPicture() : nullptr;
  // Only an exact match in size and format qualifies; otherwise BitBlt falls back to drawing a
  // copy.
  if (picture == nullptr || picture->size() != pixels.size() ||
      picture->format() != pixels.format()) {
    return false;
  }
  // The window shares the pixels; its previous picture can become the
  // next bitmap of this size.
  KeepSparePixels(std::exchange(*picture, pixels));
  link->PictureChanged(picture->rect());
  return true;
}

bool PainterDC::Draw(const QRect&, const std::function<void(QPainter&)>& paint) {
  if (painter == nullptr) {
    return false;
  }
  // save and restore keep the caller's painter state, so settings made by `paint`, such as
  // BitBlt's composition mode, do not stay on the painter.
  painter->save();
  paint(*painter);
  painter->restore();
  return true;
}

CPainterDC::CPainterDC(QPainter& painter) { Attach(std::make_unique<PainterDC>(&painter)); }

CDC::CDC() = default;

CDC::~CDC() = default;

CDC* CDC::FromHandle(HDC hDC) { return hDC != nullptr ? hDC->owner : nullptr; }

// The CDC takes ownership, and the handle points back to it; this back pointer is how FromHandle
// finds the CDC for an HDC.
void CDC::Attach(std::unique_ptr<HDC__> hDC) {
  m_owned = std::move(hDC);
  m_owned->owner = this;
  m_hDC = m_owned.get();
}

std::unique_ptr<HDC__> CDC::Detach() {
  m_hDC = nullptr;
  return std::move(m_owned);
}

// The argument is not used, and every memory DC starts on the stock bitmap. A CDC that already
// holds a DC is refused.
BOOL CDC::CreateCompatibleDC(CDC*) {
  if (m_hDC != nullptr) {
    return FALSE;
  }
  Attach(std::make_unique<MemoryDC>());
  return TRUE;
}

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) {
    return FALSE;
  }
  Detach().reset();
  return TRUE;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  auto* memory = dynamic_cast<MemoryDC*>(m_hDC);
  if (memory == nullptr || pBitmap == nullptr || pBitmap->m_hObject == nullptr) {
    return nullptr;
  }
  const HBITMAP bitmap = pBitmap->m_hObject;
  const HBITMAP stock = StockBitmap();
  // A bitmap is drawn into by one DC at a time.
  if (bitmap != stock && bitmap->selectedIn != nullptr && bitmap->selectedIn != memory) {
    return nullptr;
  }
  const HBITMAP previous = memory->selected;
  if (previous != stock) {
    previous->selectedIn = nullptr;
  }
  memory->selected = bitmap;
  if (bitmap != stock) {
    bitmap->selectedIn = memory;
  }
  // The caller gets back the previous bitmap's CBitmap, or the stock bitmap object, so it can
  // select it back later.
  return previous == stock ? StockBitmapObject() : previous->owner;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                 DWORD dwRop) {
  if (m_hDC == nullptr || pSrcDC == nullptr || pSrcDC->m_hDC == nullptr || dwRop != SRCCOPY) {
    return FALSE;
  }
  const QImage* source = pSrcDC->m_hDC->Source();
  if (source == nullptr) {
    return FALSE;
  }
  const QRect from(xSrc, ySrc, nWidth, nHeight);
  // A whole bitmap to a window of its size, as the preview's every frame:
  // the window takes the pixels without a copy.
  if (pSrcDC != this && x == 0 && y == 0 && from == source->rect() &&
      m_hDC->TakeWholePicture(*source)) {
    return TRUE;
  }
  // Within one DC the source would change under the copy.
  const QImage piece = pSrcDC == this ? source->copy(from) : QImage();
  const QRect to(x, y, nWidth, nHeight);
  return m_hDC->Draw(to,
                     [&](QPainter& painter) {
                       // Source composition replaces the target pixels, alpha included, instead of
                       // blending over them.
                       painter.setCompositionMode(QPainter::CompositionMode_Source);
                       if (pSrcDC == this) {
                         painter.drawImage(to.topLeft(), piece);
                       } else {
                         painter.drawImage(to.topLeft(), *source, from);
                       }
                     })
             ? TRUE
             : FALSE;
}

int CDC::SetBkMode(int nBkMode) {
  if (m_hDC == nullptr) {
    return 0;
  }
  return std::exchange(m_hDC->bkMode, nBkMode);
}

int CDC::GetBkMode() const { return m_hDC != nullptr ? m_hDC->bkMode : 0; }

COLORREF CDC::SetTextColor(COLORREF crColor) {
  if (m_hDC == nullptr) {
    return 0;
  }
  return std::exchange(m_hDC->textColor, crColor);
}

COLORREF CDC::GetTextColor() const { return m_hDC != nullptr ? m_hDC->textColor : 0; }

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) {
  if (m_hDC == nullptr || hIcon == nullptr) {
    return FALSE;
  }
  const QRect target(x, y, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  return m_hDC->Draw(target,
                     [&](QPainter& painter) {
                       painter.setRenderHint(QPainter::SmoothPixmapTransform);
                       painter.drawImage(target, hIcon->image);
                     })
             ? TRUE
             : FALSE;
}

CPaintDC::CPaintDC(CWnd* pWnd) {
  WindowLink* link =
      pWnd != nullptr && pWnd->m_hWnd != nullptr ? WindowLink::From(pWnd->m_hWnd) : nullptr;
  // Qt lets a widget be painted only from its own paint event.
  if (link != nullptr && link->IsPainting()) {
    m_painter = std::make_unique<QPainter>(pWnd->m_hWnd);
  }
  // Outside a paint event m_painter stays null, so PainterDC::Draw returns false and drawing
  // through this DC does nothing.
  Attach(std::make_unique<PainterDC>(m_painter.get()));
}

// DeleteDC destroys the PainterDC here, before the member m_painter it points to is destroyed.
CPaintDC::~CPaintDC() { DeleteDC(); }

CDC* CWnd::GetDC() {
  WindowLink* link = m_hWnd != nullptr ? WindowLink::From(m_hWnd) : nullptr;
  if (link == nullptr || !link->OffersRetainedPicture()) {
    return nullptr;
  }
  class CClientAreaDC : public CDC {
   public:
    explicit CClientAreaDC(QWidget* window) { Attach(std::make_unique<ClientAreaDC>(window)); }
  };
  // The window holds the DC until ReleaseDC. The returned pointer stays valid while other DCs are
  // added, because the vector holds unique_ptrs.
  m_heldDCs.push_back(std::make_unique<CClientAreaDC>(m_hWnd));
  return m_heldDCs.back().get();
}

int CWnd::ReleaseDC(CDC* pDC) {
  const auto it =
      std::find_if(m_heldDCs.begin(), m_heldDCs.end(),
                   [pDC](const std::unique_ptr<CDC>& held) { return held.get() == pDC; });
  if (it == m_heldDCs.end()) {
    return 0;
  }
  // Erasing destroys the CDC. A pointer that did not come from GetDC returns 0 and is left alone.
  m_heldDCs.erase(it);
  return 1;
}

int GdiLiveDeviceContexts() { return HDC__::s_live; }
