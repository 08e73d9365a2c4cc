// GuiColorPickerCtrl: a colour field (a swatch, hue or brightness ranges, a saturation box, an
// alpha ramp, or nothing at all for the dropper) with a cross-hair selector. The picked colour
// is never computed from the selector's position: after each move the control reads back the
// pixel it has just drawn under the selector from the frame being drawn, so what the player
// picks is what the player saw (the dropper picks whatever lies under it).
#pragma once

#include "core/color.h"
#include "gui/core/guiControl.h"

class GuiColorPickerCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum PickMode
   {
      Pallet = 0,           ///< the base colour, no selector
      HorizColor,           ///< hue range left to right
      VertColor,            ///< hue range top to bottom
      HorizBrightnessColor, ///< brightness range left to right, darkened toward the bottom
      VertBrightnessColor,  ///< brightness range top to bottom, darkened toward the right
      BlendColor,           ///< white, base colour and black corners
      HorizAlpha,           ///< black to white, left to right
      VertAlpha,            ///< black to white, top to bottom
      Dropper,              ///< draws nothing; picks what lies under it
   };

   GuiColorPickerCtrl();
   DECLARE_CONOBJECT(GuiColorPickerCtrl);
   static void registerFields();

   /// Clamps the control-local point into the field and asks for the colour to be read again.
   void setSelectorPos(const Point2I& point);
   const Point2I& getSelectorPos() const { return mSelectorPos; }
   void updateColor() { mPositionChanged = true; }
   const ColorF& getPickColor() const { return mPickColor; }

   const char* getScriptValue() override;
   void setScriptValue(const char* value) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;

private:
   void drawField(const RectI& bounds);
   void drawSelector(const RectI& bounds);
   /// Reads the pixel under the selector into the pick colour; true when it was read.
   bool readPickColor(const Point2I& offset);
   void evaluateAltCommand();

   ColorF mBaseColor;
   ColorF mPickColor;
   S32 mSelectorGap = 1;
   S32 mDisplayMode = Pallet;
   bool mActionOnMove = false;
   Point2I mSelectorPos;
   bool mPositionChanged = false;
   bool mMouseOver = false;
   bool mMouseDown = false;
};
