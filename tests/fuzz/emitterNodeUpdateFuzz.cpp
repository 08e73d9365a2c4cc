// Feeds arbitrary bytes, as a hostile server could send them, to the ghost update of a particle
// emitter node. An accepted read leaves a finite transform and a usable scale. A followed object
// can only come from a ghost index of a connection, and here there is none.
#include "fuzzGhostUpdate.h"
#include "game/fx/particleEmitterNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startFuzzWorld("datablock ParticleEmitterNodeData(FuzzNode) { timeMultiple = 2; };");
   ParticleEmitterNode* ghost = readFuzzedGhost<ParticleEmitterNode>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      if (!isFiniteMatrix(ghost->getTransform()) || ghost->getFollowedObject())
         __builtin_trap();
      const Point3F scale = ghost->getScale();
      if (!std::isfinite(scale.x) || scale.x == 0.0f || !std::isfinite(scale.z) || scale.z == 0.0f)
         __builtin_trap();
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
