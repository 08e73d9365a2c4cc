// GuiShapeNameHud: the names of the shapes the player can see, floating over them. It sits
// inside a 3D view (a GuiTSCtrl, which projects the names' places to the screen) and each
// frame looks at every ghost of the client's connection: a named shape other than the control
// object that lies inside the camera's view cone and visible distance, with nothing of the
// terrain, interiors or other shapes between it and the camera, gets its name drawn centred
// over it (raised by verticalOffset), fading out over the last part of the visible distance.
#pragma once

#include "core/color.h"
#include "gui/core/guiControl.h"
#include "math/mMatrix.h"

class DglTextBatch;
class GuiTSCtrl;
class ShapeBase;
class SimSet;

class GuiShapeNameHud : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiShapeNameHud();
   DECLARE_CONOBJECT(GuiShapeNameHud);
   static void registerFields();

   void onRender(Point2I offset, const RectI& updateRect) override;

   /// The camera the names are seen from, for one frame.
   struct View
   {
      Point3F position;
      Point3F forward;
      F32 cosHalfFov;
      F32 visibleDistance; // V
      F32 fadeStart;       // F
   };
   /// The opacity of a name at distance from the camera (1 up to the fade start, 0 at the
   /// visible distance).
   static F32 getOpacity(const View& view, F32 distance);

private:
   /// Draws every visible name among the set's members and the sets inside it.
   /// The names of the set's shapes in view go into the batch, drawn together.
   void renderNames(GuiTSCtrl* parent, SimSet* set, ShapeBase* control, const View& view, DglTextBatch& batch);
   void renderName(GuiTSCtrl* parent, ShapeBase* shape, const View& view, DglTextBatch& batch);

   ColorF mFillColor = ColorF(0.25f, 0.25f, 0.25f, 0.25f);
   ColorF mFrameColor = ColorF(0.0f, 1.0f, 0.0f, 1.0f);
   ColorF mTextColor = ColorF(0.0f, 1.0f, 0.0f, 1.0f);
   bool mShowFill = true;
   bool mShowFrame = true;
   F32 mVerticalOffset = 0.5f;
   F32 mDistanceFade = 0.1f;
};
