// qfLightObject and its datablock: fields and wire form, the light handed to the light manager
// each frame, the mount, the emitter colour, the ghost update and the editor's cone lines.
#include "lightingSystem/qfLightObject.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "dgl/dgl.h"
#include "game/fx/fxWire.h"
#include "game/fx/particleEmitter.h"
#include "game/fx/particleEmitterNode.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "lightingSystem/qfLightingModel.h"
#include "lightingSystem/qfMissionLightingFilter.h"
#include "math/mMathFn.h"
#include "math/mathTypes.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/missionEditor.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdio>

IMPLEMENT_CO_DATABLOCK(qfLightObjectData);
IMPLEMENT_CO_NETOBJECT(qfLightObject);
IMPLEMENT_CO_DATABLOCK(qfUniversalStaticLightData);
IMPLEMENT_CO_NETOBJECT(qfUniversalStaticLight);

namespace
{
const char* const InvalidUpdate = "Invalid packet qfLightObject::unpackUpdate()";
/// Mount points of a shape.
const S32 MountPoints = 32;

StringTableEntry interned(const char* text, bool caseSensitive = false)
{
   // Null becomes the empty string, so the names kept here can be tested with *name without a null
   // check first.
   return StringTable->insert(text ? text : "", caseSensitive);
}

/// Every value of the record that reaches a score, a model or GL is finite.
bool finiteRecord(const LightRecord& light)
{
   const F32 values[] = {light.position.x,  light.position.y,  light.position.z,  light.direction.x,
                         light.direction.y, light.direction.z, light.radius,      light.spotAngle,
                         light.spotPlane.x, light.spotPlane.y, light.spotPlane.z, light.spotPlane.d,
                         light.localAmbientAmount};
   for (const F32 value : values)
      if (!std::isfinite(value))
         return false;
   return fxFiniteColour(light.colour) && fxFiniteColour(light.ambient);
}

/// The full name of a model by index, interned with its case.
StringTableEntry modelName(U32 index)
{
   return interned(qfLightingModelManager::getModel(index)->getName(), true);
}

/// A ghost index as the update's 12-bit field carries it: beyond the field is none.
S32 sendableIndex(S32 index)
{
   // With 12 bits, 4095 is the last index that goes out; 4096 would not fit in the field and
   // becomes -1, which packUpdate writes as no index.
   return index >= 0 && index < (1 << qfLightObject::GhostIndexBits) ? index : -1;
}
} // namespace

// ---- qfLightObjectData ---------------------------------------------------------------------------

qfLightObjectData::qfLightObjectData() : lightingModelName(interned("", true)), emitterEffectName(interned("")) {}

// A datablock field missing from this list would start at its default in a copy, so a new one
// belongs here as well as in registerFields, packData and unpackData.
qfLightObjectData::qfLightObjectData(const qfLightObjectData& source, bool clone)
   : fxLightData(source, clone), staticLight(source.staticLight), spotLight(source.spotLight),
     spotAngle(source.spotAngle), advancedLightingModel(source.advancedLightingModel),
     effectsDTSObjects(source.effectsDTSObjects), castsShadows(source.castsShadows),
     diffuseRestrictZone(source.diffuseRestrictZone), ambientRestrictZone(source.ambientRestrictZone),
     localAmbientAmount(source.localAmbientAmount), smoothSpotLight(source.smoothSpotLight),
     doubleSidedAmbient(source.doubleSidedAmbient), lightingModelName(source.lightingModelName),
     useNormals(source.useNormals), mountPoint(source.mountPoint), mountTransform(source.mountTransform),
     emitterEffectName(source.emitterEffectName)
{
}

void qfLightObjectData::registerFields()
{
   Parent::registerFields();
   addField("StaticLight", TypeBool, Offset(staticLight, qfLightObjectData));
   addField("SpotLight", TypeBool, Offset(spotLight, qfLightObjectData));
   addField("SpotAngle", TypeF32, Offset(spotAngle, qfLightObjectData));
   addField("AdvancedLightingModel", TypeBool, Offset(advancedLightingModel, qfLightObjectData));
   addField("EffectsDTSObjects", TypeBool, Offset(effectsDTSObjects, qfLightObjectData));
   addField("CastsShadows", TypeBool, Offset(castsShadows, qfLightObjectData));
   addField("DiffuseRestrictZone", TypeBool, Offset(diffuseRestrictZone, qfLightObjectData));
   addField("AmbientRestrictZone", TypeBool, Offset(ambientRestrictZone, qfLightObjectData));
   addField("LocalAmbientAmount", TypeF32, Offset(localAmbientAmount, qfLightObjectData));
   addField("SmoothSpotLight", TypeBool, Offset(smoothSpotLight, qfLightObjectData));
   addField("DoubleSidedAmbient", TypeBool, Offset(doubleSidedAmbient, qfLightObjectData));
   // The name is compared with its case, so it is kept with its case.
   addField("LightingModelName", TypeCaseString, Offset(lightingModelName, qfLightObjectData));
   addField("UseNormals", TypeBool, Offset(useNormals, qfLightObjectData));
   addField("MountPoint", TypeS32, Offset(mountPoint, qfLightObjectData));
   // Both names lead to the one matrix: the first sets its translation, the second its rotation.
   addField("MountPosition", TypeMatrixPosition, Offset(mountTransform, qfLightObjectData));
   addField("MountRotation", TypeMatrixRotation, Offset(mountTransform, qfLightObjectData));
   addField("emitterEffectName", TypeString, Offset(emitterEffectName, qfLightObjectData));
}

// Shared by onAdd, which refuses the datablock, and unpackData, which marks the packet bad. It
// names the first bad field only; Colour stands for the three colours and MountPosition for any of
// the 16 matrix elements, rotation included.
const char* qfLightObjectData::firstNonFiniteField() const
{
   if (!std::isfinite(spotAngle))
      return "SpotAngle";
   if (!std::isfinite(localAmbientAmount))
      return "LocalAmbientAmount";
   if (!fxFiniteColour(colour) || !fxFiniteColour(minColour) || !fxFiniteColour(maxColour))
      return "Colour";
   for (U32 i = 0; i < 16; i++)
      if (!std::isfinite(mountTransform[i]))
         return "MountPosition";
   return nullptr;
}

bool qfLightObjectData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (const char* field = firstNonFiniteField())
   {
      Con::errorf("qfLightObjectData(%s)::onAdd() - %s is not finite; the datablock is refused.",
                  getName() ? getName() : getIdString(), field);
      return false;
   }
   return true;
}

// The stream carries no field names, so the order and widths here must match unpackData step by
// step; a field added on one side alone would shift the ones after it.
void qfLightObjectData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // A value script made unusable after the datablock was added goes as its default.
   stream->write(U8(staticLight));
   stream->write(U8(spotLight));
   stream->write(fxFinite(spotAngle, 1.0f));
   stream->write(U8(advancedLightingModel));
   stream->write(U8(effectsDTSObjects));
   stream->write(U8(castsShadows));
   stream->write(U8(diffuseRestrictZone));
   stream->write(U8(ambientRestrictZone));
   stream->write(fxFinite(localAmbientAmount, 0.0f));
   stream->write(U8(smoothSpotLight));
   stream->write(U8(doubleSidedAmbient));
   stream->writeString(lightingModelName);
   stream->write(U8(useNormals));
   stream->write(mountPoint);
   // One bad element replaces the whole matrix by the identity, since a few replaced elements
   // among good ones would give a distorted placement.
   bool finiteMount = true;
   for (U32 i = 0; i < 16; i++)
      finiteMount = finiteMount && std::isfinite(mountTransform[i]);
   stream->writeAffineTransform(finiteMount ? mountTransform : MatrixF(true));
   stream->writeString(emitterEffectName);
}

void qfLightObjectData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   const auto readByte = [stream]() {
      U8 value = 0;
      stream->read(&value);
      return value != 0;
   };
   staticLight = readByte();
   spotLight = readByte();
   stream->read(&spotAngle);
   advancedLightingModel = readByte();
   effectsDTSObjects = readByte();
   castsShadows = readByte();
   diffuseRestrictZone = readByte();
   ambientRestrictZone = readByte();
   stream->read(&localAmbientAmount);
   smoothSpotLight = readByte();
   doubleSidedAmbient = readByte();
   lightingModelName = stream->readSTString(true);
   useNormals = readByte();
   stream->read(&mountPoint);
   const bool mountRead = fxReadAffineTransform(stream, &mountTransform);
   emitterEffectName = stream->readSTString();
   // unpackData returns nothing, so a failure is only noted here and preload reports it. The
   // values are checked as read, so a NaN that arrives is caught even where the stream itself is
   // intact.
   mBadPacket = !mountRead || !stream->isValid() || firstNonFiniteField() != nullptr;
   if (mBadPacket)
      mountTransform.identity();
}

bool qfLightObjectData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet qfLightObjectData::unpackData()");
      return false;
   }
   return true;
}

// ---- qfLightObject: fields, datablock, script ---------------------------------------------------------

qfLightObject::qfLightObject() : mParticleEmitterName(interned(""))
{
}

void qfLightObject::registerFields()
{
   Parent::registerFields();
   addField("ParticleColorAttenuation", TypeF32, Offset(mParticleColorAttenuation, qfLightObject));
   addField("ParticleEmitterName", TypeString, Offset(mParticleEmitterName, qfLightObject));
}

bool qfLightObject::onNewDataBlock(GameBaseData* dataBlock)
{
   // A null block or one of another class is turned down before the parent takes it, and
   // mLightObjectData then keeps its earlier value.
   qfLightObjectData* data = dynamic_cast<qfLightObjectData*>(dataBlock);
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mLightObjectData = data;
   return true;
}

void qfLightObject::onRemove()
{
   if (isServerObject())
      clearProcessAfter();
   mMountObject = nullptr;
   mEmitter = nullptr;
   Parent::onRemove();
}

void qfLightObject::setTransform(const MatrixF& transform)
{
   Parent::setTransform(transform);
   // The zone is found again where the light now stands; a light moved on the server moves on
   // its clients too.
   mLightZone = -1;
   if (isServerObject() && isProperlyAdded())
      setMaskBits(fxLightUpdateMask);
}

void qfLightObject::attachToObject(GameBase* object)
{
   // A null object is ignored and does not detach; detachFromObject does that. Attaching again
   // replaces the mount.
   if (!isServerObject() || !object || object == this)
      return;
   // Orders the light's tick after the mount's; detachFromObject and onRemove undo it.
   processAfter(object);
   mMountObject = object;
   setMaskBits(MountMask);
}

void qfLightObject::detachFromObject()
{
   if (!isServerObject())
      return;
   clearProcessAfter();
   mMountObject = nullptr;
   // With the mount gone packUpdate sends the section without an index, and the client stops
   // following; detaching itself does not move the light.
   setMaskBits(MountMask);
}

void qfLightObject::setParticleEmitter(ParticleEmitter* emitter)
{
   // An emitter set directly takes precedence over the ghosted one in emitterColour; null gives
   // the choice back to the ghost index.
   mEmitter = emitter;
   mDirectEmitter = emitter != nullptr;
}

ConsoleMethod(qfLightObject, attachToObject, void, 3, 3)
{
   // An unknown name or an object that is not a GameBase ends up as null, which attachToObject
   // ignores.
   object->attachToObject(dynamic_cast<GameBase*>(Sim::findObject(argv[2])));
}

ConsoleMethod(qfLightObject, detachFromObject, void, 2, 2)
{
   object->detachFromObject();
}

// ---- Ticks and the mount ------------------------------------------------------------------------

void qfLightObject::processTick(const Move* move)
{
   Parent::processTick(move);
   if (isServerObject())
   {
      // The other side has no ghost yet: ask again until it has one.
      if (mNamedEmitterExists && mEmitterGhostIndex < 0)
         setMaskBits(EmitterMask);
      // The index is the outcome of the last packUpdate, so the section is marked again tick by
      // tick until the mount has a ghost index that fits the field.
      if (mMountObject && mMountGhostIndex < 0)
         setMaskBits(MountMask);
   }
   else if (mAttached)
      updateMount();
}

GameBase* qfLightObject::getMountObject()
{
   return mMountObject;
}

SceneObject* qfLightObject::getAttachedObject()
{
   if (GameBase* mount = getMountObject())
      return mount;
   return Parent::getAttachedObject();
}

void qfLightObject::resolveAttachedObject()
{
   // Where the mount cannot place the light yet, it stays where the object stands.
   mAnimationPosition = getRenderPosition();
   updateMount();
}

void qfLightObject::updateMount()
{
   if (mMountGhostIndex < 0)
      return;
   // The mount's ghost may arrive after the light's, so it is looked up again on later calls until
   // found; the pointer is then kept, and unpackUpdate clears it when another index arrives.
   if (!mMountObject)
   {
      NetConnection* connection = GameConnection::getServerConnection();
      mMountObject = connection ? dynamic_cast<GameBase*>(connection->resolveGhost(mMountGhostIndex)) : nullptr;
      if (!mMountObject)
         return;
   }
   GameBase* mount = mMountObject;
   ShapeBase* shape = dynamic_cast<ShapeBase*>(mount);
   const S32 point = mLightObjectData ? mLightObjectData->mountPoint : 0;
   if (shape)
   {
      MatrixF node;
      // A mount point outside the shape's range places the light by the object itself.
      if (point >= 0 && point < MountPoints)
         shape->getRenderMountTransform(U32(point), &node);
      else
         node = shape->getRenderTransform();
      MatrixF placed;
      // The datablock's transform is applied within the node's space, so an offset turns with the
      // node.
      placed.mul(node, mLightObjectData ? mLightObjectData->mountTransform : MatrixF(true));
      mAnimationPosition = placed.getPosition();
      setTransform(placed);
   }
   else
   {
      // An object that is no shape passes on its position only; its rotation and the datablock's
      // mount transform are not used.
      mAnimationPosition = mount->getPosition();
      setPosition(mAnimationPosition);
   }
   // The render transform follows at once, or the light could be drawn where it stood before the
   // move.
   setRenderTransform(getTransform());
}

// ---- The light for the frame -------------------------------------------------------------------------

void qfLightObject::registerLights(LightManager* manager, bool lightingScene)
{
   if (!mEnable || !mLightObjectData)
      return;
   qfLightObjectData& data = *mLightObjectData;
   // The scene lighting pass lights the unanimated light.
   bool* const switches[] = {&data.animColour, &data.animBrightness, &data.animRadius, &data.animOffsets,
                             &data.animRotation};
   // The datablock is shared by the lights that use it, so its switches must be put back before
   // leaving; a return added between the two loops would leave the animation of the others off.
   bool saved[5];
   for (U32 i = 0; i < 5; i++)
   {
      saved[i] = *switches[i];
      if (lightingScene)
         *switches[i] = false;
   }
   mMountNode = data.mountPoint;
   mMountTransform = data.mountTransform;
   animateLight();
   for (U32 i = 0; i < 5; i++)
      *switches[i] = saved[i];

   if (fillLightRecord(lightingScene))
      manager->addLight(&mLight);
}

bool qfLightObject::fillLightRecord(bool lightingScene)
{
   const qfLightObjectData& data = *mLightObjectData;
   if (!data.lightOn)
      return false;
   // A dynamic light is left out of the scene lighting pass. A static one goes into that pass, and
   // outside it is registered only with effectsDTSObjects.
   if (data.staticLight ? !(data.effectsDTSObjects || lightingScene) : lightingScene)
      return false;

   LightRecord& light = mLight;
   light.position = mAnimationPosition;
   light.colour = mAnimationColour;
   light.ambient.set(0.0f, 0.0f, 0.0f, 1.0f);
   // Only the x scale counts: an animated radius of 10 at scale 2 1 1 gives 20.
   light.radius = mAnimationRadius * getScale().x;
   light.castsShadows = data.castsShadows;
   light.diffuseRestrictZone = data.diffuseRestrictZone;
   light.ambientRestrictZone = data.ambientRestrictZone;
   light.localAmbientAmount = data.localAmbientAmount;
   light.smoothSpotLight = data.smoothSpotLight;
   light.doubleSidedAmbient = data.doubleSidedAmbient;
   light.useNormals = data.useNormals;
   light.colourFromEmitter = false;
   light.lightTransform = getTransform();
   // light.position already holds the place, so the transform keeps the rotation alone.
   light.lightTransform.setPosition(Point3F(0.0f, 0.0f, 0.0f));
   // An empty name picks model 0, or model 1 with advancedLightingModel; a given name wins over
   // that switch.
   light.lightingModelName = *data.lightingModelName ? data.lightingModelName
                                                      : modelName(data.advancedLightingModel ? 1 : 0);

   // The zone has to be looked up before the mission filter, which takes it as an argument; the
   // emitter's colour also has to be in by then, so that it is filtered like the light's own.
   updateZones();
   ColorF fromEmitter;
   if (emitterColour(fromEmitter))
   {
      light.colour = fromEmitter;
      light.colourFromEmitter = true;
   }
   qfMissionLightingFilter::applyToLight(light.colour, light.ambient, mLightZone);
   // Tested after the filter, so a light that the filter turns black is dropped too. The ambient
   // colour plays no part in this test.
   if (light.colour.red == 0.0f && light.colour.green == 0.0f && light.colour.blue == 0.0f)
      return false;

   light.type = data.staticLight ? (data.spotLight ? LightRecord::StaticSpot : LightRecord::StaticPoint)
                                 : (data.spotLight ? LightRecord::Spot : LightRecord::Point);
   if (data.spotLight)
   {
      light.spotAngle = data.spotAngle;
      Point3F axis;
      // Column 2 is the local z axis, along which the cone opens, and direction is its opposite.
      // Unrotated, the axis is (0, 0, 1), direction (0, 0, -1) and the plane's normal (0, 0, 1),
      // so points ahead of the light lie on the plane's positive side.
      getTransform().getColumn(2, &axis);
      light.direction = getPosition() - (getPosition() + axis);
      light.spotPlane.set(getPosition(), -light.direction);
   }
   // Finite but extreme datablock values (offsets, brightness, radius, a far placement) can
   // overflow what the light is built from; such a light is not handed to the manager.
   return finiteRecord(light);
}

void qfLightObject::updateZones()
{
   // The search runs only on a client and only while the zone is unknown (-1), as setTransform
   // leaves it; changeStamp goes up with it.
   if (isClientObject() && mLightZone == -1 && gClientSceneGraph)
   {
      SceneObject* manager = nullptr;
      U32 zone = 0;
      gClientSceneGraph->findZone(getPosition(), manager, zone);
      mLightZone = S32(zone);
      mLight.changeStamp++;
   }
   mLight.zones[0] = mLightZone;
   mLight.zones[1] = -1;
   // Only two zones are filled in: with main zone 3 and references 3, 5, 7 the record gets 3 and
   // 5.
   for (const SceneZoneRef* ref = getZoneRefs(); ref; ref = ref->nextOfObject)
      if (ref->zone != mLightZone)
      {
         mLight.zones[1] = ref->zone;
         break;
      }
}

bool qfLightObject::emitterColour(ColorF& colour)
{
   // The node's ghost can arrive late and may have no emitter yet, so the lookup is repeated per
   // call while mEmitter is empty. An emitter set directly skips it.
   if (!mDirectEmitter && mEmitterGhostIndex >= 0 && !mEmitter)
   {
      NetConnection* connection = GameConnection::getServerConnection();
      ParticleEmitterNode* node =
         connection ? dynamic_cast<ParticleEmitterNode*>(connection->resolveGhost(mEmitterGhostIndex)) : nullptr;
      if (node)
         mEmitter = node->getEmitter();
   }
   // A held emitter that was deleted leaves the colour to the light.
   ParticleEmitter* emitter = mEmitter;
   if (!emitter || (!mDirectEmitter && mEmitterGhostIndex < 0))
      return false;
   const ColorF average = emitter->getAverageParticleColor();
   const F32 k = mParticleColorAttenuation;
   // Clamped after scaling: an average red of 0.8 gives 0.4 at attenuation 0.5, and 1 instead of
   // 1.6 at attenuation 2.
   colour.set(average.red * k, average.green * k, average.blue * k, average.alpha * k);
   colour.clamp();
   return true;
}

// ---- Networking ----------------------------------------------------------------------------------------

S32 qfLightObject::resolveEmitterIndex(NetConnection* connection)
{
   // Tells two failures apart for processTick: a node that exists but has no ghost yet is tried
   // again, a name that finds nothing is not.
   mNamedEmitterExists = false;
   if (!*mParticleEmitterName)
      return -1;
   ParticleEmitterNode* node = dynamic_cast<ParticleEmitterNode*>(Sim::findObject(mParticleEmitterName));
   if (!node)
      return -1;
   mNamedEmitterExists = true;
   const S32 index = connection ? connection->getGhostIndex(node) : -1;
   // The client can only resolve a node that is ghosted to it, so the node is put in scope for
   // good and a later try can succeed.
   if (index < 0)
      node->setScopeAlways();
   return index;
}

U32 qfLightObject::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   // The parent's mask is returned as it is: an unresolved index is not reported here but sent
   // again when processTick sets its bit.
   const U32 result = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & ParticleColorMask) != 0))
      stream->write(fxFinite(mParticleColorAttenuation, 1.0f));
   // Two flags: the first says the section is present, the second that an index follows. Present
   // without an index tells the client to drop the emitter it had.
   if (stream->writeFlag((mask & EmitterMask) != 0))
   {
      mEmitterGhostIndex = sendableIndex(resolveEmitterIndex(connection));
      if (stream->writeFlag(mEmitterGhostIndex >= 0))
         stream->writeInt(U32(mEmitterGhostIndex), GhostIndexBits);
   }
   if (stream->writeFlag((mask & MountMask) != 0))
   {
      GameBase* mount = mMountObject;
      mMountGhostIndex = sendableIndex(mount && connection ? connection->getGhostIndex(mount) : -1);
      if (stream->writeFlag(mMountGhostIndex >= 0))
         stream->writeInt(U32(mMountGhostIndex), GhostIndexBits);
   }
   return result;
}

void qfLightObject::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (stream->readFlag())
   {
      F32 attenuation = 1.0f;
      stream->read(&attenuation);
      // A bad value ends the reading at once; the member keeps its earlier value and the sections
      // after it are left unread.
      if (!stream->isValid() || !std::isfinite(attenuation))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      mParticleColorAttenuation = attenuation;
   }
   if (stream->readFlag())
   {
      const S32 index = stream->readFlag() ? S32(stream->readInt(GhostIndexBits)) : -1;
      // The cached emitter is dropped only for a new index, so a repeat of the same one costs no
      // new lookup.
      if (index != mEmitterGhostIndex)
         mEmitter = nullptr;
      mEmitterGhostIndex = index;
   }
   if (stream->readFlag())
   {
      const S32 index = stream->readFlag() ? S32(stream->readInt(GhostIndexBits)) : -1;
      if (index != mMountGhostIndex)
         mMountObject = nullptr;
      mMountGhostIndex = index;
      // From here on the client's processTick moves the light with its mount, or stops doing so
      // when no index came.
      mAttached = index >= 0;
   }
   if (!stream->isValid())
      NetConnection::setLastError(InvalidUpdate);
}

// ---- The editor's cone ----------------------------------------------------------------------------------

void qfLightObject::renderObject(SceneState* state, SceneRenderImage* image)
{
   Parent::renderObject(state, image);
   if (gMissionEditorActive && mLightObjectData && mLightObjectData->spotLight)
      renderConeLines();
}

void qfLightObject::renderConeLines()
{
   const F32 radius = mLightObjectData->radius;
   // Half the cone angle in radians. For 60 degrees and radius 10, h is about 0.524, side 5 and
   // ahead 8.66, so the rim points lie at the radius from the light.
   const F32 h = mLightObjectData->spotAngle * 3.14159f / 180.0f * 0.5f;
   const F32 side = mSin(h) * radius;
   const F32 ahead = mCos(h) * radius;
   glBlendFunc(GL_ONE, GL_ZERO);
   glEnable(GL_DEPTH_TEST);
   glDisable(GL_TEXTURE_2D);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   // The lines are given in the light's own space with z ahead; the push and pop keep this
   // transform away from later drawing.
   dglMultMatrix(getRenderTransform());
   glBegin(GL_LINES);
   glColor3f(0.0f, 1.0f, 0.0f);
   glVertex3f(0.0f, 0.0f, 0.0f);
   glVertex3f(0.0f, 0.0f, radius);
   glColor3f(1.0f, 1.0f, 0.0f);
   const Point3F rim[4] = {Point3F(side, 0.0f, ahead), Point3F(-side, 0.0f, ahead), Point3F(0.0f, side, ahead),
                           Point3F(0.0f, -side, ahead)};
   for (const Point3F& p : rim)
   {
      glVertex3f(0.0f, 0.0f, 0.0f);
      glVertex3f(p.x, p.y, p.z);
   }
   glEnd();
   glPopMatrix();
}
