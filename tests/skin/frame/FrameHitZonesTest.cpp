// The skinned frame's hit codes at the boundaries of every zone: the last pixel of each sizing
// corner and the first of the edge beside it, the width of the sizing band, the caption against
// the top edge, the client corner, and a mask rectangle that keeps a border from sizing.
#include "tests/skin/frame/SkinFrameTestSupport.h"

namespace {

LRESULT HitAt(TskSkinnedForm* Frame, int X, int Y)
{
  RECT w{};
  GetWindowRect(Frame->OwnerForm()->GetHandle(), &w);
  return SendMessage(Frame->OwnerForm()->GetHandle(), WM_NCHITTEST, 0,
                     MAKELPARAM(static_cast<WORD>(w.left + X), static_cast<WORD>(w.top + Y)));
}

// The plain frame skin (client 5,20,95,55 of 100 x 60, sizing band of 3, corner zones up to
// 5,5 / 95,5 / 5,55 / 95,55) with a caption object over 4,3,96,19.
const char* CaptionExtra = "captionrect=4,3,96,19\n[SKINOBJECTS]\ncount=1\n0=caption:caption\n"
                           "[caption]\nskinrect=4,3,96,19\ntextrect=2,1,80,15\nfontheight=12\n";

struct THitCase {
  const char* Name;
  int X, Y;
  LRESULT Hit;
};

} // namespace

TEST_F(TSkinFrameTest, HitCodesAtEveryZoneBoundary)
{
  // At 200 x 100 the right and bottom parts move by 100 and 40: client 5,20,195,95; corner
  // zones up to x 5 / from x 195, up to y 5 / from y 95; the band is x < 3, x > 196, y < 3, y > 96.
  TskSkinnedForm* frame = FramedForm(PlainFrameSkin(clNavy, clSilver, nullptr, CaptionExtra), 200, 100);
  frame->OwnerForm()->Show();
  Pump();
  const THitCase cases[] = {
      {"top_left_corner_last_column", 5, 2, HTTOPLEFT},
      {"top_edge_after_top_left_corner", 6, 2, HTTOP},
      {"top_left_corner_last_row", 2, 5, HTTOPLEFT},
      {"left_edge_below_top_left_corner", 2, 6, HTLEFT},
      {"top_right_corner_first_column", 195, 2, HTTOPRIGHT},
      {"top_edge_before_top_right_corner", 194, 2, HTTOP},
      {"top_right_corner_last_row", 197, 5, HTTOPRIGHT},
      {"right_edge_below_top_right_corner", 197, 6, HTRIGHT},
      {"bottom_left_corner_last_column", 5, 97, HTBOTTOMLEFT},
      {"bottom_edge_after_bottom_left_corner", 6, 97, HTBOTTOM},
      {"bottom_left_corner_first_row", 2, 95, HTBOTTOMLEFT},
      {"left_edge_above_bottom_left_corner", 2, 94, HTLEFT},
      {"bottom_right_corner_first_column", 195, 97, HTBOTTOMRIGHT},
      {"bottom_edge_before_bottom_right_corner", 194, 97, HTBOTTOM},
      {"bottom_right_corner_first_row", 197, 95, HTBOTTOMRIGHT},
      {"right_edge_above_bottom_right_corner", 197, 94, HTRIGHT},
      {"left_band_inner_pixel", 2, 50, HTLEFT},
      {"left_border_past_the_band", 3, 50, HTOBJECT},
      {"right_band_inner_pixel", 197, 50, HTRIGHT},
      {"right_border_past_the_band", 196, 50, HTOBJECT},
      {"bottom_band_inner_pixel", 100, 97, HTBOTTOM},
      {"bottom_border_past_the_band", 100, 96, HTOBJECT},
      {"top_band_over_the_caption", 50, 2, HTTOP},
      {"caption_below_the_band", 50, 3, HTCAPTION},
      {"caption_middle", 50, 10, HTCAPTION},
      {"client_top_left_pixel", 5, 20, HTCLIENT},
      {"border_left_of_the_client", 4, 20, HTOBJECT},
      {"client_bottom_right_pixel", 194, 94, HTCLIENT},
  };
  for (const THitCase& c : cases)
    EXPECT_EQ(c.Hit, HitAt(frame, c.X, c.Y)) << c.Name;
}

TEST_F(TSkinFrameTest, TheMaskRectangleKeepsItsBordersFromSizing)
{
  // A black mask (all of the picture is window) whose rectangle takes in the left border: the
  // left border no longer sizes, the right one still does.
  auto mask = SolidPicture(100, 60, clBlack);
  TskSkinnedForm* frame = FramedForm(PlainFrameSkin(clNavy, clSilver, mask.get(), "maskrectarea=0,20,95,55\n"), 200, 100);
  frame->OwnerForm()->Show();
  Pump();
  const THitCase cases[] = {
      {"left_border_inside_the_mask_rectangle", 1, 50, HTOBJECT},
      {"right_border_outside_the_mask_rectangle", 198, 50, HTRIGHT},
      {"top_left_corner_above_the_mask_rectangle", 1, 1, HTTOPLEFT},
  };
  for (const THitCase& c : cases)
    EXPECT_EQ(c.Hit, HitAt(frame, c.X, c.Y)) << c.Name;
}
