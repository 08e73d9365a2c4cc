// The game's 3D view, the pass-through HUD frame, and the view's script method and function.
#include "game/gameTSCtrl.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/vector.h"
#include "dgl/dgl.h"
#include "game/game.h"
#include "game/gameCameraFov.h"
#include "game/gameConnection.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"

IMPLEMENT_CONOBJECT(GameTSCtrl);
IMPLEMENT_CONOBJECT(GuiNoMouseCtrl);

bool gSnapToggle = false;

namespace
{
/// Without a connection, or with the flash, white-out or black-out complete, the world is hidden.
bool isViewObscured()
{
   GameConnection* connection = GameConnection::getServerConnection();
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
} // namespace

void GameTSCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const bool obscured = isViewObscured();
   SimObjectUse use(this);
   if (clientSceneHasWater())
   {
      mReflectionPass = true;
      Parent::onRender(offset, updateRect);
      mReflectionPass = false;
   }
   if (!obscured)
      Parent::onRender(offset, updateRect);
   if (!isRegistered())
      return;

   dglSetViewport(updateRect);
   CameraQuery camera = mLastCameraQuery;
   if (GameProcessCameraQuery(&camera))
      GameDrawScreenTints(camera);
   // Drawn after the tints, HUD children stay untinted; with the filter on, the base view drew
   // them before the tints.
   if (!obscured && !mApplyFilterToChildren)
      renderChildren(offset, updateRect);
}

bool GameTSCtrl::queryCamera(CameraQuery* query)
{
   GameAdvanceCameraZoom();
   return GameProcessCameraQuery(query);
}

void GameTSCtrl::renderWorld(const RectI& updateRect)
{
   // The reflection pass renders only into the water's reflection target; without one begun
   // there is nothing to draw into, and the normal pass is unaffected.
   if (mReflectionPass)
      return;
   glCullFace(GL_BACK);
   GameDrawWorld();
   dglSetClipRect(updateRect);
}

ConsoleMethod(GuiTSCtrl, project, const char*, 3, 3)
{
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
