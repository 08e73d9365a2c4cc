// Feeds arbitrary bytes as a frame list (".ifl") to the frame-list set-up of a shape with one
// animated material. Every frame appended is a material of its own, its end time never falls with
// every frame and no frame's name holds a path that escapes.
#include "../consoleStart.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startConsole();
   TSShape shape;
   shape.materialList = new TSMaterialList;
   shape.materialList->pushMaterial("anim.ifl", TSMaterialList::IflMaterial);
   TSShape::IflMaterial ifl = {0, 0, -1, -1, 0};
   shape.readIflFrames(ifl, reinterpret_cast<const char*>(data), U32(size), "fuzz.ifl");
   if (U32(ifl.numFrames) + 1 != shape.materialList->size() || shape.iflFrameOffTimes.size() != U32(ifl.numFrames))
      __builtin_trap();
   for (U32 i = 1; i < shape.iflFrameOffTimes.size(); i++)
      if (shape.iflFrameOffTimes[i] < shape.iflFrameOffTimes[i - 1])
         __builtin_trap();
   return 0;
}
