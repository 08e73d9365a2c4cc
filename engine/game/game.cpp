// The game hooks: the camera, world and screen tints of the 3D views, the debug cube, the game's
// preferences, and the script functions about the client's world and the build.
#include "game/game.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/frameAllocator.h"
#include "dgl/dgl.h"
#include "game/camera.h"
#include "game/fx/submergeOverlay.h"
#include "game/collisionTest.h"
#include "game/gameCameraFov.h"
#include "game/gameConnection.h"
#include "game/item.h"
#include "game/player.h"
#include "game/net/serverQuery.h"
#include "game/shapeBase.h"
#include "game/trigger.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "lightingSystem/sceneLighting.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "terrain/sky.h"
#include "terrain/terrData.h"
#include "terrain/waterBlock.h"

namespace
{
/// The time step the camera's move between eye and chase view advances by per query, in s.
const F32 CameraQueryStepSeconds = 0.032f;
const F32 CameraNearPlane = 0.1f;
/// The far plane without a sky.
const F32 DefaultFarPlane = 1000.0f;
/// The damage flash never hides the world completely.
const F32 MaxDamageFlashAlpha = 0.76f;
/// A cleaned player name holds at most this many characters.
const U32 MaxPlayerNameLength = 16;

/// The game's own preferences and variables, as script sees them.
struct Preferences
{
   F32 movementSpeed = 1.0f;
   F32 gammaCorrection = 0.5f; // read by the display device
   S32 editorMovementCollisionMask = 0;
   bool playerCentricListener = false;
};
Preferences sPreferences;

/// The server objects of the last containerFindFirst, by id, and the next to hand out.
Vector<SimObjectId> sFound;
U32 sFoundCursor = 0;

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

/// The tint of the liquid the camera is in this frame; the flag is lowered after.
void drawLiquidTint()
{
   if (WaterBlock::isCameraSubmerged())
   {
      const S32 liquid = WaterBlock::getCameraLiquidType();
      if (WaterBlock::isWaterType(liquid))
         drawTint(0.2f, 0.6f, 0.6f, 0.3f);
      else if (WaterBlock::isLavaType(liquid))
         SubmergeOverlay::render();
   }
   WaterBlock::clearCameraSubmerged();
}

/// The control object of the connection to the server when it is a ghost; else null.
ShapeBase* controlGhost()
{
   GameConnection* connection = GameConnection::getServerConnection();
   ShapeBase* control = connection ? connection->getControlObject() : nullptr;
   return control && control->isGhost() ? control : nullptr;
}

void collectFound(SceneObject* object, void*)
{
   sFound.push_back(object->getId());
}

/// The id of the next found object that still exists, "" past the end; deleted objects are
/// passed over.
const char* nextFound()
{
   while (sFoundCursor < sFound.size())
   {
      const SimObjectId id = sFound[sFoundCursor++];
      if (Sim::findObject(id))
      {
         char* result = Con::getReturnBuffer(16);
         Platform::sprintf(result, 16, "%d", S32(id));
         return result;
      }
   }
   return "";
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
   gCollisionTest.render();
   FrameAllocator::setWaterMark(0);
}

void GameDrawScreenTints(const CameraQuery& query)
{
   GameConnection* connection = GameConnection::getServerConnection();
   ShapeBase* object = dynamic_cast<ShapeBase*>(query.object);
   if (!connection || !object)
      return;
   const F32 damageFlash = connection->getDamageFlash();
   const F32 whiteOut = connection->getWhiteOut();
   const F32 blackOut = connection->getBlackOut();
   const F32 invincible = object->getInvincibleEffect();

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
   if (invincible > 0.0f)
      drawTint(0.0f, 0.0f, 1.0f, getMin(invincible, 1.0f));
   drawLiquidTint();

   glDepthMask(GL_TRUE);
   glDisable(GL_BLEND);
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
}

void GameDrawDebugCube(F32 halfSize, F32 x, F32 y, F32 z)
{
   // Corner k takes +h on x for bit 2, on y for bit 1, on z for bit 0.
   static const U8 faces[6][4] = {{0, 2, 6, 4}, {0, 2, 3, 1}, {0, 1, 5, 4}, {3, 2, 6, 7}, {7, 6, 4, 5}, {3, 7, 5, 1}};
   static const F32 colors[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                    {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
   glDisable(GL_CULL_FACE);
   for (const auto& face : faces)
   {
      glBegin(GL_LINE_LOOP);
      for (const U8 k : face)
      {
         glColor3f(colors[k][0], colors[k][1], colors[k][2]);
         glVertex3f(x + ((k & 4) ? halfSize : -halfSize), y + ((k & 2) ? halfSize : -halfSize),
                    z + ((k & 1) ? halfSize : -halfSize));
      }
      glEnd();
   }
}

bool GameBindPreferences()
{
   Preferences& p = sPreferences;
   GLCapabilities& gl = gGLCaps;
   Con::addVariable("movementSpeed", TypeF32, &p.movementSpeed);
   ShapeBase::bindVariables();
   Trigger::bindVariables();
   Camera::bindVariables();
   Item::bindVariables();
   Player::bindVariables();
   Con::addVariable("$pref::OpenGL::disableEXTPalettedTexture", TypeBool, &gl.disableEXTPalettedTexture);
   Con::addVariable("$pref::OpenGL::disableEXTCompiledVertexArray", TypeBool, &gl.disableEXTCompiledVertexArray);
   Con::addVariable("$pref::OpenGL::disableARBMultitexture", TypeBool, &gl.disableARBMultitexture);
   Con::addVariable("$pref::OpenGL::disableEXTTexEnvCombine", TypeBool, &gl.disableEXTTexEnvCombine);
   Con::addVariable("$pref::OpenGL::disableARBTextureCompression", TypeBool, &gl.disableARBTextureCompression);
   Con::addVariable("$pref::OpenGL::noEnvColor", TypeBool, &gl.noEnvColor);
   Con::addVariable("$pref::OpenGL::gammaCorrection", TypeF32, &p.gammaCorrection);
   Con::addVariable("$pref::OpenGL::noDrawArraysAlpha", TypeBool, &gl.noDrawArraysAlpha);
   Con::addVariable("$EditorMovementCollisionMask", TypeS32, &p.editorMovementCollisionMask);
   Con::addVariable("$pref::OpenGL::disableEXTFogCoord", TypeBool, &gl.disableEXTFogCoord);
   Con::addVariable("$pref::TS::autoDetail", TypeF32, &gAutoDetail);
   Con::addVariable("$pref::visibleDistanceMod", TypeF32, &gVisibleDistanceMod);
   GameBindCameraFov();
   Con::addVariable("$pref::Audio::usePlayerCentricListener", TypeBool, &p.playerCentricListener);
   CollisionTest::bindVariables();
   return true;
}

bool GameUsesPlayerCentricListener()
{
   return sPreferences.playerCentricListener;
}

void GameFormatSpeed(F32 speed, char* buffer, U32 size)
{
   const F32 whole = mFloor(speed);
   const F32 tenth = mFloor((speed - whole) * 10.0f);
   Platform::sprintf(buffer, size, "%g.%g", whole, tenth);
}

void GameCleanPlayerName(const char* text, char* buffer, U32 size)
{
   buffer[0] = 0;
   while (*text == ' ' || *text == '_')
      text++;
   char name[MaxPlayerNameLength + 1];
   U32 length = 0;
   for (; *text && length < MaxPlayerNameLength; text++)
   {
      const U8 c = U8(*text);
      if (c < 32 || c == ',' || c == '.' || c == '\'' || c == '`')
         continue;
      // A run of spaces and underscores keeps its first character.
      const bool separator = c == ' ' || c == '_';
      if (separator && length > 0 && (name[length - 1] == ' ' || name[length - 1] == '_'))
         continue;
      name[length++] = char(c);
   }
   name[length] = 0;
   stripMLControlChars(name, buffer, size);
}

// ---- Script functions ---------------------------------------------------------------------------

namespace
{
/// Where the altitude is measured: the control object's position, or, while it rides another
/// object, the lowest corner of that object's box in the world (the car's underside, not the
/// driver's seat).
Point3F altitudePoint(const ShapeBase& control)
{
   const ShapeBase* mount = control.getObjectMount();
   if (!mount)
      return control.getPosition();
   const Box3F& box = mount->getObjBox();
   const Point3F& scale = mount->getScale();
   Point3F lowest;
   for (U32 k = 0; k < 8; k++)
   {
      Point3F corner((k & 4) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                     (k & 1) ? box.max.z : box.min.z);
      corner.convolve(scale);
      mount->getTransform().mulP(corner);
      if (k == 0 || corner.z < lowest.z)
         lowest = corner;
   }
   return lowest;
}
} // namespace

ConsoleFunction(getControlObjectAltitude, const char*, 1, 1)
{
   ShapeBase* control = controlGhost();
   if (!control)
      return "0";
   const Point3F position = altitudePoint(*control);
   F32 altitude = position.z;
   if (TerrainBlock* terrain = gClientSceneGraph ? gClientSceneGraph->getCurrentTerrain() : nullptr)
   {
      // Into the terrain's space, and the ground below back into the world.
      Point3F local;
      terrain->getWorldTransform().mulP(position, &local);
      const Point3F scale = terrain->getScale();
      local.x /= scale.x;
      local.y /= scale.y;
      F32 height = 0.0f;
      if (terrain->getHeight(Point2F(local.x, local.y), &height))
      {
         Point3F ground(local.x, local.y, height);
         terrain->getTransform().mulP(ground);
         altitude = position.z - ground.z;
      }
   }
   char* result = Con::getReturnBuffer(128);
   Platform::sprintf(result, 128, "%g", mFloor(getMax(altitude, 0.0f)));
   return result;
}

ConsoleFunction(getControlObjectSpeed, const char*, 1, 1)
{
   ShapeBase* control = controlGhost();
   if (!control)
      return "0";
   char* result = Con::getReturnBuffer(128);
   GameFormatSpeed(control->getVelocity().len(), result, 128);
   return result;
}

ConsoleFunction(lightScene, bool, 1, 3)
{
   const StringTableEntry callback = StringTable->insert(argc > 1 ? argv[1] : "");
   U32 mode = SceneLighting::Normal;
   if (argc > 2)
   {
      if (Platform::stricmp(argv[2], "forceAlways") == 0)
         mode = SceneLighting::ForceAlways;
      else if (Platform::stricmp(argv[2], "forceWritable") == 0)
         mode = SceneLighting::ForceWritable;
   }
   return SceneLighting::lightScene(callback, mode);
}

ConsoleFunction(strToPlayerName, const char*, 2, 2)
{
   const U32 size = 64;
   char* result = Con::getReturnBuffer(size);
   GameCleanPlayerName(argv[1], result, size);
   return result;
}

ConsoleFunction(containerFindFirst, const char*, 6, 6)
{
   const U32 mask = U32(Platform::atoi(argv[1]));
   Point3F center(0.0f, 0.0f, 0.0f);
   Platform::sscanf(argv[2], "%g %g %g", &center.x, &center.y, &center.z);
   const Point3F extent(mFabs(Platform::atof(argv[3])), mFabs(Platform::atof(argv[4])), mFabs(Platform::atof(argv[5])));
   sFound.clear();
   sFoundCursor = 0;
   gServerContainer.findObjectsInBox(Box3F(center - extent, center + extent), mask, collectFound, nullptr);
   return nextFound();
}

ConsoleFunction(containerFindNext, const char*, 1, 1)
{
   return nextFound();
}

ConsoleFunction(getVersionNumber, S32, 1, 1)
{
   return DemoNetInterface::BuildVersion;
}

ConsoleFunction(getVersionString, const char*, 1, 1)
{
   return "Brindlemoor 0.4.00 (QMV 0.4.00)";
}

ConsoleFunction(getCompileTimeString, const char*, 1, 1)
{
   return "Feb 19 2013 at 09:02:51";
}

ConsoleFunction(getBuildString, const char*, 1, 1)
{
   return "Release";
}
