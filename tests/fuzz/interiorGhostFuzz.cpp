// Feeds arbitrary bytes to InteriorInstance::unpackUpdate of two ghosts: one being made (the
// initial update names its file, CRC and state) and one already added over a resource with ten
// triggerable lights, so that the light groups, placements, skins and audio references of later
// updates are read against real light sets. Bad values must be refused, never applied.
#include "fuzzKeptGhost.h"
#include "fuzzScratch.h"
#include "core/bitStream.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorResource.h"
#include "sim/netConnection.h"
#include <vector>

namespace
{
const char* const FileName = "fuzz/lights.dif";

/// One detail level: a surface with ten light slots and ten triggerable lights of two states.
Interior* makeLitInterior()
{
   Interior* itr = new Interior;
   itr->mFileVersion = 14;
   itr->mBoundingBox = Box3F(-1, -1, -1, 1, 1, 1);
   Interior::Surface surface = {};
   surface.lightCount = 10;
   itr->mSurfaces.push_back(surface);
   // The surface's texture generator (index 0), as a read file always has one: a client ghost
   // prepares its interior for drawing and reads it.
   itr->mTexGens.push_back(Interior::TexGenPlanes{PlaneF(1, 0, 0, 0), PlaneF(0, 1, 0, 0)});
   itr->mNumLightStateEntries = 10;
   for (U32 light = 0; light < 10; light++)
   {
      itr->mLightNames.push_back(U8('a' + light));
      itr->mLightNames.push_back(0);
      itr->mAnimatedLights.push_back({2 * light, 2 * light, 2, Interior::TriggerableLoop, 1000});
      for (U32 state = 0; state < 2; state++)
      {
         itr->mLightStates.push_back({U8(100 * state), 0, 0, 400 * state, itr->mStateData.size(), 1});
         itr->mStateData.push_back({0, Interior::NoIntensityMap, U16(light)});
      }
   }
   itr->mNumTriggerableLights = 10;
   return itr;
}

/// The initial update of a ghost over the lit resource: its file, an identity placement, unit
/// scale, the base skin and nothing else.
std::vector<U8> initialUpdate()
{
   std::vector<U8> buffer(512);
   BitStream initial(buffer.data(), S32(buffer.size()));
   initial.writeFlag(true);
   initial.write(U32(ResourceObject::InvalidCrc));
   initial.writeString(FileName);
   initial.writeFlag(false);
   const MatrixF identity(true);
   for (U32 i = 0; i < 16; i++)
      initial.write(identity[i]);
   for (U32 i = 0; i < 3; i++)
      initial.write(1.0f);
   initial.writeFlag(false);
   initial.writeString("base");
   for (U32 i = 0; i < 6; i++)
      initial.writeFlag(false);
   buffer.resize(initial.getPosition());
   return buffer;
}

void start()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   fuzzSimSetup();
   InteriorResource* resource = new InteriorResource;
   resource->addDetailLevel(makeLitInterior());
   ResourceManager->addNewResource(FileName, resource, true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   start();
   static const std::vector<U8> initial = initialUpdate();
   readIntoFreshAndKeptGhost<InteriorInstance>(data, size, initial);
   NetConnection::clearLastError();
   return 0;
}
