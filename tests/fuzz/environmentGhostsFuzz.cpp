// Feeds arbitrary bits to the unpackUpdate of a water block, a sky or a sun, as a server's
// update would arrive: the first byte picks the class (0 water, 1 sky, 2 sun; the rest of 3),
// the others are the update. A fresh client copy reads it; one that takes it is added as the
// ghost of a remote server's object is (textures, the material list, depth maps, the terrain
// search), then reads the same bits again as a later update. The sky's seeds name an empty
// material list that the target provides.
#include "core/bitStream.h"
#include "fuzzScratch.h"
#include "dgl/gTexManager.h"
#include "dgl/materialList.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"
#include "terrain/sky.h"
#include "terrain/sun.h"
#include "terrain/waterBlock.h"

namespace
{
void setup()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   fuzzSimSetup();
   ResourceManager->registerExtension(".dml", MaterialList::createFromDml);
   TextureManager::create();
   SceneGraphWorld::create();
   ResourceManager->addNewResource("fuzz/sky.dml", new MaterialList, true);
}

template <class T> void receive(U8* buffer, S32 size)
{
   NetConnection::clearLastError();
   BitStream first(buffer, size);
   T* ghost = new T;
   ghost->setNetFlags(NetObject::IsGhost);
   ghost->unpackUpdate(nullptr, &first);
   if (NetConnection::hasLastError() || !ghost->registerObject())
   {
      delete ghost;
      return;
   }
   NetConnection::clearLastError();
   BitStream again(buffer, size);
   ghost->unpackUpdate(nullptr, &again);
   ghost->deleteObject();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 1 || size > BitStream::MaxPacketSize)
      return 0;
   setup();
   U8 buffer[BitStream::MaxPacketSize];
   for (size_t i = 1; i < size; i++)
      buffer[i - 1] = data[i];
   const S32 length = S32(size - 1);
   switch (data[0] % 3)
   {
      case 0:
         receive<WaterBlock>(buffer, length);
         break;
      case 1:
         receive<Sky>(buffer, length);
         break;
      default:
         receive<Sun>(buffer, length);
         break;
   }
   return 0;
}
