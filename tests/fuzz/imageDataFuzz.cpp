// Feeds arbitrary bytes as the network form of a mounted image's datablock to its unpack, then
// runs a client's preload against the weapon shape of the seeds (written as
// "fuzzShapes/gun.dts"). Whatever arrives, a preload that succeeds leaves every state's
// transitions, kinds, sequences and emitter node inside the table and the shape, and a missing
// shape, a broken record or an index the shape lacks fails the preload with an error.
#include "core/bitStream.h"
#include "fuzzScratch.h"
#include "game/shapeImage.h"
#include "platform/platform.h"
#include "ts/tsShape.h"
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
bool inTable(S32 state)
{
   return state >= -1 && state < ShapeBaseImageData::MaxStates;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   fuzzWeaponShape();
   std::vector<uint8_t> bytes(data, data + size);
   if (bytes.empty())
      bytes.push_back(0);
   BitStream stream(bytes.data(), S32(bytes.size()));
   ShapeBaseImageData image;
   image.unpackData(&stream);
   if (!image.shapeName || Platform::strlen(image.shapeName) > 255)
      __builtin_trap();
   char error[256] = "";
   if (!image.preload(false, error))
      return 0;
   const TSShape* shape = image.getShape();
   if (!shape || !std::isfinite(image.mass) || !std::isfinite(image.shellVelocity))
      __builtin_trap();
   for (const ShapeBaseImageData::StateData& s : image.state)
   {
      const S32 transitions[] = {s.transition.loaded[0],  s.transition.loaded[1], s.transition.ammo[0],
                                 s.transition.ammo[1],    s.transition.target[0], s.transition.target[1],
                                 s.transition.wet[0],     s.transition.wet[1],    s.transition.trigger[0],
                                 s.transition.trigger[1], s.transition.timeout};
      for (const S32 t : transitions)
         if (!inTable(t))
            __builtin_trap();
      if (s.loaded >= ShapeBaseImageData::StateData::NumLoadedStates ||
          s.spin >= ShapeBaseImageData::StateData::NumSpinStates ||
          s.recoil >= ShapeBaseImageData::StateData::NumRecoilStates)
         __builtin_trap();
      if (s.sequence < -1 || s.sequence >= S32(shape->sequences.size()) || s.sequenceVis < -1 ||
          s.sequenceVis >= S32(shape->sequences.size()) || s.emitterNode < -1 ||
          s.emitterNode >= S32(shape->nodes.size()) || !std::isfinite(s.timeoutValue))
         __builtin_trap();
      if (s.emitter || s.sound)
         __builtin_trap(); // no such datablocks exist here
   }
   return 0;
}
