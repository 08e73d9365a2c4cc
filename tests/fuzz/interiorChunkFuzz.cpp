// Feeds arbitrary bytes to the lighting cache reader and restores every interior chunk it
// accepts onto a placed interior, as the lighting pass restores one: the writer's grey lamp room
// (one 64 x 64 light map), a client ghost kept for the run with its light-map handle, light maps
// as PNG. A chunk the restore refuses must leave the instance's own light maps and vertex
// colours as they were; one it takes must leave an own copy of the first map it stored.
#include "../consoleStart.h"
#include "fuzzScratch.h"
#include "core/bitStream.h"
#include "core/memStream.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorResource.h"
#include "lightingSystem/interiorProxy.h"
#include "lightingSystem/persistInfo.h"
#include "lightingSystem/sceneLighting.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"
#include "sim/netStringTable.h"
#include <cstdint>
#include <filesystem>
#include <vector>

namespace
{
/// The room and its texture, copied from the seeds into the working directory once.
const char* const RoomFile = "fuzzInteriors/lampRoomGrey.dif";
const char* const WallTexture = "fuzzInteriors/wall.png";

/// The ghost of a server instance of the room: made from the instance's initial update and
/// registered on the client side, so that it holds its own light-map handle.
InteriorInstance* keptRoom()
{
   static SimObjectPtr<InteriorInstance> sGhost;
   if (sGhost)
      return sGhost;
   static InteriorInstance* sServer = nullptr;
   if (!sServer)
   {
      fuzzSimSetup();
      TextureManager::create();
      SceneGraphWorld::create();
      NetStringTable::create();
      ResourceManager->registerExtension(".dif", InteriorResource::create);
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      std::filesystem::create_directories("fuzzInteriors");
      std::filesystem::copy_file(VELMAR_FUZZ_SEEDS "/difResource/lampRoomGrey.dif", RoomFile,
                                 std::filesystem::copy_options::overwrite_existing);
      ResourceManager->addCreatedPath(RoomFile);
      // Its one material's texture: a client ghost loads it before it is added.
      std::filesystem::copy_file(VELMAR_FUZZ_SEEDS "/bitmapPng/png-rgb.png", WallTexture,
                                 std::filesystem::copy_options::overwrite_existing);
      ResourceManager->addCreatedPath(WallTexture);
      sServer = new InteriorInstance;
      sServer->setDataField(StringTable->insert("interiorFile"), nullptr, RoomFile);
      if (!sServer->registerObject())
         __builtin_trap();
   }
   std::vector<U8> update(1500);
   BitStream out(update.data(), S32(update.size()));
   sServer->packUpdate(nullptr, 0xFFFFFFFF, &out);
   InteriorInstance* ghost = new InteriorInstance;
   ghost->setNetFlags(ghost->getNetFlags() | NetObject::IsGhost);
   BitStream in(update.data(), S32(out.getPosition()));
   ghost->unpackUpdate(nullptr, &in);
   if (NetConnection::hasLastError() || !ghost->registerObject() || !ghost->getNumDetailLevels())
      __builtin_trap();
   sGhost = ghost;
   return ghost;
}

/// What a refused restore must leave alone: each own map's bytes (empty where there is none)
/// and every detail's vertex colours.
struct RoomState
{
   std::vector<std::vector<U8>> maps;
   std::vector<ColorI> colours;

   explicit RoomState(InteriorInstance& room)
   {
      for (U32 d = 0; d < room.getNumDetailLevels(); d++)
      {
         const Interior& detail = *room.getDetailInterior(d);
         for (U32 i = 0; i < detail.mLightMaps.size(); i++)
         {
            const GBitmap* own = SceneLighting::InteriorProxy::ownCopy(detail, room, i);
            maps.emplace_back();
            if (own)
               maps.back().assign(own->getBits(), own->getBits() + own->getWidth() * own->getHeight() * own->getBytesPerPixel());
         }
         const Vector<ColorI>& set = room.getVertexColors(d);
         colours.insert(colours.end(), set.begin(), set.end());
      }
   }

   bool operator==(const RoomState& other) const { return maps == other.maps && colours == other.colours; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startConsole();
   InteriorInstance* room = keptRoom();
   PersistInfo::Options options;
   std::vector<uint8_t> bytes(data, data + size);
   MemStream in(U32(bytes.size()), bytes.data(), true, false);
   PersistInfo info;
   if (!info.read(in, "fuzz.ml", options))
      return 0;

   for (PersistInfo::PersistChunk* chunk : info.mChunks)
   {
      if (chunk->mChunkType != PersistInfo::PersistChunk::InteriorChunkType)
         continue;
      SceneLighting::InteriorProxy proxy(room);
      if (!proxy.validate())
         __builtin_trap();
      const RoomState before(*room);
      if (!proxy.restoreFromChunk(*chunk))
      {
         if (!(RoomState(*room) == before))
            __builtin_trap();
         continue;
      }
      const auto& stored = static_cast<const PersistInfo::InteriorChunk&>(*chunk);
      const Interior& detail = *room->getDetailInterior(0);
      if (!stored.mDetailLightMapCount.empty() && stored.mDetailLightMapCount[0] > 0 &&
          !SceneLighting::InteriorProxy::ownCopy(detail, *room, stored.mDetailLightMapIndices[0]))
         __builtin_trap();
   }
   return 0;
}
