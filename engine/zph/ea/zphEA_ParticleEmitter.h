// The particle emitter adapter: runs one emitter for an effect on a client. A plain
// ParticleEmitterData gets the engine emitter, the kit's four shaped datablocks their kit
// emitters (substituted against the choreographer). Every update in scope it emits at the
// effect's transform for the step; when the emitter datablock names a pool datablock, the
// emitter is drawn by the choreographer's pool for (pool datablock, pool index), made by the
// first emitter that asks. At the end the emitter is left to die out on its own: it deletes
// itself after its last particle.
//
// Per-effect copies of the emitter datablock and of its particle datablocks with statements
// belong to the emitter, which frees them with itself, so the shared datablocks never change.
#pragma once

#include "game/fx/particleEmitter.h"
#include "zph/ea/zphEA_Adapter.h"

class zphEA_ParticleEmitter : public zphEffectWrapper
{
   typedef zphEffectWrapper Parent;

public:
   DECLARE_CONOBJECT(zphEA_ParticleEmitter);
   ~zphEA_ParticleEmitter() override;
   /// Keeps a ParticleEmitterData of any kind.
   void ea_set_datablock(SimDataBlock* effect) override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;

   /// The emitter running now; null before the start and after the finish.
   ParticleEmitter* getEmitter() const { return mEmitter; }
   ParticleEmitterData* getEmitterData() const { return mData; }
   /// The exact classes the adapter plays: the engine's datablock and the kit's four kinds.
   static bool acceptsDataBlock(const SimDataBlock* effect);

private:
   /// The emitter datablock itself, or its per-effect copy when it or one of its particle
   /// datablocks carries statements.
   ParticleEmitterData* substitutedData();
   /// The emitter for the datablock's kind, given the datablock; null when it refuses it.
   ParticleEmitter* makeEmitter(ParticleEmitterData* data);
   /// The choreographer's pool for the datablock's pair, made when it has none; null on failure.
   zphParticlePool* findOrMakePool(ParticleEmitterData* data);
   /// The emitter's colour fade and, for a kit emitter, its speed and offset fade.
   static void setEmitterFade(ParticleEmitter* emitter, F32 fade);

   ParticleEmitterData* mData = nullptr; ///< shared; the per-effect copy goes to the emitter
   SimObjectPtr<ParticleEmitter> mEmitter;
   bool mUseForcedBox = false;
};

class zphEA_ParticleEmitterDesc
   : public zphEA_Desc<ParticleEmitterData, zphEA_ParticleEmitter, zphEA_Stop::InfiniteLife, zphEA_Side::Never,
                       zphEA_Side::Always, true>
{
public:
   bool testEffectType(const SimDataBlock* effect) const override
   {
      return zphEA_ParticleEmitter::acceptsDataBlock(effect);
   }
};
