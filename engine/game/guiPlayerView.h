// GuiPlayerView: a small 3D view for menus that shows one player model in a skin, holding a
// weapon at its hand. The model is drawn alone (no scene graph) from a camera that orbits the
// model's centre: dragging with the left button turns the view about the model, dragging with
// the right one moves the camera in and out (never nearer than the model's radius, never
// farther than 5 units, unless the model is larger than that).
//
// setModel loads a shape file, makes the model's materials its own and re-skins every
// material whose name holds "base." with the skin's name in its place; it then picks a weapon
// by the model file's base name ("heavy_..." models hold the mortar, "medium_..." the plasma
// gun, every other the disc launcher) and hangs it at the model's "mount0" node, placed so
// that the weapon's own "mountPoint" node sits there (a weapon without "mountPoint" hangs at
// its origin; a model without "mount0" holds no weapon).
#pragma once

#include "gui/core/guiTSControl.h"
#include "math/mMatrix.h"

class TSShapeInstance;

class GuiPlayerView : public GuiTSCtrl
{
   typedef GuiTSCtrl Parent;

public:
   /// The longest material name that is re-skinned, in bytes (without the terminator).
   static constexpr U32 MaxSkinnedNameLength = 199;

   GuiPlayerView();
   ~GuiPlayerView() override;
   DECLARE_CONOBJECT(GuiPlayerView);

   /// Loads the model with the skin and its weapon; a shape that does not load leaves the view
   /// empty, a weapon that does not load leaves the model without one.
   void setPlayerModel(const char* shapeName, const char* skinName);
   /// Keeps a sequence choice of 0..6; other values change nothing.
   void setPlayerSeq(S32 index);

   bool onWake() override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onRightMouseDown(const GuiEvent& event) override;
   void onRightMouseDragged(const GuiEvent& event) override;
   /// A released button ends the drag and frees the mouse for the rest of the screen.
   void onMouseUp(const GuiEvent& event) override;
   void onRightMouseUp(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   bool queryCamera(CameraQuery* query) override;
   void renderWorld(const RectI& updateRect) override;

   /// The weapon's file for a model file (by its base name).
   static const char* getWeaponFile(const char* shapeName);

   TSShapeInstance* getModel() const { return mModel; }
   TSShapeInstance* getWeapon() const { return mWeapon; }
   F32 getRotationX() const { return mCameraRotX; }
   F32 getRotationZ() const { return mCameraRotZ; }
   F32 getOrbitDistance() const { return mOrbitDist; }
   void setOrbitDistance(F32 distance) { mOrbitDist = distance; }
   S32 getSeq() const { return mSeq; }
   /// Where the weapon hangs in model space (valid with a weapon).
   MatrixF getWeaponTransform() const;

private:
   enum MouseMode
   {
      MouseNone = 0,
      MouseRotating = 1,
      MouseZooming = 2,
   };

   void deleteInstances();
   /// Re-textures the model's "base." materials for the skin.
   void applySkin(const char* skinName);
   void beginDrag(MouseMode mode, const GuiEvent& event);
   void endDrag();

   S32 mMouseState = MouseNone;
   Point2I mLastMousePoint;
   TSShapeInstance* mModel = nullptr;
   TSShapeInstance* mWeapon = nullptr;
   Point3F mCameraPos;
   MatrixF mCameraMatrix = MatrixF(true);
   F32 mCameraRotX = 0.0f;
   F32 mCameraRotZ = 0.0f;
   Point3F mOrbitPos;
   F32 mMinOrbitDist = 0.0f; // the model's radius
   F32 mOrbitDist = 0.0f;
   S32 mMountPoint = -1; // the weapon's "mountPoint" node
   S32 mMountNode = -1;  // the model's "mount0" node
   S32 mAnimationCount = 0;
   U32 mLastRenderTime = 0;
   S32 mSeq = 0;
};
