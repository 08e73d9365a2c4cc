// The game's 3D view and the frame that HUD controls sit in over it.
//
// GameTSCtrl shows the world as the player sees it: its camera is the camera of the client's
// control object (GameProcessCameraQuery, after one field-of-view zoom step), its world is the
// client scene graph (GameDrawWorld), and over the world it paints the full-screen tints of
// damage flash, white-out and black-out (GameDrawScreenTints). A view whose connection is
// missing or whose flash, white-out or black-out is complete (at least 1) is obscured: it
// draws no world and no children, only the tints. Its children (HUD controls) are drawn over
// the tints unless "applyFilterToChildren" is on, in which case they are drawn with the world
// and tinted with it.
//
// When the client scene graph holds water, a reflection pass runs before the normal one each
// frame: the first water block's reflection holder makes its texture the target and mirrors
// the camera about the water's surface, and the world is drawn into it clipped below the
// surface (user clip plane 0, set under the mirrored view) with front faces culled, since the
// mirrored view reverses the winding. Without a target (a reflection size below 2, or no frame
// buffer objects) the pass draws nothing; the normal pass is unaffected either way.
//
// GuiNoMouseCtrl is a plain control that the mouse never hits, so that a frame placed over the
// 3D view lets clicks through to what lies beneath it.
#pragma once

#include "gui/core/guiTSControl.h"
#include "math/mPlane.h"

class GameTSCtrl : public GuiTSCtrl
{
   typedef GuiTSCtrl Parent;

public:
   DECLARE_CONOBJECT(GameTSCtrl);

   void onRender(Point2I offset, const RectI& updateRect) override;
   bool queryCamera(CameraQuery* query) override;
   /// The game's world is shown only through a connection to a server.
   bool showsWorld() const override;
   void renderWorld(const RectI& updateRect) override;

protected:
   /// Whether the reflection pass draws the children too (with the mirrored camera).
   virtual bool reflectionDrawsChildren() const { return true; }

private:
   /// In the reflection pass: the first water block's holder gets its settings and the plane
   /// of its surface, and mirrors the query's camera.
   void setUpReflection(CameraQuery* query);

   bool mReflectionPass = false; ///< true while the water reflection pass renders
   PlaneF mClipPlane = PlaneF(0.0f, 0.0f, 1.0f, 0.0f); ///< what the reflection pass keeps
};

class GuiNoMouseCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiNoMouseCtrl);

   bool pointInControl(const Point2I&) override { return false; }
};

/// The flag that script flips with snapToggle; false at start.
extern bool gSnapToggle;
