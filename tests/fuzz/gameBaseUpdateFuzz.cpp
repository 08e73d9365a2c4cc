// Feeds arbitrary bytes, as a hostile server could send them, to the ghost update of a game
// object: a new TestShape ghost reads them through its unpackUpdate (the shared GameBase state,
// then its own). Datablocks of three classes exist, so a datablock id may name one the object
// takes (3), one of another game class (4) or one that is no game datablock at all (5). A read
// that the object accepts leaves a usable scale and a datablock of its own class.
#include "../game/testShapeData.h"
#include "audio/audioDataBlock.h"
#include "core/bitStream.h"
#include "fuzzScratch.h"
#include "game/fx/explosion.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdlib>

namespace
{
void startWorld()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   fuzzSimSetup();
   defaultTestShapeData();
   Con::evaluate("datablock ExplosionData(FuzzBlast) { category = \"fuzz\"; };"
                 "datablock AudioDescription(FuzzSound) { volume = 1; };");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > BitStream::MaxPacketSize)
      return 0;
   startWorld();
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data, size);
   BitStream stream(bytes, S32(size));
   TestShape* ghost = new TestShape;
   ghost->setNetFlags(NetObject::IsGhost);
   NetConnection::clearLastError();
   ghost->unpackUpdate(nullptr, &stream);
   if (!NetConnection::hasLastError())
   {
      const Point3F scale = ghost->getScale();
      if (!std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z) || scale.x == 0.0f ||
          scale.y == 0.0f || scale.z == 0.0f)
         std::abort();
      if (ghost->getDataBlock() && ghost->getDataBlock() != defaultTestShapeData())
         std::abort();
   }
   delete ghost;
   return 0;
}
