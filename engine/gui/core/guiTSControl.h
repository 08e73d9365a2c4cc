// GuiTSCtrl: the base of every control that shows the 3D world. Each frame it asks the
// concrete control for a camera (queryCamera), sets the GL viewport, projection and modelview
// for the part of the control being drawn, keeps the resulting matrices so that world points
// can be projected to canvas pixels and back (project / unproject), and calls renderWorld.
// A partial redraw uses the matching part of the full view's frustum, so it draws exactly the
// pixels a full redraw would draw there. A view whose camera query fails draws from its last
// camera; until a query has succeeded once there is no camera, and the view draws nothing.
#pragma once

#include "gui/core/guiControl.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"

class SimObject;

/// The camera a 3D view draws from.
struct CameraQuery
{
   SimObject* object = nullptr; ///< the camera object, may be none
   F32 nearPlane = 0.0f;
   F32 farPlane = 0.0f;
   F32 fov = 0.0f;          ///< horizontal, radians
   MatrixF cameraMatrix = MatrixF(true); ///< camera to world
   F32 leftRight = 0.0f;    ///< half-width of an orthographic view
   F32 topBottom = 0.0f;    ///< half-height of an orthographic view
   bool ortho = false;
};

class GuiTSCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiTSCtrl();
   DECLARE_CONOBJECT(GuiTSCtrl);
   static void registerFields();

   /// Fills the camera; false means no new camera, and the last one is used again.
   virtual bool queryCamera(CameraQuery* query);
   /// Draws the world into the prepared viewport.
   virtual void renderWorld(const RectI& updateRect);
   void onRender(Point2I offset, const RectI& updateRect) override;
   /// Whether the view shows a world, which moves on: then every frame has something new.
   virtual bool showsWorld() const { return true; }
   void onPreRender() override;

   /// The canvas point (x, y) and depth (z, 0..1) of a world point; false when off the depth
   /// range or when the projection fails.
   bool project(const Point3F& point, Point3F* dest) const;
   bool unproject(const Point3F& point, Point3F* dest) const;

   /// The frustum of the part updateRect of a control at offset with that extent, in the
   /// order left, right, bottom, top.
   static void computeFrustum(const CameraQuery& camera, const Point2I& offset, const Point2I& extent,
                              const RectI& updateRect, F32 frustum[4]);

   const CameraQuery& getLastCamera() const { return mLastCameraQuery; }

   /// While this returns true (a scene-lighting pass runs) no 3D view draws.
   static void setLightingQuery(bool (*isLighting)());

protected:
   /// The view's frame: camera, viewport, matrices and the world, then the children when
   /// withChildren is set.
   void renderView(Point2I offset, const RectI& updateRect, bool withChildren);

   F64 mSaveModelview[16];
   F64 mSaveProjection[16];
   S32 mSaveViewport[4];
   F32 mCameraZRot = 0.0f;
   F32 mForceFOV = 0.0f;
   bool mApplyFilterToChildren = true;
   CameraQuery mLastCameraQuery;
   bool mHasCamera = false; ///< a query has succeeded: mLastCameraQuery is a real camera
};
