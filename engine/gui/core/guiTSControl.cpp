/*
 * Runs the frame of a 3D view: get a camera, set up GL for the rectangle being redrawn, save the
 * matrices, then let the derived control draw its world. onRender goes through renderView, which
 * leaves the saved matrices and viewport behind for project and unproject. Those two therefore
 * answer for the last view drawn, not for a camera set since. The frame counter and the lighting
 * query are shared by all views.
 */
#include "gui/core/guiTSControl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"

IMPLEMENT_CONOBJECT(GuiTSCtrl);

namespace
{
const F32 Pi = 3.1415927f;
S32 sFrameCount = 0;
bool (*sIsLighting)() = nullptr;

void setIdentity(F64 m[16])
{
   // Multiples of 5 are the diagonal of a 4 by 4 matrix: 0, 5, 10 and 15.
   for (S32 i = 0; i < 16; i++)
      m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}
} // namespace

GuiTSCtrl::GuiTSCtrl()
{
   // Gives project defined values to work with before the first draw.
   setIdentity(mSaveModelview);
   setIdentity(mSaveProjection);
   mSaveViewport[0] = 0;
   mSaveViewport[1] = 0;
   mSaveViewport[2] = 2;
   mSaveViewport[3] = 2;
}

void GuiTSCtrl::registerFields()
{
   Parent::registerFields();
   addField("applyFilterToChildren", TypeBool, Offset(mApplyFilterToChildren, GuiTSCtrl));
   addField("cameraZRot", TypeF32, Offset(mCameraZRot, GuiTSCtrl));
   addField("forceFOV", TypeF32, Offset(mForceFOV, GuiTSCtrl));
   Con::addVariable("$TSControl::frameCount", TypeS32, &sFrameCount);
}

void GuiTSCtrl::setLightingQuery(bool (*isLighting)()) { sIsLighting = isLighting; }

// The base has no camera, so until a derived class overrides this the view draws nothing.
bool GuiTSCtrl::queryCamera(CameraQuery*) { return false; }

void GuiTSCtrl::renderWorld(const RectI&) {}

void GuiTSCtrl::computeFrustum(const CameraQuery& camera, const Point2I& offset, const Point2I& extent,
                               const RectI& updateRect, F32 frustum[4])
{
   if (camera.ortho)
   {
      frustum[0] = -camera.leftRight;
      frustum[1] = camera.leftRight;
      frustum[2] = -camera.topBottom;
      frustum[3] = camera.topBottom;
      return;
   }
   // Zero extents come from script: they give an empty frustum rather than a division by 0.
   const F32 w = F32(getMax(extent.x, 1));
   const F32 h = F32(getMax(extent.y, 1));
   // The field of view is horizontal and the height follows from the aspect: 90 degrees with a
   // near plane of 0.1 on 800 by 600 gives 0.1 and 0.075.
   const F32 halfW = mTan(camera.fov / 2.0f) * camera.nearPlane;
   const F32 halfH = halfW * h / w;
   const F32 ux = F32(updateRect.point.x - offset.x);
   const F32 uy = F32(updateRect.point.y - offset.y);
   // Maps pixels to the near plane. For the right half of that view ux is 400, so left is 400 *
   // 0.00025 - 0.1 = 0 and right is 0.1. Vertically the sign turns, because pixels count down from
   // the top.
   frustum[0] = ux * (2.0f * halfW / w) - halfW;
   frustum[1] = (ux + F32(updateRect.extent.x)) * (2.0f * halfW / w) - halfW;
   frustum[3] = halfH - uy * (2.0f * halfH / h);
   frustum[2] = halfH - (uy + F32(updateRect.extent.y)) * (2.0f * halfH / h);
}

void GuiTSCtrl::onPreRender()
{
   Parent::onPreRender();
   if (showsWorld())
      setUpdate();
}

void GuiTSCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   renderView(offset, updateRect, mApplyFilterToChildren);
}

void GuiTSCtrl::renderView(Point2I offset, const RectI& updateRect, bool withChildren)
{
   if (sIsLighting && sIsLighting())
      return;
   // The query fills a copy, so a failed one cannot leave half-written values in the last camera.
   CameraQuery camera = mLastCameraQuery;
   if (queryCamera(&camera))
   {
      mLastCameraQuery = camera;
      mHasCamera = true;
   }
   // The zero camera before the first one has no frustum to draw through.
   if (!mHasCamera)
      return;
   // The forced field of view and the roll, both given in degrees, change only this copy;
   // getLastCamera still returns what the query gave.
   camera = mLastCameraQuery;
   if (mForceFOV != 0.0f)
      camera.fov = mForceFOV * Pi / 180.0f;
   if (mCameraZRot != 0.0f)
   {
      const MatrixF roll(Point3F(0.0f, 0.0f, mCameraZRot * Pi / 180.0f));
      camera.cameraMatrix.mul(roll);
   }
   F32 frustum[4];
   computeFrustum(camera, offset, mBounds.extent, updateRect, frustum);

   dglSetViewport(updateRect);
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   dglSetFrustum(frustum[0], frustum[1], frustum[2], frustum[3], camera.nearPlane, camera.farPlane, camera.ortho);
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   // The camera matrix goes from camera to world and GL needs the opposite.
   MatrixF view = camera.cameraMatrix;
   view.inverse();
   dglMultMatrix(view);

   glGetDoublev(GL_PROJECTION_MATRIX, mSaveProjection);
   glGetDoublev(GL_MODELVIEW_MATRIX, mSaveModelview);
   mSaveViewport[0] = updateRect.point.x;
   // The bottom edge with a negative height flips y, so projected points count down from the top
   // like canvas points. For a rectangle at 0 that is 600 high, the top projects to 600 - 600 = 0
   // and the bottom to 600.
   mSaveViewport[1] = updateRect.point.y + updateRect.extent.y;
   mSaveViewport[2] = updateRect.extent.x;
   mSaveViewport[3] = -updateRect.extent.y;

   SimObjectUse use(this);
   renderWorld(updateRect);
   // renderWorld may have taken the view out of the simulation, so registration is checked after
   // it.
   if (withChildren && isRegistered())
      renderChildren(offset, updateRect);
   sFrameCount++;
}

bool GuiTSCtrl::project(const Point3F& point, Point3F* dest) const
{
   GLdouble x, y, z;
   if (!gluProject(point.x, point.y, point.z, mSaveModelview, mSaveProjection, mSaveViewport, &x, &y, &z))
      return false;
   // Points outside the near and far planes are refused, and dest then keeps its old value.
   if (z < 0.0 || z > 1.0)
      return false;
   dest->set(F32(x), F32(y), F32(z));
   return true;
}

bool GuiTSCtrl::unproject(const Point3F& point, Point3F* dest) const
{
   GLdouble x, y, z;
   if (!gluUnProject(point.x, point.y, point.z, mSaveModelview, mSaveProjection, mSaveViewport, &x, &y, &z))
      return false;
   dest->set(F32(x), F32(y), F32(z));
   return true;
}
