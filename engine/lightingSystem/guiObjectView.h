// GuiObjectView: a 3D view control that shows shapes outside the world, for character and item
// previews. A main shape and up to 32 more mounted on its nodes (or on each other's), each
// with an optional skin, a detail level and an animation of its own, lit by one directional
// light of the control's fields ("lightDirection", "lightColor", "ambientColor") through a
// light manager of its own. The left mouse button orbits the camera around the main shape,
// the right one zooms (the mouse is locked meanwhile); the orbit distance stays between the
// main shape's radius and 50.
//
// Script: setObject, mountObject, unMountObject, setEmpty, loadDSQ, setSequence,
// setEmapTexture, setMouse. Object names are kept to 31 characters; a mounted shape hangs by
// its "mountPoint" node.
#pragma once

#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "gui/core/guiTSControl.h"
#include "lightingSystem/lightManager.h"

class TSShape;
class TSShapeInstance;
class TSThread;

class GuiObjectView : public GuiTSCtrl
{
   typedef GuiTSCtrl Parent;

public:
   static constexpr U32 MaxObjects = 33;
   static constexpr U32 NameLength = 31;

   GuiObjectView();
   ~GuiObjectView() override;
   DECLARE_CONOBJECT(GuiObjectView);
   static void registerFields();

   bool onWake() override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onRightMouseDown(const GuiEvent& event) override;
   void onRightMouseUp(const GuiEvent& event) override;
   void onRightMouseDragged(const GuiEvent& event) override;
   bool queryCamera(CameraQuery* query) override;
   void renderWorld(const RectI& updateRect) override;

   /// The view emptied and the shape loaded as the main object.
   void setObject(const char* name, const char* shapeFile, const char* skin, S32 detail);
   /// A shape hung on a node of the named parent (an empty node name: setObject).
   void mountObject(const char* name, const char* shapeFile, const char* skin, const char* parentName,
                    const char* nodeName, S32 detail);
   /// The named object, or with an empty name the one on that node of the main shape.
   void unMountObject(const char* name, const char* nodeName);
   void setEmpty();
   void loadDSQ(const char* objectName, const char* sequenceFile);
   void setSequence(const char* objectName, const char* sequenceName, F32 timeScale);
   void setEmapTexture(const char* textureName);
   void setMouse(bool zoom, bool orbit)
   {
      mZoomAllowed = zoom;
      mOrbitAllowed = orbit;
   }

   /// For tests: the slot's instance (null when empty), the orbit.
   TSShapeInstance* getInstance(U32 slot) const { return mSlots[slot].instance; }
   const char* getSlotName(U32 slot) const { return mSlots[slot].name; }
   F32 getOrbitDistance() const { return mOrbitDistance; }
   F32 getMinOrbitDistance() const { return mMinOrbitDistance; }

private:
   struct Slot
   {
      TSShapeInstance* instance = nullptr;
      ResourceHandle<TSShape> shape;
      char name[NameLength + 1] = {0};
      S32 mountNode = -1;  ///< the child's "mountPoint" node
      S32 parentNode = -1; ///< the parent's node it hangs on (-1: the main shape)
      S32 parentSlot = -1;
      S32 detail = 0;
      bool animating = false;
      TSThread* thread = nullptr;
      F32 timeScale = 1.0f;
      U32 lastTick = 0;
   };

   enum MouseState
   {
      Idle,
      Orbiting,
      Zooming,
   };

   void loadObject(const char* name, const char* shapeFile, const char* skin, S32 parentSlot, S32 parentNode,
                   S32 detail);
   void unloadSlot(U32 slot);
   S32 findSlot(const char* name) const;
   void resetCamera();
   void startDrag(MouseState state, const GuiEvent& event);
   void endDrag();
   /// The transform that places a mounted slot's shape on its parent's node.
   MatrixF mountTransform(const Slot& slot) const;

   MouseState mMouseState = Idle;
   bool mZoomAllowed = true;
   bool mOrbitAllowed = true;
   Point2I mLastMouse = Point2I(0, 0);

   Point3F mCameraPos = Point3F(0, 0, 0);
   MatrixF mCameraMatrix = MatrixF(true);
   F32 mPitch = 0.0f;
   F32 mYaw = 0.0f;
   Point3F mOrbitCentre = Point3F(0, 0, 0);
   F32 mMinOrbitDistance = 0.0f;
   F32 mOrbitDistance = 0.0f;

   Point3F mLightDirection = Point3F(-0.57735f, -0.57735f, -0.57735f);
   ColorF mLightColor = ColorF(0.6f, 0.58f, 0.5f, 1.0f);
   ColorF mAmbientColor = ColorF(0.3f, 0.3f, 0.3f, 1.0f);
   LightManager mLightManager;

   TextureHandle mEmap;
   F32 mEmapAmount = 1.0f;

   Slot mSlots[MaxObjects];
   TSShapeInstance* mMainInstance = nullptr;
   S32 mMainDetail = 0;
};
