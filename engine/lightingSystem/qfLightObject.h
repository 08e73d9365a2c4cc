// qfLightObject: the lighting kit's placeable light. It is an fx light (flare, animated colour,
// brightness, radius and offsets) that also hands the light manager a LightRecord every frame:
// a dynamic light for rendering, a static light (types 4 and 5) for the scene lighting pass, or
// both (a static light with EffectsDTSObjects lights shapes too). It can be a cone along its
// local +Z axis, use any lighting model, be restricted to its zones, follow an object it is
// attached to and take its colour from a particle emitter.
//
// The server sends, after the fx light's state: the particle colour attenuation (mask bit 1),
// the ghost index of the named particle emitter node (bit 4) and of the mount object (bit 8),
// each resolved per connection and marked again every tick while the other side has no ghost
// yet. A client resolves both indices lazily, checks each object's class, and re-finds its
// zone (bumping the record's change stamp) whenever it moves. qfUniversalStaticLight and its
// datablock are the same classes under other names.
#pragma once

#include "game/fx/fxLight.h"
#include "game/fx/particleEmitter.h"
#include "lightingSystem/lightManager.h"

class qfLightObjectData : public fxLightData
{
   typedef fxLightData Parent;

public:
   qfLightObjectData();
   /// A per-effect copy: every field.
   qfLightObjectData(const qfLightObjectData& source, bool clone);
   DECLARE_CONOBJECT(qfLightObjectData);
   static void registerFields();

   /// Refuses a SpotAngle, LocalAmbientAmount or colour that is not finite.
   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;

   /// The first field of this datablock's own that is not finite, or null.
   const char* firstNonFiniteField() const;

   bool staticLight = false;
   bool spotLight = false;
   F32 spotAngle = 1.0f; ///< full cone angle, degrees
   bool advancedLightingModel = true;
   bool effectsDTSObjects = true;
   bool castsShadows = true;
   bool diffuseRestrictZone = false;
   bool ambientRestrictZone = false;
   F32 localAmbientAmount = 0.0f;
   bool smoothSpotLight = false;
   bool doubleSidedAmbient = false;
   StringTableEntry lightingModelName;
   bool useNormals = true;
   S32 mountPoint = 0;
   MatrixF mountTransform = MatrixF(true);
   StringTableEntry emitterEffectName; ///< carried with the datablock for the effects kit

private:
   bool mBadPacket = false;
};

class qfLightObject : public fxLight
{
   typedef fxLight Parent;

public:
   enum
   {
      ParticleColorMask = 1 << 0, ///< ParticleColorAttenuation
      EmitterMask = 1 << 2,       ///< the named emitter's ghost index
      MountMask = 1 << 3,         ///< the mount object's ghost index
      GhostIndexBits = 12,
   };

   qfLightObject();
   DECLARE_CONOBJECT(qfLightObject);
   static void registerFields();

   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void onRemove() override;
   void setTransform(const MatrixF& transform) override;
   void processTick(const Move* move) override;
   void registerLights(LightManager* manager, bool lightingScene) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;
   void resolveAttachedObject() override;
   SceneObject* getAttachedObject() override;
   bool isLightObject() const override { return true; }

   // ---- Virtual operations after fxLight's ----
   /// Client: places the light on its mount object (resolved lazily): a shape's mount node
   /// MountPoint times the datablock's mount transform, else the object's position.
   virtual void updateMount();
   virtual GameBase* getMountObject();

   /// Server: the light ticks after the object and follows it on clients.
   void attachToObject(GameBase* object);
   void detachFromObject();
   /// Ties the light's colour to an emitter directly (the effects kit's light effects).
   void setParticleEmitter(ParticleEmitter* emitter);
   ParticleEmitter* getParticleEmitter() const { return mEmitter; }

   qfLightObjectData* getLightObjectData() const { return mLightObjectData; }
   LightRecord& getLightRecord() { return mLight; }
   S32 getLightZone() const { return mLightZone; }
   S32 getEmitterGhostIndex() const { return mEmitterGhostIndex; }
   S32 getMountGhostIndex() const { return mMountGhostIndex; }
   bool isMounted() const { return mAttached; }

protected:
   /// The datablock's switches copied into the record, type and cone included; false when
   /// the light registers nothing this frame (off, black, or not for this kind of frame).
   bool fillLightRecord(bool lightingScene);
   /// Client: the light's zone, found again after a move (the record's stamp bumped).
   void updateZones();
   /// Client: the emitter colour of the held or resolved emitter, when there is one.
   bool emitterColour(ColorF& colour);
   /// Server: the named emitter node's ghost index on the connection (-1: none yet, which
   /// puts the node in scope everywhere so that it will be ghosted).
   S32 resolveEmitterIndex(NetConnection* connection);
   void renderConeLines();

   qfLightObjectData* mLightObjectData = nullptr;
   bool mNamedEmitterExists = false;
   S32 mEmitterGhostIndex = -1;
   S32 mMountGhostIndex = -1;
   SimObjectPtr<ParticleEmitter> mEmitter;
   SimObjectPtr<GameBase> mMountObject;
   S32 mLightZone = -1;
   F32 mParticleColorAttenuation = 1.0f;
   StringTableEntry mParticleEmitterName;
   /// The emitter was handed over directly, not named: no ghost index to resolve.
   bool mDirectEmitter = false;
};

/// The same datablock under the name missions of static lights use.
class qfUniversalStaticLightData : public qfLightObjectData
{
   typedef qfLightObjectData Parent;

public:
   DECLARE_CONOBJECT(qfUniversalStaticLightData);
};

/// The same light object under the name missions of static lights use.
class qfUniversalStaticLight : public qfLightObject
{
   typedef qfLightObject Parent;

public:
   DECLARE_CONOBJECT(qfUniversalStaticLight);
};
