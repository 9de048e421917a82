// The recorder window: painting, the drag icon and the statics' colours.
#include "platform/ui/Gdi.h"
#include "recorder/MorvaneDlg.h"

// When minimised, the icon is painted by hand, centred in the client area. Otherwise the preview's
// canvas is put on the screen before the dialog paints, because the preview box never draws by
// itself.
void CMorvaneDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    // The icon centred in the client area.
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    // The +1 rounds the half up. For example, a client area 37 wide with a 32-wide icon gives
    // (37-32+1)/2 = 3.
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hAppIcon);
  } else {
    m_preview.Redraw();
    CDialog::OnPaint();
  }
}

HCURSOR CMorvaneDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hAppIcon); }

HBRUSH CMorvaneDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // Each static text gets red text on a transparent background. NULL_BRUSH leaves the background
  // unpainted, so the dialog shows through.
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(255, 0, 0));
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
  return hbr;
}
