// Feeds arbitrary bytes to the lighting cache reader, once with interior light maps as PNG and
// once in the raw form with vertex lighting on (the first byte chooses). A file the reader
// accepts must write and read back to the same chunk list, and is then restored onto a fixture
// scene as the lighting pass restores one: a flat terrain block, kept for the run, whose file's
// CRC the seeds' terrain chunks carry (FixtureCrc), behind a mission chunk of CRC 17. A restore
// that matches copies the chunk's light map into the block's.
#include "../consoleStart.h"
#include "fuzzScratch.h"
#include "core/memStream.h"
#include "lightingSystem/persistInfo.h"
#include "lightingSystem/terrainProxy.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"
#include <cstdint>
#include <vector>

namespace
{
/// Room for what an accepted file writes back; a larger one is not written.
const U32 WriteRoom = 8u << 20;
/// The mission chunk's CRC the fixture scene expects: the version 17 with a mission CRC of 0.
const U32 FixtureMissionCrc = 17;
/// The CRC of the fixture's terrain file, made in memory and so never read from a file.
const U32 FixtureCrc = ResourceObject::InvalidCrc;

/// The fixture scene's terrain block, registered once for the run with a light map.
TerrainBlock* fixtureTerrain()
{
   static TerrainBlock* sBlock = nullptr;
   if (sBlock)
      return sBlock;
   fuzzSimSetup();
   TerrainFile* file = new TerrainFile;
   file->buildGridMap();
   if (!ResourceManager->addNewResource("fuzz/flat.ter", file, true))
      __builtin_trap();
   sBlock = new TerrainBlock;
   sBlock->setDataField(StringTable->insert("terrainFile"), nullptr, "fuzz/flat.ter");
   if (!sBlock->registerObject())
      __builtin_trap();
   sBlock->createLightMap();
   if (sBlock->getFileCRC() != FixtureCrc)
      __builtin_trap();
   return sBlock;
}

/// Restores the file onto the fixture scenes of one and of two terrains (the second object of
/// the larger one the same block again); a restore that succeeds must leave the block's light
/// map the last chunk's, bit 0 set in every texel.
void restoreOntoFixture(PersistInfo& info)
{
   TerrainBlock* block = fixtureTerrain();
   SceneLighting::TerrainProxy first(block), second(block);
   if (!first.validate() || !second.validate())
      __builtin_trap();
   Vector<SceneLighting::ObjectProxy*> scene;
   scene.push_back(&first);
   if (info.mChunks.size() == 3)
      scene.push_back(&second);
   if (!SceneLighting::restoreScene(info, scene, FixtureMissionCrc))
      return;
   const auto& last = static_cast<const PersistInfo::TerrainChunk&>(*info.mChunks.last());
   const U16* texels = reinterpret_cast<const U16*>(block->getLightMap()->getAddress(0, 0));
   for (U32 i = 0; i < TerrainBlock::LightMapSize * TerrainBlock::LightMapSize; i++)
      if (texels[i] != last.mLightMap[i] || !(texels[i] & 1))
         __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startConsole();
   fixtureTerrain();
   if (size < 1)
      return 0;
   PersistInfo::Options options;
   options.quality = data[0] & 1;
   options.vertexLighting = (data[0] & 2) != 0;
   std::vector<uint8_t> bytes(data + 1, data + size);
   MemStream in(U32(bytes.size()), bytes.data(), true, false);
   PersistInfo info;
   if (!info.read(in, "fuzz.ml", options))
      return 0;

   std::vector<uint8_t> written(WriteRoom);
   MemStream out(WriteRoom, written.data(), false, true);
   // Vertex lighting reads no light maps, so the light-map lists write empty and read back so.
   if (!info.write(out, options))
      return 0;
   MemStream back(out.getPosition(), written.data(), true, false);
   PersistInfo again;
   if (!again.read(back, "written.ml", options) || again.mChunks.size() != info.mChunks.size())
      __builtin_trap();
   for (U32 i = 0; i < info.mChunks.size(); i++)
      if (again.mChunks[i]->mChunkType != info.mChunks[i]->mChunkType ||
          again.mChunks[i]->mChunkCRC != info.mChunks[i]->mChunkCRC)
         __builtin_trap();
   restoreOntoFixture(info);
   return 0;
}
