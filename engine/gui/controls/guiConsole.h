// GuiConsole: the console log on screen, one entry per row, coloured by level (normal in the
// profile's fontColor, warnings in fontColorHL, errors in fontColorNA). Each frame it grows to
// the log's entry count; while its parent scroll control shows the end of the log it follows
// new output, otherwise it stays where the user scrolled. The log is read only between the
// console's lockLog and unlockLog, and the lock is released on every path (no line is logged
// while it is held).
#pragma once

#include "gui/containers/guiArrayCtrl.h"

class GuiConsole : public GuiArrayCtrl
{
   typedef GuiArrayCtrl Parent;

public:
   GuiConsole();
   DECLARE_CONOBJECT(GuiConsole);

   void onPreRender() override;
   void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;

   /// Pixel width the entries first .. last - 1 need (6 more than the widest text); 0 for an
   /// empty or invalid range.
   S32 getMaxWidth(S32 first, S32 last);
};
