// The ".ter" reader through compact inputs: the target supplies the heights (rolling ground,
// the same for every input) and expands the input into the rest of a file, which goes through
// the reader's checks; a terrain it accepts takes the grid map built once for those heights and
// is queried as the whole-file target queries it (fuzzTerrainQueries.h). Inputs of a few
// hundred bytes reach the version, material map, name, alpha map, script and truncation checks.
//
// Input, read in order (missing bytes are zeros):
//   version (U8)
//   material map: U8 length n, then n bytes, repeated over the 65,536 squares
//   eight material names: U8 length and the characters each, as in the file
//   for each named slot (versions 2 and 3) its alpha map: U8 length n, n bytes, repeated
//   two scripts (version 3): U16 length and the characters each, written with a U32 length
//   a cut (U32): when not 0, the assembled file keeps only its first cut % size bytes
// The grid's material bits stay those of the supplied ground (only drawing reads them), and no
// square is empty: the empty flags are the whole-file target's, as walking the grid for them
// would cost every input as much as the rest of it.
#include "fuzzTerrainQueries.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
/// The input, byte by byte; past its end every byte is 0.
class InputCursor
{
public:
   InputCursor(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
   U8 byte() { return mAt < mSize ? mData[mAt++] : 0; }
   void bytes(std::vector<U8>& out, size_t n)
   {
      for (size_t i = 0; i < n; i++)
         out.push_back(byte());
   }

private:
   const uint8_t* mData;
   size_t mSize;
   size_t mAt = 0;
};

/// A section of count bytes that repeats the input's next tile (one 0 byte for an empty one),
/// doubled by block copies.
void appendTiled(std::vector<U8>& file, InputCursor& in, size_t count)
{
   std::vector<U8> tile;
   in.bytes(tile, in.byte());
   if (tile.empty())
      tile.push_back(0);
   const size_t at = file.size();
   file.resize(at + count);
   size_t filled = std::min(tile.size(), count);
   std::memcpy(&file[at], tile.data(), filled);
   while (filled < count)
   {
      const size_t step = std::min(filled, count - filled);
      std::memcpy(&file[at + filled], &file[at], step);
      filled += step;
   }
}

/// The supplied ground: its heights as the file stores them and a terrain holding its grid.
struct Ground
{
   std::vector<U8> heights;
   TerrainFile grid;
};

const Ground& ground()
{
   static Ground* sGround = nullptr;
   if (sGround)
      return *sGround;
   sGround = new Ground;
   for (S32 y = 0; y < S32(TerrainFile::BlockSize); y++)
      for (S32 x = 0; x < S32(TerrainFile::BlockSize); x++)
      {
         const U16 h = U16((150 + 90 * std::sin(x * 0.049) * std::cos(y * 0.037)) * 32);
         sGround->grid.mHeightMap[TerrainFile::squareIndex(x, y)] = h;
      }
   for (U32 i = 0; i < TerrainFile::SquareCount; i++)
   {
      sGround->heights.push_back(U8(sGround->grid.mHeightMap[i]));
      sGround->heights.push_back(U8(sGround->grid.mHeightMap[i] >> 8));
   }
   sGround->grid.buildGridMap();
   return *sGround;
}

std::vector<U8> assembleFile(const uint8_t* data, size_t size)
{
   InputCursor in(data, size);
   std::vector<U8> file;
   file.reserve(1 + ground().heights.size() + 10 * TerrainFile::SquareCount);
   const U8 version = in.byte();
   file.push_back(version);
   file.insert(file.end(), ground().heights.begin(), ground().heights.end());
   appendTiled(file, in, TerrainFile::SquareCount);
   U32 named = 0;
   for (U32 i = 0; i < TerrainFile::MaterialGroups; i++)
   {
      const U8 length = in.byte();
      file.push_back(length);
      in.bytes(file, length);
      named += length != 0;
   }
   if (version != 1)
      for (U32 i = 0; i < named; i++)
         appendTiled(file, in, TerrainFile::SquareCount);
   if (version == 3)
      for (U32 i = 0; i < 2; i++)
      {
         const U32 length = U32(in.byte()) | U32(in.byte()) << 8;
         for (U32 shift = 0; shift < 32; shift += 8)
            file.push_back(U8(length >> shift));
         in.bytes(file, length);
      }
   U32 cut = 0;
   for (U32 shift = 0; shift < 32; shift += 8)
      cut |= U32(in.byte()) << shift;
   if (cut)
      file.resize(cut % file.size());
   return file;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   const std::vector<U8> bytes = assembleFile(data, size);
   TerrainFile* file = TerrainFile::readSections(bytes.data(), U32(bytes.size()), "fuzz/in.ter");
   if (!file)
      return 0;
   const TerrainFile& grid = ground().grid;
   std::memcpy(file->mGridMapBase, grid.mGridMapBase, sizeof(file->mGridMapBase));
   std::memcpy(file->mChunkMap, grid.mChunkMap, sizeof(file->mChunkMap));
   std::memcpy(file->mFlagMap, grid.mFlagMap, sizeof(file->mFlagMap));
   queryFuzzTerrain(file, data, size, false);
   return 0;
}
