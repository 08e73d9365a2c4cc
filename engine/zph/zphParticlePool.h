// The effects kit's particle pool: a client-side scene object that gathers the particles of
// several emitters of one performance so that they are drawn together in one order. An
// emitter whose datablock names a pool datablock is given its pool before it registers; it
// joins the pool when it is added, tells it whenever its box changes and leaves it when it is
// removed, and while it belongs to a pool it draws nothing itself. This holds what the
// emitters need of a pool: their list, the pool's box, its blend factors (the first emitter's)
// and the smallest sort priority of its emitters. A pool is keyed by the pool datablock its
// emitters name and a pool index, and listed by the choreographer whose effects made it; a pool
// that loses its last emitter leaves that choreographer and deletes itself 500 ms of simulation
// time later.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "game/gameBase.h"
#include "zph/zphChoreographer.h"

class ParticleEmitter;
struct Particle;

class zphParticlePoolData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   enum PoolType
   {
      Normal = 0,  ///< one depth-sorted pass
      TwoPass = 1, ///< a base-colour pass and an additive faded pass, drawn unlit
   };

   zphParticlePoolData() = default;
   zphParticlePoolData(const zphParticlePoolData& source, bool clone);
   DECLARE_CONOBJECT(zphParticlePoolData);
   static void registerFields();

   void packData(BitStream* stream) override;
   /// A pool kind other than the two marks the datablock bad.
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;

   S32 poolType = Normal;
   ColorF baseColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f); ///< the two-pass pool's first pass
   F32 blendWeight = 1.0f;                             ///< the two-pass pool's second pass

private:
   bool mBadPacket = false;
};

/// One collected particle of a pool's drawing, with its sort key and its emitter.
struct zphPoolRecord
{
   const Particle* particle;
   F32 key;
   const ParticleEmitter* emitter;
};
static_assert(sizeof(zphPoolRecord) == 24, "a pool record is a particle, a key and an emitter");

DefineConsoleType(TypezphParticlePoolDataPtr)

class zphParticlePool : public GameBase
{
   typedef GameBase Parent;

public:
   enum
   {
      InitialSortPriority = 127,
      DeleteDelayMS = 500, ///< after the last emitter has left
   };

   zphParticlePool();
   /// Every remaining emitter forgets the pool, the pool leaves its choreographer; a temporary
   /// datablock copy goes with it.
   ~zphParticlePool() override;
   DECLARE_CONOBJECT(zphParticlePool);

   /// Joins the client's scene (its box covers its emitters as they grow).
   bool onAdd() override;
   void onRemove() override;
   /// Takes only a zphParticlePoolData.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   /// One translucent image a state and key, sorted at the box point nearest the camera.
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   /// Draws every emitter's particles together: "normal" in one depth order, "two-pass" as a
   /// base-colour pass and an additive faded pass.
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   /// Appends the emitter (a two-pass pool turns its particle lighting off first); the first
   /// emitter gives the pool its blend factors.
   void addEmitter(ParticleEmitter* emitter);
   /// Removes its first occurrence; a pool left empty leaves its choreographer and deletes
   /// itself DeleteDelayMS later.
   void removeEmitter(ParticleEmitter* emitter);
   /// Grows the pool's box to hold the emitter's box.
   void updateBox(ParticleEmitter* emitter);
   /// Lowers the pool's sort priority to the value when it is smaller, compared as signed bytes.
   void lowerSortPriority(U8 priority);

   /// The key a choreographer finds the pool by: the pool datablock as the emitters name it
   /// and the pool index.
   void setKey(const zphParticlePoolData* keyData, S32 poolIndex);
   const zphParticlePoolData* getKeyData() const { return mKeyData; }
   S32 getPoolIndex() const { return mPoolIndex; }
   /// The choreographer that lists the pool; it clears the link when it goes.
   void setChoreographer(zphChoreographer* choreographer) { mChoreographer = choreographer; }
   zphChoreographer* getChoreographer() const { return mChoreographer; }

   const Vector<ParticleEmitter*>& getEmitters() const { return mEmitters; }

   /// The "normal" drawing's order: every live particle of the emitters (in emitter order, each
   /// in its list order) keyed by its depth along the view direction, largest key first; equal
   /// keys keep their collection order.
   static void collectByDepth(const Vector<ParticleEmitter*>& emitters, const Point3F& view,
                              Vector<zphPoolRecord>& records);
   /// The "two-pass" drawing's records: the particles of the fading emitters (poolDepthFade or
   /// poolRadialFade) keyed by their distance from the camera, then the others keyed 0; returns
   /// the largest distance (0 without fading emitters).
   static F32 collectForTwoPass(const Vector<ParticleEmitter*>& emitters, const Point3F& camera,
                                Vector<zphPoolRecord>& records);
   /// The second pass's colour factor of a particle: with radial fading and a half range h above
   /// 0.0001, the square of its distance from the radial centre over h (at most 1); with depth
   /// fading and a range above 0.0001, times (range - key) / h for a key past the middle; then
   /// times the weight.
   static F32 secondPassFactor(bool radialFade, bool depthFade, F32 radialDistance, F32 key, F32 range, F32 weight);
   /// The records every pool's drawing reuses (they only grow).
   static Vector<zphPoolRecord>& sharedRecords();
   U8 getSortPriority() const { return mSortPriority; }
   U32 getSrcBlendFactor() const { return mSrcBlendFactor; }
   U32 getDstBlendFactor() const { return mDstBlendFactor; }

private:
   void leaveChoreographer();
   void renderNormal(SceneState* state, const MatrixF& cameraRotation, const Point3F& viewDirection);
   void renderTwoPass(SceneState* state, const MatrixF& cameraRotation);

   zphParticlePoolData* mPoolData = nullptr;
   const zphParticlePoolData* mKeyData = nullptr;
   S32 mPoolIndex = 0;
   SimObjectPtr<zphChoreographer> mChoreographer; ///< cleared when the choreographer goes first
   Vector<ParticleEmitter*> mEmitters; ///< not owned
   U8 mSortPriority = InitialSortPriority;
   U32 mSrcBlendFactor = 0;
   U32 mDstBlendFactor = 0;
   bool mBoxSet = false; ///< the box holds an emitter's box; a fresh pool starts from none
};
