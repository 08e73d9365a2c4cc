// The frames controls draw around themselves: line-drawn bevels and borders in a profile's
// colours, and frames cut from the profile's bitmap array. Rectangles are in canvas
// coordinates; a line includes both end points. A bitmap layout needs its pieces to be in the
// array: with fewer rectangles than it reads, it draws nothing.
#pragma once

#include "core/color.h"
#include "math/mRect.h"

class GuiControlProfile;

void renderRaisedBox(const RectI& bounds, GuiControlProfile* profile);
void renderFilledBorder(const RectI& bounds, const ColorI& borderColor, const ColorI& fillColor);
void renderFilledBorder(const RectI& bounds, GuiControlProfile* profile);
/// The nine-piece frame of state n (1 or more): pieces 9 * (n - 1) to 9 * n - 1.
void renderBitmapFrame(const RectI& bounds, S32 state, GuiControlProfile* profile);
void renderBitmapFrameAt(const RectI& bounds, S32 baseIndex, GuiControlProfile* profile);
/// The three-piece bar of state n: pieces 3 * (n - 1) to 3 * n - 1.
void renderBitmapBar(const RectI& bounds, S32 state, GuiControlProfile* profile);
/// The profile's border style: 0 none, 1 to 5 line styles, -1 to -3 bitmap frames.
void renderBorder(const RectI& bounds, GuiControlProfile* profile);
