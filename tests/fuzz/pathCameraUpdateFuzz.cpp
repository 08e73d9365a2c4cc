// Feeds arbitrary bytes, as a hostile server could send them, to the ghost update of a path
// camera: the shape base's part, then the state, heading, look points, position, target and
// knot window. A read the camera accepts leaves a window of 1 to 20 knots (or none yet), a
// position on it, and a finite transform when the camera is evaluated there.
#include "fuzzGhostUpdate.h"
#include "game/pathCamera.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startFuzzWorld("datablock PathCameraData(FuzzPath) { category = \"fuzz\"; };");
   PathCamera* ghost = readFuzzedGhost<PathCamera>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      const S32 count = ghost->getNodeCount();
      if (count < 0 || count > PathCamera::NodeWindow || count != ghost->getSpline().size())
         std::abort();
      const F32 position = ghost->getPathPosition();
      if (!std::isfinite(position))
         std::abort();
      if (count > 0 && (position < F32(ghost->getNodeBase()) || position > F32(ghost->getNodeBase() + count - 1)))
         std::abort();
      MatrixF transform;
      ghost->evaluateAt(position, &transform);
      for (S32 i = 0; i < 16; i++)
         if (!std::isfinite(transform[i]))
            std::abort();
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
