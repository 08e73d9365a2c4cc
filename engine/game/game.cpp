// The game's camera, world and screen tints for the 3D views.
#include "game/game.h"
#include "core/frameAllocator.h"
#include "dgl/dgl.h"
#include "game/gameConnection.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/sky.h"

namespace
{
/// The time step the camera's move between eye and chase view advances by per query, in s.
const F32 CameraQueryStepSeconds = 0.032f;
const F32 CameraNearPlane = 0.1f;
/// The far plane without a sky.
const F32 DefaultFarPlane = 1000.0f;
/// The damage flash never hides the world completely.
const F32 MaxDamageFlashAlpha = 0.76f;

/// One quad over the whole viewport in the colour, blended by alpha.
void drawTint(F32 red, F32 green, F32 blue, F32 alpha)
{
   glColor4f(red, green, blue, alpha);
   glBegin(GL_TRIANGLE_FAN);
   glVertex2f(-1.0f, -1.0f);
   glVertex2f(-1.0f, 1.0f);
   glVertex2f(1.0f, 1.0f);
   glVertex2f(1.0f, -1.0f);
   glEnd();
}
} // namespace

bool GameProcessCameraQuery(CameraQuery* query)
{
   GameConnection* connection = GameConnection::getServerConnection();
   if (!connection)
      return false;
   if (!connection->getControlCameraTransform(CameraQueryStepSeconds, &query->cameraMatrix))
      return false;
   query->object = connection->getControlObject();
   query->nearPlane = CameraNearPlane;
   const Sky* sky = gClientSceneGraph ? gClientSceneGraph->getCurrentSky() : nullptr;
   query->farPlane = sky ? sky->getVisibleDistance() : DefaultFarPlane;
   F32 fovDegrees = 0.0f;
   if (!connection->getControlCameraFov(&fovDegrees))
      return false;
   query->fov = mDegToRad(fovDegrees);
   query->ortho = false;
   return true;
}

void GameDrawWorld()
{
   FrameAllocator::setWaterMark(0);
   glEnable(GL_DEPTH_TEST);
   glDepthFunc(GL_LEQUAL);
   glClear(GL_DEPTH_BUFFER_BIT);
   glDisable(GL_CULL_FACE);
   glMatrixMode(GL_MODELVIEW);
   dglSetCanonicalState();
   if (gClientSceneGraph)
      gClientSceneGraph->renderScene(0xFFFFFFFF);
   glDisable(GL_DEPTH_TEST);
   FrameAllocator::setWaterMark(0);
}

void GameDrawScreenTints(const CameraQuery& query)
{
   GameConnection* connection = GameConnection::getServerConnection();
   if (!connection || !dynamic_cast<ShapeBase*>(query.object))
      return;
   const F32 damageFlash = connection->getDamageFlash();
   const F32 whiteOut = connection->getWhiteOut();
   const F32 blackOut = connection->getBlackOut();
   if (damageFlash <= 0.0f && whiteOut <= 0.0f && blackOut <= 0.0f)
      return;

   // Identity matrices put the quad's corners on the viewport's corners.
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glLoadIdentity();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   glLoadIdentity();
   glDisable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDepthMask(GL_FALSE);

   if (damageFlash > 0.0f)
      drawTint(1.0f, 0.0f, 0.0f, getMin(damageFlash, MaxDamageFlashAlpha));
   if (whiteOut > 0.0f)
      drawTint(1.0f, 1.0f, 0.92f, getMin(whiteOut, 1.0f));
   if (blackOut > 0.0f)
      drawTint(0.0f, 0.0f, 0.0f, getMin(blackOut, 1.0f));

   glDepthMask(GL_TRUE);
   glDisable(GL_BLEND);
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
}
