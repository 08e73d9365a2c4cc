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
// frame: it renders through the same camera query and world render with the reflection flag
// set. The pass needs the water's reflection render target; until a target can be begun, it
// draws nothing.
//
// GuiNoMouseCtrl is a plain control that the mouse never hits, so that a frame placed over the
// 3D view lets clicks through to what lies beneath it.
#pragma once

#include "gui/core/guiTSControl.h"

class GameTSCtrl : public GuiTSCtrl
{
   typedef GuiTSCtrl Parent;

public:
   DECLARE_CONOBJECT(GameTSCtrl);

   void onRender(Point2I offset, const RectI& updateRect) override;
   bool queryCamera(CameraQuery* query) override;
   void renderWorld(const RectI& updateRect) override;

private:
   bool mReflectionPass = false; ///< true while the water reflection pass renders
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
