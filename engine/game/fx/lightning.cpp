// Lightning: its datablock, the server's strikes and their events, the client's strikes,
// thunders and drawing.
#include "game/fx/lightning.h"
#include "console/consoleFunctions.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "dgl/dgl.h"
#include "game/effectGenerators.h"
#include "game/fx/weatherCommon.h"
#include "game/gameConnection.h"
#include "game/player.h"
#include "math/mMathFn.h"
#include "math/mRandom.h"
#include "platform/glApi.h"
#include "platform/glCapabilities.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "terrain/terrData.h"
#include <cmath>
#include <cstdio>

// The server chooses when and where lightning strikes, and each client draws and sounds the
// strikes it is told about. On the server, a tick timer or a script call picks a point or a
// target, runs the datablock's damage script, then posts an event holding the point as fractions
// of the storm box and perhaps a target. On a client, the event builds a set of bolts, plays the
// strike sound and queues a thunder; advanceTime ages both lists and renderObject draws the bolts.
// Settings travel apart from strikes, in the ghost update, whose write and read orders must match.
IMPLEMENT_CO_DATABLOCK(LightningData);
IMPLEMENT_CO_NETOBJECT(Lightning);
IMPLEMENT_CO_NETEVENT(LightningStrikeEvent, NetEvent::DirServerToClient);
ConsoleDatablockType(LightningData)

namespace
{
const char* const InvalidUpdate = "Invalid packet Lightning::unpackUpdate()";
/// The update bits that carry the settings: a ghost's first update and the editor's apply.
const U32 SettingsBits = GameBase::InitialUpdateMask | GameBase::ExtendedInfoMask;
// Divides the distance in queueThunder: a strike 660 units away is heard 2 seconds later.
const F32 SpeedOfSound = 330.0f; ///< world units per second
/// A thunder this close in time plays at once.
const F32 ImmediateThunder = 0.03f;
// Water counts as ground, so a bolt over a lake ends on its surface rather than on the bed.
const U32 GroundMask = StaticObjectType | TerrainObjectType | InteriorObjectType | WaterObjectType;

// Strike points, bolt tops and the hit roll in strikeRandomPoint draw from this one generator, so
// adding or reordering a draw shifts the values that follow it.
F32 randF() { return MRandom::scriptGenerator().randF(); }

/// The fraction of a coordinate across a box side of the given length centred on centre,
/// clamped to [0, 1]; the middle for a side of no length.
F32 boxFraction(F32 value, F32 centre, F32 side)
{
   // Catches a zero side before the division; a NaN side passes this test and is caught by the
   // finite check on the result.
   if (!(side != 0.0f))
      return 0.5f;
   // With centre 0 and side 512, a value of 128 gives (128 + 256) / 512 = 0.75. groundPoint does
   // the reverse.
   const F32 f = (value - (centre - side / 2.0f)) / side;
   // A target may stand outside the box, for instance when script strikes it by id, so the
   // fraction is clamped to what the event can carry.
   return std::isfinite(f) ? mClampF(f, 0.0f, 1.0f) : 0.5f;
}
} // namespace

// ---- LightningData ---------------------------------------------------------------------------------------

LightningData::LightningData()
{
   for (S32& id : thunderSoundIds)
      id = -1;
}

void LightningData::registerFields()
{
   Parent::registerFields();
   addField("strikeSound", TypeAudioProfilePtr, Offset(strikeSound, LightningData));
   addField("thunderSounds", TypeAudioProfilePtr, Offset(thunderSounds, LightningData), MaxThunders);
   addField("strikeTextures", TypeString, Offset(strikeTextureNames, LightningData), MaxTextures);
}

bool LightningData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // A sound that cannot be resolved is only reported; the datablock is still added and works
   // without it.
   for (U32 i = 0; i < MaxThunders; i++)
      if (!resolveProfileRef(thunderSounds[i], thunderSoundIds[i]))
         Con::errorf("LightningData::onAdd: Invalid packet, bad datablockId(sound: %d", thunderSoundIds[i]);
   if (!resolveProfileRef(strikeSound, strikeSoundId))
      Con::errorf("LightningData::onAdd: Invalid packet, bad datablockId(sound: %d", strikeSoundId);
   return true;
}

bool LightningData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // playThunder picks an index below this count, and a count of zero turns thunder off, so it
   // must be set before any strike is shown. Textures are loaded on the client side only, as the
   // server draws nothing.
   numThunders = packThunders(thunderSounds, MaxThunders);
   if (!server)
      for (U32 i = 0; i < MaxTextures; i++)
         loadWeatherTexture(strikeTextures[i], strikeTextureNames[i]);
   return true;
}

void LightningData::packData(BitStream* stream)
{
   // The order here is the wire format: the parent's data, MaxThunders sounds, MaxTextures names,
   // then the strike sound. unpackData must read the same sequence.
   Parent::packData(stream);
   for (AudioProfile* thunder : thunderSounds)
      writeProfileRef(stream, thunder);
   for (StringTableEntry name : strikeTextureNames)
      stream->writeString(name ? name : "");
   writeProfileRef(stream, strikeSound);
}

void LightningData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   for (U32 i = 0; i < MaxThunders; i++)
   {
      // Only the id arrives; the pointer is cleared here and onAdd later resolves the id into a
      // profile.
      thunderSounds[i] = nullptr;
      thunderSoundIds[i] = readProfileRef(stream);
   }
   char buffer[BitStream::StringBufferSize];
   for (StringTableEntry& name : strikeTextureNames)
   {
      stream->readString(buffer);
      // The buffer is reused for each name, so the name is interned in the string table, which
      // outlives this call.
      name = StringTable->insert(buffer);
   }
   strikeSound = nullptr;
   strikeSoundId = readProfileRef(stream);
}

// ---- Lightning: fields, adding, the datablock ----------------------------------------------------------------

Lightning::Lightning()
{
   // ScopeAlways keeps the storm ghosted to clients however far away they are. A strike event
   // names the storm by its ghost index, so a client without the ghost could show no strikes.
   mNetFlags |= Ghostable | ScopeAlways;
   mTypeMask |= StaticObjectType | EnvironmentObjectType;
   // The scale is the full size of the storm area in world units, as the object box is a unit
   // cube. packUpdate falls back to these same numbers.
   mObjectScale.set(512.0f, 512.0f, 300.0f);
}

Lightning::~Lightning()
{
   // The list holds raw pointers that this object owns; a strike still showing when the storm goes
   // is freed here.
   for (LightningStrike* strike : mStrikes)
      delete strike;
}

void Lightning::registerFields()
{
   Parent::registerFields();
   addGroup("Strikes");
   addField("strikesPerMinute", TypeS32, Offset(strikesPerMinute, Lightning));
   addField("strikeWidth", TypeF32, Offset(strikeWidth, Lightning));
   addField("strikeRadius", TypeF32, Offset(strikeRadius, Lightning));
   endGroup("Strikes");
   addGroup("Colors");
   addField("color", TypeColorF, Offset(color, Lightning));
   addField("fadeColor", TypeColorF, Offset(fadeColor, Lightning));
   endGroup("Colors");
   addGroup("Bolts");
   addField("chanceToHitTarget", TypeF32, Offset(chanceToHitTarget, Lightning));
   addField("boltStartRadius", TypeF32, Offset(boltStartRadius, Lightning));
   addField("useFog", TypeBool, Offset(useFog, Lightning));
   endGroup("Bolts");
}

bool Lightning::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // A unit box centred on the origin makes the scale the full extent: a scale of 512 reaches 256
   // to each side of the position. The strike arithmetic relies on this by subtracting half the
   // scale.
   mObjectBox.min.set(-0.5f, -0.5f, -0.5f);
   mObjectBox.max.set(0.5f, 0.5f, 0.5f);
   // Must follow the box assignment and precede addToScene, so the scene receives the storm with
   // its real bounds.
   resetWorldBox();
   addToScene();
   return true;
}

void Lightning::onRemove()
{
   removeFromScene();
   Parent::onRemove();
}

bool Lightning::onNewDataBlock(GameBaseData* dataBlock)
{
   // A datablock of another class casts to null and is refused.
   mData = dynamic_cast<LightningData*>(dataBlock);
   if (!mData || !Parent::onNewDataBlock(dataBlock))
      return false;
   // The script callback comes last, once both this class and the parent have taken the datablock.
   scriptOnNewDataBlock();
   return true;
}

// ---- The network form ----------------------------------------------------------------------------------------

U32 Lightning::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & SettingsBits) != 0))
   {
      // The defaults stand in for values script made non-finite: no writer sends one.
      const Point3F position = getPosition();
      writePoint(stream, position);
      const Point3F& scale = getScale();
      stream->write(finiteOr(scale.x, 512.0f));
      stream->write(finiteOr(scale.y, 512.0f));
      stream->write(finiteOr(scale.z, 300.0f));
      // Ten floats start here, and unpackUpdate reads them by position into values[0] to
      // values[9]. A setting added or moved on one side must be added or moved on the other.
      stream->write(finiteOr(strikeWidth, 2.5f));
      stream->write(finiteOr(chanceToHitTarget, 0.5f));
      stream->write(finiteOr(strikeRadius, 20.0f));
      stream->write(finiteOr(boltStartRadius, 20.0f));
      stream->write(finiteOr(color.red, 1.0f));
      stream->write(finiteOr(color.green, 1.0f));
      stream->write(finiteOr(color.blue, 1.0f));
      stream->write(finiteOr(fadeColor.red, 0.1f));
      stream->write(finiteOr(fadeColor.green, 0.1f));
      stream->write(finiteOr(fadeColor.blue, 1.0f));
      stream->write(U8(useFog ? 1 : 0));
      stream->write(strikesPerMinute);
   }
   // Only the parent can ask for bits to be sent again; the settings are written in one go.
   return retMask;
}

void Lightning::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (!stream->readFlag())
      return;
   const Point3F position = readPoint(stream);
   // Takes the three scale floats that packUpdate writes one by one.
   const Point3F scale = readPoint(stream);
   F32 values[10];
   for (F32& value : values)
      stream->read(&value);
   U8 fog = 0;
   stream->read(&fog);
   S32 perMinute = 0;
   stream->read(&perMinute);
   // The whole update has been read into locals by now, so one bad value refuses all of it and
   // leaves the storm's own settings as they were, never half replaced.
   bool finite = isFinitePoint(position) && isFinitePoint(scale);
   for (const F32 value : values)
      finite = finite && std::isfinite(value);
   if (!finite)
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   setPosition(position);
   mObjectScale = scale;
   strikeWidth = values[0];
   chanceToHitTarget = values[1];
   strikeRadius = values[2];
   boltStartRadius = values[3];
   color.red = values[4];
   color.green = values[5];
   color.blue = values[6];
   fadeColor.red = values[7];
   fadeColor.green = values[8];
   fadeColor.blue = values[9];
   useFog = fog != 0;
   strikesPerMinute = perMinute;
}

// ---- The server's strikes ------------------------------------------------------------------------------------

Point3F Lightning::worldBoxCentre(const SceneObject* object)
{
   Point3F centre = object->getObjBox().getCenter();
   // The box centre is in unscaled object space, so the scale must be applied before the
   // transform. A box centre of (0, 0, 1) at scale 2 becomes (0, 0, 2), which is then rotated and
   // moved into the world.
   centre.convolve(object->getScale());
   object->getTransform().mulP(centre);
   return centre;
}

void Lightning::processTick(const Move* move)
{
   Parent::processTick(move);
   // The server test comes first, so a client never runs the timer and cannot start strikes of its
   // own.
   if (isServerObject() && tickStrikeTimer(mStrikeTimer, strikesPerMinute))
      strikeRandomPoint();
}

bool Lightning::applyDamage(SceneObject* target, const Point3F& hitPosition)
{
   // A player no client controls is spared: the script is not called, and the false result makes
   // strikeRandomPoint send the strike without a target.
   const Player* player = dynamic_cast<const Player*>(target);
   if (player && !player->getControllingClient())
      return false;
   char position[64];
   // Script takes its arguments as text. %g keeps six significant digits, so 1234.567 arrives as
   // 1234.57.
   std::snprintf(position, sizeof(position), "%g %g %g", hitPosition.x, hitPosition.y, hitPosition.z);
   char normal[64];
   // The normal is always straight up, whatever the shape of the target, because strikes come from
   // above.
   std::snprintf(normal, sizeof(normal), "%g %g %g", 0.0, 0.0, 1.0);
   char targetId[32];
   std::snprintf(targetId, sizeof(targetId), "%u", target->getId());
   // Runs arbitrary script, which may delete objects, this one included. Callers must test
   // isRemoved before using the storm again.
   if (mData)
      Con::executef(mData, 5, "applyDamage", getIdString(), targetId, position, normal);
   return true;
}

void Lightning::sendStrike(F32 x, F32 y, SceneObject* target)
{
   // x and y are fractions of the storm box, not world coordinates: 0 and 1 are its edges and 0.5
   // its middle.
   postToClients([&] { return new LightningStrikeEvent(this, x, y, target); });
}

void Lightning::warningFlashes()
{
   if (isServerObject())
      sendStrike(0.5f, 0.5f, nullptr);
}

namespace
{
struct StrikeCandidates
{
   Vector<SimObjectId> found;
};

void collectCandidate(SceneObject* object, void* key)
{
   // Ids are kept instead of pointers; strikeRandomPoint looks each one up again and skips any
   // that no longer exists.
   static_cast<StrikeCandidates*>(key)->found.push_back(object->getId());
}
} // namespace

void Lightning::strikeRandomPoint()
{
   if (!isServerObject())
      return;
   // y is drawn before x. Swapping the two lines would give different strike points for the same
   // random sequence.
   const F32 fy = randF();
   const F32 fx = randF();
   const Point3F& scale = getScale();
   const Point3F position = getPosition();
   // With position.x 100, scale.x 512 and fx 0.25, the strike is at 100 + 128 - 256 = -28. Its z
   // stays at the middle height of the box.
   const Point3F strike(position.x + fx * scale.x - scale.x / 2.0f, position.y + fy * scale.y - scale.y / 2.0f,
                        position.z);

   const F32 r = strikeRadius;
   // Searches a square column, strikeRadius to each side of the point and as tall as the storm,
   // for players and vehicles.
   const Box3F area(Point3F(strike.x - r, strike.y - r, strike.z - scale.z / 2.0f),
                    Point3F(strike.x + r, strike.y + r, strike.z + scale.z / 2.0f));
   StrikeCandidates candidates;
   if (Container* container = getContainer())
      container->findObjectsInBox(area, PlayerObjectType | VehicleObjectType, collectCandidate, &candidates);

   SimObjectPtr<SceneObject> winner;
   F32 winnerHeight = 0.0f;
   for (const SimObjectId id : candidates.found)
   {
      SceneObject* object = dynamic_cast<SceneObject*>(Sim::findObject(id));
      if (!object)
         continue;
      const Point3F centre = worldBoxCentre(object);
      RayInfo hit;
      const Point3F top(centre.x, centre.y, strike.z + scale.z / 2.0f);
      const Point3F bottom(centre.x, centre.y, strike.z - scale.z / 2.0f);
      // The ray falls from the top of the storm through the candidate's centre and stops at the
      // first thing of any type. Unless that is the candidate itself, something such as a roof
      // shelters it and it is passed over.
      if (!gServerContainer.castRay(top, bottom, 0xFFFFFFFFu, &hit) || hit.object != object)
         continue;
      // The candidate whose centre is highest wins; on a tie the first one found stays, since the
      // comparison is strict.
      if (!winner || centre.z > winnerHeight)
      {
         winner = object;
         winnerHeight = centre.z;
      }
   }

   SimObjectPtr<SceneObject> target;
   // A chance of 0.5 hits on about half the rolls. The roll is made only when there is a winner,
   // so a strike on empty ground uses up no random number here.
   if (winner && unitFromRandI(MRandom::scriptGenerator().randI()) <= chanceToHitTarget)
   {
      SceneObject* struck = winner;
      if (applyDamage(struck, worldBoxCentre(struck)))
         target = struck;
   }
   // The damage script may have deleted this object or the target.
   if (isRemoved())
      return;
   // Sent whether or not anything was hit. With a target, clients aim at its centre and need the
   // fractions only when they cannot find it.
   sendStrike(fx, fy, target);
}

void Lightning::strikeObject(ShapeBase* target)
{
   if (!isServerObject() || !target)
      return;
   // Taken before the damage script runs, so a target deleted by that script reads as null when
   // the event is built.
   SimObjectPtr<SceneObject> held = target;
   // Also worked out beforehand, as the target may be gone by the time the fractions are needed.
   const Point3F centre = worldBoxCentre(target);
   // The result is ignored: a target that applyDamage spares is still shown being struck.
   applyDamage(target, centre);
   if (isRemoved())
      return;
   const Point3F position = getPosition();
   const Point3F& scale = getScale();
   // A client that has no ghost of the target lands the bolt at these fractions instead.
   sendStrike(boxFraction(centre.x, position.x, scale.x), boxFraction(centre.y, position.y, scale.y), held);
}

// ---- The client's strikes ------------------------------------------------------------------------------------

Point3F Lightning::groundPoint(F32 x, F32 y) const
{
   const Point3F position = getPosition();
   const Point3F& scale = getScale();
   // Turns the fractions back into world x and y. The zero height is the last resort when neither
   // the ray nor the terrain below gives one.
   Point3F point(position.x + x * scale.x - scale.x / 2.0f, position.y + y * scale.y - scale.y / 2.0f, 0.0f);
   RayInfo hit;
   if (gClientContainer.castRay(Point3F(point.x, point.y, position.z + scale.z / 2.0f),
                                Point3F(point.x, point.y, position.z - scale.z / 2.0f), GroundMask, &hit))
   {
      point.z = hit.point.z;
      return point;
   }
   // Reached when the ray meets nothing between the top and bottom of the storm box, for instance
   // when the ground lies below it. The terrain is then asked for its height directly.
   SceneGraph* graph = getSceneGraph();
   if (TerrainBlock* terrain = graph ? graph->getCurrentTerrain() : nullptr)
   {
      Point3F local = point;
      terrain->getWorldTransform().mulP(local);
      F32 height = 0.0f;
      if (terrain->getHeight(Point2F(local.x, local.y), &height))
         point.z = height;
   }
   return point;
}

void Lightning::beginStrike(F32 startX, F32 startY, SceneObject* target)
{
   // Uses where the client sees the target now, so the bolts meet the drawn object even if it has
   // moved since the server struck.
   const Point3F strikePoint = target ? worldBoxCentre(target) : groundPoint(startX, startY);
   // The bolts' tops around the strike point; a strike whose bolts would not lie in finite
   // space (settings near the float range) is not shown.
   const F32 top = getPosition().z + getScale().z / 2.0f;
   const F32 b = boltStartRadius;
   Point3F starts[LightningStrike::NumBolts];
   for (Point3F& start : starts)
   {
      // Spreads the tops over a square reaching b to each side: with b 20, a draw of 0.75 gives
      // -20 + 30 = 10. All tops are checked before the list is touched, so a refused strike does
      // not push out an old one.
      const F32 dy = -b + randF() * 2.0f * b;
      const F32 dx = -b + randF() * 2.0f * b;
      start.set(strikePoint.x + dx, strikePoint.y + dy, top);
      if (!isFinitePoint(start) || !std::isfinite((start - strikePoint).len()))
         return;
   }
   if (!isFinitePoint(strikePoint))
      return;
   // New strikes go in at the front, so the last entry is the oldest. The warning is given once
   // per storm, while the limit holds on every call.
   if (mStrikes.size() >= MaxActiveStrikes)
   {
      if (!mWarnedStrikes)
         Con::warnf("Lightning(%s) strikes limited to %d", weatherLabel(this),
                    S32(MaxActiveStrikes));
      mWarnedStrikes = true;
      // The oldest strike goes.
      delete mStrikes.last();
      mStrikes.pop_back();
   }
   LightningStrike* strike = new LightningStrike;
   strike->x = strikePoint.x;
   strike->y = strikePoint.y;
   for (U32 i = 0; i < LightningStrike::NumBolts; i++)
   {
      StrikeBolt& bolt = strike->bolts[i];
      bolt.startPoint = starts[i];
      bolt.endPoint = strikePoint;
      bolt.width = strikeWidth;
      bolt.numMajorNodes = 10;
      bolt.maxMajorAngle = 30.0f;
      bolt.numMinorNodes = 4;
      bolt.maxMinorAngle = 15.0f;
      // The end points, width, node counts and angles must be set by now, as the shape is
      // generated from them; the branches grow from the finished bolt.
      bolt.generateBolt();
      bolt.growBranches();
      bolt.lifetime = 1.0f;
      bolt.fadeTime = 0.2f;
      // Each bolt gets its own value from 0 to 0.25, so the bolts of one strike differ in their
      // timing.
      bolt.renderTime = randF() * 0.25f;
   }
   mStrikes.push_front(strike);
   queueThunder(*strike);
   if (mData && mData->strikeSound)
   {
      // The strike sound plays at once at the strike point; only thunder waits for the distance.
      MatrixF at(true);
      at.setPosition(strikePoint);
      alxPlayProfile(mData->strikeSound, &at);
   }
}

void Lightning::queueThunder(const LightningStrike& strike)
{
   if (!mData || mData->numThunders == 0)
      return;
   GameConnection* connection = GameConnection::getServerConnection();
   MatrixF camera;
   if (!connection || !connection->getControlCameraTransform(0.0f, &camera))
      return;
   const Point3F eye = camera.getPosition();
   // The distance is horizontal only; the height of the camera does not delay the thunder.
   const F32 dx = eye.x - strike.x;
   const F32 dy = eye.y - strike.y;
   const F32 delay = mSqrt(dx * dx + dy * dy) / SpeedOfSound;
   // At 330 units per second, 0.03 seconds is about 10 units: closer strikes skip the queue.
   if (delay <= ImmediateThunder)
      playThunder();
   else
      mThunders.push_front(delay);
}

void Lightning::playThunder()
{
   // Checked again although queueThunder did so, because seconds may pass in the queue and the
   // datablock may change meanwhile. It also keeps the modulus below from dividing by zero.
   if (!mData || mData->numThunders == 0)
      return;
   // The unsigned cast keeps the index in range even for a negative random number. Thunder has its
   // own generator, so it leaves the sequence behind randF alone.
   const U32 index = U32(EffectGenerators::lightning().randI()) % mData->numThunders;
   alxPlayProfile(mData->thunderSounds[index]);
}

void Lightning::advanceTime(F32 dt)
{
   Parent::advanceTime(dt);
   // The index moves on only when nothing was erased, since erasing brings the next strike into
   // the same slot.
   for (U32 i = 0; i < mStrikes.size();)
   {
      LightningStrike* strike = mStrikes[i];
      for (StrikeBolt& bolt : strike->bolts)
         bolt.advanceBolt(dt);
      strike->elapsed += dt;
      if (strike->lifetime < strike->elapsed)
      {
         // Erasing drops only the pointer, so the strike must be freed first.
         delete strike;
         mStrikes.erase(i);
      }
      else
         i++;
   }
   for (U32 i = 0; i < mThunders.size();)
   {
      // Each delay counts down by itself, so the order of the list does not matter. A delay of 2
      // seconds with steps of 0.032 plays on step 63, when 2.016 seconds have passed.
      mThunders[i] -= dt;
      if (mThunders[i] <= 0.0f)
      {
         mThunders.erase(i);
         playThunder();
      }
      else
         i++;
   }
}

// ---- Drawing -------------------------------------------------------------------------------------------------

bool Lightning::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   submitWeatherImage(this, state, traversalKey, mLastRenderState, mLastTraversalKey);
   return false;
}

void Lightning::renderObject(SceneState* state, SceneRenderImage*)
{
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   RectI viewport;
   // Saved because setting up the object's projection may change the viewport; the end of this
   // method puts it back along with the projection matrix.
   dglGetViewport(&viewport);
   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);

   // Bolts are flat strips that must show from either side.
   glDisable(GL_CULL_FACE);
   glEnable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   // Additive blending: bolts only brighten what lies behind them, and one whose alpha has reached
   // 0 adds nothing.
   glBlendFunc(GL_SRC_ALPHA, GL_ONE);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   // Bolts are still tested against the scene's depth if testing is on, but leave no depth of
   // their own that would hide things drawn later.
   glDepthMask(GL_FALSE);

   // Fog needs the setting, the driver's support for both features and neither of them switched
   // off; otherwise the bolts are drawn without it.
   const bool fogCoordinates = useFog && gGLCaps.multitexture && !gGLCaps.disableARBMultitexture &&
                               gGLCaps.fogCoord && !gGLCaps.disableEXTFogCoord;
   if (fogCoordinates)
   {
      glEnable(GL_FOG);
      // Fog comes from a coordinate given with each vertex instead of from depth. With the linear
      // range 0 to 1 set below, 0 is clear and 1 is fully fogged.
      glFogi(GL_FOG_COORDINATE_SOURCE_EXT, GL_FOG_COORDINATE_EXT);
      const ColorF& fog = state->getFogColor();
      const GLfloat fogColor[4] = {fog.red, fog.green, fog.blue, 0.5f};
      glFogfv(GL_FOG_COLOR, fogColor);
      glFogi(GL_FOG_MODE, GL_LINEAR);
      glFogf(GL_FOG_START, 0.0f);
      glFogf(GL_FOG_END, 1.0f);
   }

   // Every bolt uses the first texture slot. Without a datablock the name is 0, OpenGL's default
   // texture.
   const U32 texture = mData ? mData->strikeTextures[0].getGLName() : 0;
   for (LightningStrike* strike : mStrikes)
   {
      glBindTexture(GL_TEXTURE_2D, texture);
      for (StrikeBolt& bolt : strike->bolts)
      {
         // A fading bolt switches to fadeColor and thins out: a fadeFraction of 0.25 gives alpha
         // 0.75. The floor of 0 covers a fraction that has run past 1.
         if (bolt.fading)
            glColor4f(fadeColor.red, fadeColor.green, fadeColor.blue, getMax(1.0f - bolt.fadeFraction, 0.0f));
         else
            glColor4f(color.red, color.green, color.blue, color.alpha);
         bolt.drawBolt(state->getCameraPosition());
      }
   }

   glDepthMask(GL_TRUE);
   // Fog must go back to using depth, or later fogged drawing would depend on vertex coordinates
   // it never sets.
   if (fogCoordinates)
      glFogi(GL_FOG_COORDINATE_SOURCE_EXT, GL_FRAGMENT_DEPTH_EXT);
   glDisable(GL_FOG);
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
   // The matching push was on the projection stack, so that stack must be current for the pop;
   // modelview is then made current again for later drawing.
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   dglSetViewport(viewport);
}

// ---- The strike event ----------------------------------------------------------------------------------------

LightningStrikeEvent::LightningStrikeEvent(Lightning* lightning, F32 x, F32 y, SceneObject* target)
   : mLightning(lightning), mStartX(x), mStartY(y), mTarget(target)
{
   // A strike is sent once, with no later state to make up for a lost one, so it must arrive, and
   // in order.
   mGuaranteeType = GuaranteedOrdered;
}

void LightningStrikeEvent::pack(NetConnection* connection, BitStream* stream)
{
   Lightning* lightning = mLightning;
   // Ghost indices belong to one connection, so they are looked up at packing time. Where the
   // client has no ghost of the storm, the event shrinks to a single false flag.
   const S32 index = lightning ? connection->getGhostIndex(lightning) : -1;
   if (!stream->writeFlag(index != -1))
      return;
   stream->writeRangedU32(U32(index), 0, Lightning::MaxGhostIndex);
   // writeFloat expects a value from 0 to 1 and rounds it to the given number of bits, which is
   // why strikes travel as fractions of the box.
   stream->writeFloat(mStartX, Lightning::FractionBits);
   stream->writeFloat(mStartY, Lightning::FractionBits);
   SceneObject* target = mTarget;
   const S32 targetIndex = target ? connection->getGhostIndex(target) : -1;
   // A target this client does not have is left out; the strike still goes and lands at the
   // fractions.
   if (stream->writeFlag(targetIndex != -1))
      stream->writeRangedU32(U32(targetIndex), 0, Lightning::MaxGhostIndex);
}

void LightningStrikeEvent::unpack(NetConnection* connection, BitStream* stream)
{
   if (!stream->readFlag())
      return;
   const S32 index = S32(stream->readRangedU32(0, Lightning::MaxGhostIndex));
   // The index may name a ghost of another class or none. The cast then gives null and process
   // does nothing, but the remaining fields are still read to keep the stream in step.
   mLightning = connection ? dynamic_cast<Lightning*>(connection->resolveGhost(index)) : nullptr;
   mStartX = stream->readFloat(Lightning::FractionBits);
   mStartY = stream->readFloat(Lightning::FractionBits);
   if (stream->readFlag())
   {
      const S32 targetIndex = S32(stream->readRangedU32(0, Lightning::MaxGhostIndex));
      mTarget = connection ? dynamic_cast<SceneObject*>(connection->resolveGhost(targetIndex)) : nullptr;
      // The strike is not dropped: with a null target, beginStrike finds the ground at the
      // fractions.
      if (!mTarget)
         Con::errorf("LightningStrikeEvent::unpack: could not resolve target ghost properly");
   }
}

void LightningStrikeEvent::process(NetConnection*)
{
   if (Lightning* lightning = mLightning)
      lightning->beginStrike(mStartX, mStartY, mTarget);
}

// ---- Script methods ------------------------------------------------------------------------------------------

ConsoleMethod(Lightning, warningFlashes, void, 2, 2)
{
   object->warningFlashes();
}

ConsoleMethod(Lightning, strikeRandomPoint, void, 2, 2)
{
   object->strikeRandomPoint();
}

ConsoleMethod(Lightning, strikeObject, void, 3, 3)
{
   ShapeBase* target = nullptr;
   // The argument is read as a numeric id, and one that names no ShapeBase is ignored without a
   // message. The three script methods do nothing when called on a client's ghost.
   if (Sim::findObject(SimObjectId(Platform::atoi(argv[2])), target))
      object->strikeObject(target);
}
