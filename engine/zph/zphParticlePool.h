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

#include "core/vector.h"
#include "game/gameBase.h"

class ParticleEmitter;
class zphChoreographer;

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
   void unpackData(BitStream* stream) override;

   S32 poolType = Normal;
};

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

   /// Takes only a zphParticlePoolData.
   bool onNewDataBlock(GameBaseData* dataBlock) override;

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
   U8 getSortPriority() const { return mSortPriority; }
   U32 getSrcBlendFactor() const { return mSrcBlendFactor; }
   U32 getDstBlendFactor() const { return mDstBlendFactor; }

private:
   void leaveChoreographer();

   zphParticlePoolData* mPoolData = nullptr;
   const zphParticlePoolData* mKeyData = nullptr;
   S32 mPoolIndex = 0;
   zphChoreographer* mChoreographer = nullptr;
   Vector<ParticleEmitter*> mEmitters; ///< not owned
   U8 mSortPriority = InitialSortPriority;
   U32 mSrcBlendFactor = 0;
   U32 mDstBlendFactor = 0;
   bool mBoxSet = false; ///< the box holds an emitter's box; a fresh pool starts from none
};
