// zphGuiTextHud: a HUD control laid over a 3D view that draws text labels at world positions:
// the names of the shapes the client sees (when labelAllShapes is set) and the texts effects
// place in the world for the current frame (damage numbers, spell words). Labels fade with
// distance and are hidden when terrain, an interior or a shape lies between the camera and
// them.
//
// Effect texts go into one list shared by every text HUD. addText copies the text, so an effect
// that ends before the render leaves nothing dangling; the first text HUD that renders in a
// frame draws and empties the list, and the kit's frame hook empties it as well, so it never
// grows while no text HUD is on screen.
#pragma once

#include "core/color.h"
#include "gui/core/guiControl.h"
#include "math/mPoint.h"

class SceneObject;

class zphGuiTextHud : public GuiControl
{
   typedef GuiControl Parent;

public:
   zphGuiTextHud();
   DECLARE_CONOBJECT(zphGuiTextHud);
   static void registerFields();

   void onRender(Point2I offset, const RectI& updateRect) override;

   /// Appends a copy of the text to the shared list for this frame; the object (may be null)
   /// never hides its own label. Returns the list's new length; null or empty text adds
   /// nothing and returns 0.
   static U32 addText(const Point3F& position, const char* text, const ColorF& color,
                      SceneObject* object = nullptr);
   /// Empties the shared list (its storage is kept for the next frame).
   static void clearTexts();
   static U32 getTextCount();
   /// The copy of the text at that index of the shared list; null past its end.
   static const char* getText(U32 index);
   /// The position, colour and object (null for none or a deleted one) of the text at that
   /// index of the shared list; false past its end.
   static bool getTextPlacement(U32 index, Point3F* position, ColorF* color, SceneObject** object);

   /// Whether a unit direction with this dot product against the camera's forward axis is
   /// shown: the half field of view in radians is compared with the dot product directly.
   static bool inView(F32 dot, F32 halfFov) { return dot >= halfFov; }
   /// A shape name's opacity at a distance: 1 nearer than the fade distance, then falling
   /// linearly to 0 at the visible distance.
   static F32 shapeNameOpacity(F32 distance, F32 fadeDistance, F32 visibleDistance);
   /// An effect text's opacity: 1 nearer than the fade distance, then 0 within 25 more units.
   static F32 effectTextOpacity(F32 distance, F32 fadeDistance);

private:
   void drawLabel(const Point3F& screen, const char* text, F32 opacity, const ColorF& color);

   ColorF mFillColor;
   ColorF mFrameColor;
   ColorF mTextColor;
   bool mShowFill = false;
   bool mShowFrame = true;
   F32 mVerticalOffset = 0.5f;
   F32 mDistanceFade = 0.1f;
   bool mLabelAllShapes = false;
   bool mEnableControlObjectOcclusion = false;
};
