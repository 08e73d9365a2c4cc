// Particle emitters: ParticleEmitterData, the datablock of how an emitter ejects particles
// (how often, how fast, in which directions, which particle kinds, how they blend and fade),
// and ParticleEmitter, the client-side object that ejects, ages, moves and draws them.
//
// An owner (a projectile, a shape image, a vehicle, a player, an emitter node, an explosion)
// makes an emitter with a datablock (its own per-instance copy from cloneWithSubstitutions,
// when the datablock has "$$" statements), registers it and then, every frame or tick, tells
// it where to emit: at a point, along the segment from the last point, along a segment, as a
// burst around a point, or from a transform. Emission is timed: the first particle of a fresh
// emitter comes one period after the start of its first call, what is left of a period
// carries into the next call, and the particles of one call are spread along its segment by
// their time of birth. When the owner is done it calls setDeleteWhenEmpty and forgets the
// emitter, which goes one tick after its last particle has died.
//
// Particles live in blocks the emitter owns (one block sized at registration, then blocks of
// 16) and are linked into a live list (newest first) and a free list; nothing is allocated per
// particle once the blocks have grown. An emitter holds at most 65,536 live particles.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "game/fx/particle.h"
#include "game/gameBase.h"

class zphParticlePool;
class zphParticlePoolData;

class ParticleEmitterData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   enum BlendStyle
   {
      BlendUndefined = 0,
      BlendNormal = 1,
      BlendAdditive = 2,
      BlendSubtractive = 3,
      BlendPremultAlpha = 4,
      BlendUser = 5,
   };
   enum
   {
      BlendFactorUnset = 0xFFFF,
      MaxParticleKinds = 256,      ///< particle datablocks of one emitter
      MaxInitialParticles = 4096,  ///< records allocated at registration
      MaxParticleString = 255,     ///< characters of "particles"
   };

   ParticleEmitterData();
   /// A temporary per-instance copy: every field and the hidden state, both lists (their
   /// entries, not the particle datablocks) and another reference to the emitter texture.
   ParticleEmitterData(const ParticleEmitterData& source, bool clone);
   /// A temporary copy also deletes the temporary particle datablocks in its list.
   ~ParticleEmitterData() override;
   ParticleEmitterData& operator=(const ParticleEmitterData&) = delete;
   DECLARE_CONOBJECT(ParticleEmitterData);
   static void registerFields();
   /// The "blendStyle", "srcBlendFactor" and "dstBlendFactor" tables (the GL factor values),
   /// which other blended effects share.
   static const EnumTable& blendStyleTable();
   static const EnumTable& srcFactorTable();
   static const EnumTable& dstFactorTable();

   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;
   bool allowSubstitutions() const override { return true; }
   /// A copy's substituted values take the repairs of validation: no period below 1 ms and no
   /// negative speed reaches an emitter.
   void onPerformSubstitutions() override;

   /// The datablock itself when the source is null or neither it nor any of its particle
   /// datablocks holds "$$" statements; otherwise a temporary copy with the statements
   /// applied for the source and index, whose particle datablocks with statements are
   /// temporary copies too. The caller owns a copy (an emitter deletes it with itself).
   virtual ParticleEmitterData* cloneWithSubstitutions(const SimObject* source, S32 index = 0);
   /// Its fields' datablocks and the particle datablocks "particles" resolved to.
   void visitDataBlocks(DataBlockVisit visit, void* context) override;
   /// With -1: sets the initial particle count from the longest particle life and the
   /// shortest period (at most MaxInitialParticles) and returns it before the emission
   /// source count multiplies it. Any other request does nothing and returns 0.
   S32 computeInitialListSize(S32 request);
   /// The validation, then the resolution a client's preload makes; results ignored.
   void reload();

   // Script fields, in declaration order.
   S32 ejectionPeriodMS = 100;
   S32 periodVarianceMS = 0;
   F32 ejectionVelocity = 2.0f;
   F32 velocityVariance = 1.0f;
   F32 ejectionOffset = 0.0f;
   F32 thetaMin = 0.0f;
   F32 thetaMax = 90.0f;
   F32 phiReferenceVel = 0.0f;
   F32 phiVariance = 360.0f;
   bool overrideAdvance = false;
   bool orientParticles = false;
   bool orientOnVelocity = true;
   StringTableEntry particleString = nullptr; ///< "particles"; null when never given
   S32 lifetimeMS = 0;
   S32 lifetimeVarianceMS = 0;
   bool useEmitterSizes = false;
   bool useEmitterColors = false;
   S32 blendStyle = BlendUndefined;
   S32 srcBlendFactor = BlendFactorUnset;
   S32 dstBlendFactor = BlendFactorUnset;
   bool sortParticles = false;
   bool reverseOrder = false;
   StringTableEntry textureName = nullptr;
   bool ejectionInvert = false;
   bool fadeColor = false;
   bool fadeAlpha = false;
   bool fadeSize = false;
   zphParticlePoolData* poolData = nullptr;
   S32 poolIndex = 0;
   bool poolDepthFade = false;
   bool poolRadialFade = false;
   bool useEmitterTransform = false;

   // Hidden state.
   Vector<ParticleData*> particleDataBlocks; ///< not owned, except temporary copies in a temporary copy
   Vector<S32> dataBlockIds;                 ///< their ids, in the same order
   S32 initialParticleCount = 0;
   bool mixedInvAlpha = false;        ///< the kinds disagree on useInvAlpha: blend per particle
   bool hasOldStyleParticles = false; ///< some kind uses the cycling texture animation
   TextureHandle textureHandle;
   U8 emissionSourceCount = 1;        ///< the effects kit's path emitters: their number of paths
   S32 poolDataId = 0;                ///< a received pool id the next client preload resolves; 0 none

private:
   /// Validation steps 1 to 9 and 13: the repairs.
   void repairFields();
   /// Steps 14 to 16: the particle datablocks named by "particles".
   bool parseParticleString();
   /// Resolution steps 5 to 9: the blend style and factors from what was given and the kinds.
   void resolveBlend();
   bool validate();
   bool resolve(bool server, char errorBuffer[256]);

   bool mBadPacket = false; ///< the packed form held more particle ids than fit
};

DefineConsoleType(TypeParticleEmitterDataPtr)

class ParticleEmitter : public GameBase
{
   typedef GameBase Parent;

public:
   enum
   {
      KeyCount = ParticleData::KeyCount,
      BlockSize = 16,            ///< particles added per growth
      MaxLiveParticles = 65536,
      MaxBurst = 4096,
   };

   /// The class-wide wind, set by the sky with its own; it pushes every particle in
   /// proportion to its windCoefficient.
   static Point3F windVelocity;

   ParticleEmitter();
   ~ParticleEmitter() override;
   DECLARE_CONOBJECT(ParticleEmitter);

   bool onAdd() override;
   void onRemove() override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   /// Takes only a ParticleEmitterData; a temporary copy becomes the emitter's to delete.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void processTick(const Move* move) override;
   void advanceTime(F32 seconds) override;

   /// Called for every particle at every motion step, after its velocity and base have moved
   /// and before its drawn position is set; the effects kit's emitters move particles here.
   virtual void updateParticleExtra(Particle& particle) {}
   /// Emits from a transform: its z axis is the axis; with useEmitterTransform the particles
   /// live in the emitter's own space, placed at that transform.
   virtual void emitParticlesWithTransform(const MatrixF& transform, const Point3F& point, const Point3F& velocity,
                                           U32 ms);

   /// Emits for ms along the segment from the last position (when asked and known) to point.
   void emitParticles(const Point3F& point, bool useLastPosition, const Point3F& axis, const Point3F& velocity,
                      U32 ms);
   /// Emits for ms along the segment from start to end.
   void emitParticlesAlong(const Point3F& start, const Point3F& end, const Point3F& axis, const Point3F& velocity,
                           U32 ms);
   /// Emits count particles at once in the box around the point that reaches radius to either
   /// side across the normal and radius along it, each ejected about the direction to it.
   void emitParticleBurst(const Point3F& point, const Point3F& normal, F32 radius, const Point3F& velocity,
                          S32 count);
   /// Creates one particle at the head of the live list; null (nothing made, nothing drawn
   /// from the generator) at the live cap.
   Particle* addParticle(const Point3F& position, const Point3F& axis, const Point3F& velocity,
                         const Point3F& thetaAxis, U32 age);
   /// Makes the particles of one ejection at the head of the live list and returns how many;
   /// the engine emitter makes one, the effects kit's emitters one per emission source.
   virtual U32 ejectParticles(const Point3F& position, const Point3F& axis, const Point3F& velocity,
                              const Point3F& thetaAxis, U32 age);
   /// Takes a record at the head of the live list and picks its particle datablock at random;
   /// null (nothing made, nothing drawn from the generator) without particle datablocks or at
   /// the live cap.
   Particle* allocateParticle(ParticleData*& kind);
   /// Moves every live particle by ms.
   void updateParticles(U32 ms);
   /// The particle's colour and size for its age.
   void updateParticleKeys(Particle& particle) const;
   /// Unless the box was set from outside: the box of the live particles' positions.
   void updateParticleBox();
   void setExternalBox(const Box3F& box);
   void setSortPriority(U8 priority);
   U8 getSortPriority() const { return mSortPriority; }
   /// The mean of the live particles' colours; (0, 0, 0, 1) with none.
   ColorF getAverageParticleColor() const;

   void setDeleteWhenEmpty() { mDeleteWhenEmpty = true; }
   bool getDeleteWhenEmpty() const { return mDeleteWhenEmpty; }
   void setColors(const ColorF colors[KeyCount]);
   const ColorF* getColors() const { return mColors; }
   void setSizes(const F32 sizes[KeyCount]);
   void setFadeFactor(F32 fade) { mFadeFactor = fade; }

   ParticleEmitterData* getEmitterData() const { return mEmitterData; }
   /// Its datablock, and when that is its own copy, the datablocks the copy holds.
   void visitDataBlocks(DataBlockVisit visit, void* context) override;
   /// The newest live particle; the rest follow through next.
   const Particle* getLiveParticles() const { return mLiveList; }
   S32 getLiveCount() const { return mLiveCount; }
   S32 getAllocatedCount() const { return mAllocatedCount; }
   const Point3F& getLastPosition() const { return mLastPosition; }
   bool hasLastPosition() const { return mHasLastPosition; }
   const Point3F& getReferencePoint() const { return mReferencePoint; }
   U32 getTimeToNextParticle() const { return mNextParticleTime; }
   S32 getLifetime() const { return mLifetimeMS; }
   S32 getElapsedTime() const { return mElapsedTimeMS; }
   bool ownsDataBlock() const { return mOwnsDataBlock; }

   /// The effects kit's pool that draws this emitter's particles, set before registration.
   void setParticlePool(zphParticlePool* pool) { mParticlePool = pool; }
   zphParticlePool* getParticlePool() const { return mParticlePool; }
   /// The particle lighting of the drawing (a two-pass pool turns it off).
   void setLightingActive(bool active) { mLightingActive = active; }

   // Drawing, shared with the effects kit's particle pool.
   void setupParticleLighting(bool anyLit);
   void resetLightingState();
   /// The mixed path's per-particle blend and texture; state is the current inverse-alpha
   /// state, updated.
   void setupParticleTexture(const Particle& particle, U8& state, U32 srcFactor, U32 dstFactor) const;
   void setupParticleColor(const Particle& particle);
   void renderBillboardParticle(const Particle& particle, const Point3F basePoints[4], const MatrixF& cameraRotation,
                                F32 spinFactor);
   void renderOrientedParticle(const Particle& particle, const Point3F& cameraPosition);

private:
   /// Moves one particle by t seconds and sets its drawn position and keys.
   void stepParticle(Particle& particle, F32 t);
   /// Brings the count newest particles up to date by ms, freeing those already dead.
   void advanceNewest(U32 count, U32 ms);
   /// Returns the particle after prev (the live list's head when prev is null) to the free list.
   void freeLiveParticle(Particle* prev, Particle* particle);
   /// The next ejection period: the datablock's, with its spread.
   U32 nextPeriod() const;
   /// Whether emission has ended: the emitter is dead or its lifetime has passed.
   bool emissionOver() const;
   /// Joins the client's scene graph, container and process list once it has a live particle.
   void joinSceneWhenLive();
   /// The texture coordinates of a particle's quad corners, in drawing order.
   void getParticleTexCoords(const Particle& particle, Point2F corners[4]) const;
   /// Allocates a block of count particles onto the free list.
   void addBlock(U32 count);
   void freeBlocks();

   TextureHandle mLightingTexture;
   bool mLightingActive = false;
   bool mCurrentLighting = false;
   bool mDead = false;
   ParticleEmitterData* mEmitterData = nullptr;
   bool mDeleteWhenEmpty = false;
   bool mDeleteOnTick = false;
   F32 mSizes[KeyCount];
   ColorF mColors[KeyCount];
   U32 mInternalClock = 0;    ///< ms of emission time; turns phiReferenceVel
   U32 mNextParticleTime = 0; ///< ms left of the current period after the last call
   Point3F mLastPosition = Point3F(0.0f, 0.0f, 0.0f);
   bool mHasLastPosition = false;
   S32 mLifetimeMS = 0;
   S32 mElapsedTimeMS = 0;
   Vector<Particle*> mBlocks;
   Particle* mFreeList = nullptr;
   Particle* mLiveList = nullptr;
   S32 mAllocatedCount = 0;
   S32 mLiveCount = 0;
   F32 mFadeFactor = 1.0f;
   bool mHasExternalBox = false;
   bool mOwnsDataBlock = false;
   Point3F mReferencePoint = Point3F(0.0f, 0.0f, 0.0f);
   U8 mSortPriority = 0;
   zphParticlePool* mParticlePool = nullptr;
   bool mLiveCapWarned = false;  ///< the caps warn once an emitter
   bool mBurstCapWarned = false;
};
