// The game's 3D view, the pass-through HUD frame, and the view's script method and function.
#include "game/gameTSCtrl.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/vector.h"
#include "dgl/dgl.h"
#include "game/game.h"
#include "game/gameCameraFov.h"
#include "game/gameConnection.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/waterBlock.h"

IMPLEMENT_CONOBJECT(GameTSCtrl);
IMPLEMENT_CONOBJECT(GuiNoMouseCtrl);

bool gSnapToggle = false;

namespace
{
/// Without a connection, or with the flash, white-out or black-out complete, the world is hidden.
bool isViewObscured()
{
   GameConnection* connection = GameConnection::getServerConnection();
   // The null test must stay first, as the others read the connection. One complete effect is
   // enough: a flash of 1.0 hides the world even with a white-out of 0.2.
   return !connection || connection->getWhiteOut() >= 1.0f || connection->getDamageFlash() >= 1.0f ||
          connection->getBlackOut() >= 1.0f;
}

bool clientSceneHasWater()
{
   if (!gClientSceneGraph)
      return false;
   Vector<SceneObject*> water;
   gClientSceneGraph->getWaterObjectList(water);
   return !water.empty();
}

/// The first object of the client scene's water list, when it is a water block.
WaterBlock* firstWaterBlock()
{
   // The scene graph is not tested here; queryCamera does so before it calls setUpReflection.
   Vector<SceneObject*> water;
   gClientSceneGraph->getWaterObjectList(water);
   return water.empty() ? nullptr : dynamic_cast<WaterBlock*>(water[0]);
}
} // namespace

void GameTSCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   // Read once, so the world and the children follow the same answer for the whole frame.
   const bool obscured = isViewObscured();
   SimObjectUse use(this);
   if (clientSceneHasWater())
   {
      // While set, queryCamera mirrors the camera and renderWorld clips and swaps the culling. It
      // must be false again before the normal pass.
      mReflectionPass = true;
      renderView(offset, updateRect, mApplyFilterToChildren && reflectionDrawsChildren());
      mReflectionPass = false;
   }
   if (!obscured)
      Parent::onRender(offset, updateRect);
   // Drawing may have unregistered the control; in that case neither tints nor children follow.
   if (!isRegistered())
      return;

   dglSetViewport(updateRect);
   // Works on a copy, so this extra query leaves mLastCameraQuery as it was.
   CameraQuery camera = mLastCameraQuery;
   if (GameProcessCameraQuery(&camera))
      GameDrawScreenTints(camera);
   // Drawn after the tints, HUD children stay untinted; with the filter on, the base view drew
   // them before the tints.
   if (!obscured && !mApplyFilterToChildren)
      renderChildren(offset, updateRect);
}

bool GameTSCtrl::showsWorld() const
{
   return GameConnection::getServerConnection() != nullptr;
}

bool GameTSCtrl::queryCamera(CameraQuery* query)
{
   // The zoom step comes before the query, so that the query can see its result.
   GameAdvanceCameraZoom();
   const bool result = GameProcessCameraQuery(query);
   if (mReflectionPass && gClientSceneGraph)
      setUpReflection(query);
   return result;
}

void GameTSCtrl::setUpReflection(CameraQuery* query)
{
   WaterBlock* water = firstWaterBlock();
   if (!water)
      return;
   Point3F up = water->getRenderTransform().getColumn(2);
   const F32 length = up.len();
   // A zero-length axis cannot be normalized, so world up replaces it.
   up = length > 0.0f ? up / length : Point3F(0.0f, 0.0f, 1.0f);
   const F32 surface = water->getSurfaceHeight();
   FluidReflection* fluid = water->getFluid();
   fluid->setReflectionSize(water->getReflectionSize());
   fluid->setRefraction(water->getRefract());
   // The plane passes through height surface on the z axis. For level water at 20 it is (0, 0, 1,
   // -20), which gives 0 for a point at z 20.
   fluid->setupReflection(&query->cameraMatrix, PlaneF(up.x, up.y, up.z, -(up.z * surface)));
   // Keeps half a unit below level water: at height 20 the distance is -19.5, so points from z
   // 19.5 up remain. renderWorld uses this plane, so the camera query has to come first.
   mClipPlane = PlaneF(up.x, up.y, up.z, 0.5f - surface);
}

void GameTSCtrl::renderWorld(const RectI& updateRect)
{
   if (mReflectionPass)
   {
      // Without a target begun there is nothing to draw into.
      if (!ShaderKitRenderState::beginReflectionRender())
         return;
      const GLdouble plane[4] = {mClipPlane.x, mClipPlane.y, mClipPlane.z, mClipPlane.d};
      // GL transforms the plane by the modelview matrix current at this call, so the mirrored view
      // must already be loaded.
      glClipPlane(GL_CLIP_PLANE0, plane);
      glEnable(GL_CLIP_PLANE0);
      glCullFace(GL_FRONT);
   }
   else
      glCullFace(GL_BACK);
   GameDrawWorld();
   if (mReflectionPass)
   {
      // Clip plane and culling are global GL state and would otherwise carry over into the normal
      // pass.
      glDisable(GL_CLIP_PLANE0);
      glCullFace(GL_BACK);
      ShaderKitRenderState::endReflectionRender();
   }
   dglSetClipRect(updateRect);
}

ConsoleMethod(GuiTSCtrl, project, const char*, 3, 3)
{
   // The zeros stand in for numbers missing from the text: "5 6" projects the point (5, 6, 0).
   Point3F point(0.0f, 0.0f, 0.0f);
   Platform::sscanf(argv[2], "%f %f %f", &point.x, &point.y, &point.z);
   const U32 size = 256;
   char* result = Con::getReturnBuffer(size);
   Point3F screen;
   if (object->project(point, &screen))
      Platform::sprintf(result, size, "%f %f %f", screen.x, screen.y, screen.z);
   else
      Platform::strcpy(result, "0 0 0");
   return result;
}

ConsoleFunction(snapToggle, void, 1, 1)
{
   gSnapToggle = !gSnapToggle;
}
