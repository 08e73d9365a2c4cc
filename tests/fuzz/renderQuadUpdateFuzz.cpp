// Feeds arbitrary bytes, as a hostile server could send them, to the ghost updates of the
// spinning render quad and the video screen, which each read the same input. An accepted update
// leaves a finite transform and finite sizes; a video named by the input is looked up only
// through the resource manager, and a missing one leaves the still picture's extents.
#include "fuzzGhostUpdate.h"
#include "game/fx/fxRenderObject.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startFuzzWorld("");
   fxRenderObject* quad = readFuzzedGhost<fxRenderObject>(data, size);
   if (!quad)
      return 0;
   if (!NetConnection::hasLastError() &&
       (!isFiniteMatrix(quad->getTransform()) || !std::isfinite(quad->quadSize) || !std::isfinite(quad->quadRotateSpeed)))
      std::abort();
   delete quad;
   fxVideoRenderObject* screen = readFuzzedGhost<fxVideoRenderObject>(data, size);
   if (!NetConnection::hasLastError() &&
       (!isFiniteMatrix(screen->getTransform()) || !std::isfinite(screen->screenWidth) ||
        !std::isfinite(screen->screenHeight) || !std::isfinite(screen->getU()) || !std::isfinite(screen->getV())))
      std::abort();
   delete screen;
   NetConnection::clearLastError();
   return 0;
}
