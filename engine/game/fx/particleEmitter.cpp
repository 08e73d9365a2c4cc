// Particle emitters: the datablock and the client-side object.
#include "game/fx/particleEmitter.h"

IMPLEMENT_CO_DATABLOCK(ParticleEmitterData);
IMPLEMENT_CONOBJECT(ParticleEmitter);
ConsoleDatablockType(ParticleEmitterData)

bool ParticleEmitter::onNewDataBlock(GameBaseData* dataBlock)
{
   return dynamic_cast<ParticleEmitterData*>(dataBlock) && Parent::onNewDataBlock(dataBlock);
}

void ParticleEmitter::setColors(const Vector<ColorF>& colors)
{
   mColors = colors;
}

void ParticleEmitter::emitParticles(const Point3F& point, bool, const Point3F&, const Point3F&, U32)
{
   // No particle kind ejects yet: the emitter only follows where it is told to emit.
   mLastPoint = point;
}

void ParticleEmitter::emitParticlesAlong(const Point3F&, const Point3F& end, const Point3F&, const Point3F&, U32)
{
   mLastPoint = end;
}
