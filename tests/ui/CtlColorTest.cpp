// Static controls ask their dialog for colours before painting.
#include <gtest/gtest.h>
#include <QImage>

#include "TestDialogs.h"
#include "UiTestSupport.h"

using namespace uitest;

namespace {

// Records every colour request. While red is set, it answers static controls with red text, a
// transparent background and the stock null brush; every other request gets the base class's
// brush.
class RedTextDialog : public TestDialog {
 public:
  bool red = true;
  std::vector<UINT> kinds;
  std::vector<CWnd*> controls;

 protected:
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // The base handler runs first, so the red settings below override whatever it set on pDC.
    HBRUSH hbr = TestDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    kinds.push_back(nCtlColor);
    controls.push_back(pWnd);
    if (red && nCtlColor == CTLCOLOR_STATIC) {
      pDC->SetBkMode(TRANSPARENT);
      pDC->SetTextColor(RGB(255, 0, 0));
      return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    return hbr;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RedTextDialog, TestDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

int RedPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Only strongly red pixels count; anti-aliased text edges may miss the thresholds, so
      // callers only test for more than zero.
      count += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
    }
  }
  return count;
}

}  // namespace

TEST(CtlColorTest, StaticTextTakesTheColourTheDialogGives) {
  for (const bool red : {true, false}) {
    RedTextDialog dlg;
    dlg.red = red;
    RunModal(dlg, [&] {
      CWnd* text = dlg.GetDlgItem(kTextId);
      const QImage shown = text->GetSafeHwnd()->grab().toImage();
      // With red off, no strongly red pixel may show, proving the colour came from the handler.
      EXPECT_EQ(RedPixels(shown) > 0, red);
      ASSERT_FALSE(dlg.kinds.empty());
      EXPECT_EQ(dlg.kinds.back(), CTLCOLOR_STATIC);
      EXPECT_EQ(dlg.controls.back(), text);
      dlg.EndDialog(IDCANCEL);
    });
  }
}
