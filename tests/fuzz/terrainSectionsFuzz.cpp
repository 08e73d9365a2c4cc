// The ".ter" reader through compact inputs: the target supplies the heights (rolling ground,
// the same for every input) and expands the input into the rest of a file, which goes through
// the reader's checks into one terrain kept for the whole run, whose grid map was built once for
// those heights; a terrain the reader accepts is queried through a block as the whole-file target
// queries it (fuzzTerrainQueries.h). Inputs of a few hundred bytes reach the version, material
// map, name, alpha map, script and truncation checks. Nothing large is allocated per input:
// the file is assembled in one buffer whose heights are written once, and only the reader's
// alpha maps and scripts are made (and freed once the queries are done).
//
// Input, read in order (missing bytes are zeros):
//   version (U8)
//   material map: U8 length n, then n bytes, repeated over the 65,536 squares
//   eight material names: U8 length and the characters each, as in the file
//   for each named slot (every version but 1) its alpha map: U8 length n, n bytes, repeated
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
   /// The next n bytes (zeros past the end) to out.
   void bytes(U8* out, size_t n)
   {
      const size_t taken = std::min(n, mSize - mAt);
      std::memcpy(out, mData + mAt, taken);
      std::memset(out + taken, 0, n - taken);
      mAt += taken;
   }

private:
   const uint8_t* mData;
   size_t mSize;
   size_t mAt = 0;
};

/// The largest file an input assembles: version, heights, material map, eight names of 255
/// characters, eight alpha maps, two scripts of 65,535 characters.
constexpr size_t MaxFileSize = 1 + 3 * TerrainFile::SquareCount + TerrainFile::MaterialGroups * 256 +
                               TerrainFile::MaterialGroups * TerrainFile::SquareCount + 2 * (4 + 65535);

/// The supplied ground: the terrain every input is read into (a resource of the manager, held
/// for the run), and the buffer the files are assembled in, whose heights (after the version
/// byte) are written once and kept.
struct Ground
{
   TerrainFile* terrain = nullptr;
   ResourceHandle<TerrainFile> handle;
   std::vector<U8> file;
};

Ground& ground()
{
   static Ground* sGround = nullptr;
   if (sGround)
      return *sGround;
   sGround = new Ground;
   TerrainFile* terrain = sGround->terrain = new TerrainFile;
   for (S32 y = 0; y < S32(TerrainFile::BlockSize); y++)
      for (S32 x = 0; x < S32(TerrainFile::BlockSize); x++)
      {
         const U16 h = U16((150 + 90 * std::sin(x * 0.049) * std::cos(y * 0.037)) * 32);
         terrain->mHeightMap[TerrainFile::squareIndex(x, y)] = h;
      }
   terrain->buildGridMap();
   sGround->file.resize(MaxFileSize);
   for (U32 i = 0; i < TerrainFile::SquareCount; i++)
   {
      sGround->file[1 + 2 * i] = U8(terrain->mHeightMap[i]);
      sGround->file[2 + 2 * i] = U8(terrain->mHeightMap[i] >> 8);
   }
   if (!ResourceManager->addNewResource("fuzz/sections.ter", terrain, true))
      __builtin_trap();
   sGround->handle = ResourceHandle<TerrainFile>(ResourceManager->load("fuzz/sections.ter"));
   return *sGround;
}

/// Frees what reading an input allocated in the terrain (its alpha maps and scripts), as its
/// destructor would: each input then frees what it allocates, and the fuzzer, which runs an
/// input again to look for a leak whenever it allocated more than it freed, has none to rerun.
void releaseSections(TerrainFile& terrain)
{
   for (U8*& map : terrain.mMaterialAlphaMap)
   {
      delete[] map;
      map = nullptr;
   }
   delete[] terrain.mTextureScript;
   delete[] terrain.mHeightfieldScript;
   terrain.mTextureScript = terrain.mHeightfieldScript = nullptr;
}

/// Writes the sections after the heights into the ground's file buffer.
class FileWriter
{
public:
   explicit FileWriter(U8* file) : mFile(file) {}
   size_t size() const { return mAt; }
   void byte(U8 value) { mFile[mAt++] = value; }
   void skip(size_t n) { mAt += n; }
   void bytes(InputCursor& in, size_t n)
   {
      in.bytes(mFile + mAt, n);
      mAt += n;
   }
   /// A section of count bytes that repeats the input's next tile (one 0 byte for an empty
   /// one), doubled by block copies.
   void tiled(InputCursor& in, size_t count)
   {
      U8* const at = mFile + mAt;
      const size_t length = in.byte();
      at[0] = 0;
      in.bytes(at, length);
      size_t filled = std::max<size_t>(length, 1);
      while (filled < count)
      {
         const size_t step = std::min(filled, count - filled);
         std::memcpy(at + filled, at, step);
         filled += step;
      }
      mAt += count;
   }

private:
   U8* mFile;
   size_t mAt = 0;
};

/// The file the input expands to, in the ground's buffer; answers its size.
size_t assembleFile(const uint8_t* data, size_t size)
{
   InputCursor in(data, size);
   FileWriter file(ground().file.data());
   const U8 version = in.byte();
   file.byte(version);
   file.skip(2 * TerrainFile::SquareCount);
   file.tiled(in, TerrainFile::SquareCount);
   U32 named = 0;
   for (U32 i = 0; i < TerrainFile::MaterialGroups; i++)
   {
      const U8 length = in.byte();
      file.byte(length);
      file.bytes(in, length);
      named += length != 0;
   }
   if (version != 1)
      for (U32 i = 0; i < named; i++)
         file.tiled(in, TerrainFile::SquareCount);
   if (version == 3)
      for (U32 i = 0; i < 2; i++)
      {
         const U32 length = U32(in.byte()) | U32(in.byte()) << 8;
         for (U32 shift = 0; shift < 32; shift += 8)
            file.byte(U8(length >> shift));
         file.bytes(in, length);
      }
   U32 cut = 0;
   for (U32 shift = 0; shift < 32; shift += 8)
      cut |= U32(in.byte()) << shift;
   return cut ? cut % file.size() : file.size();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   Ground& ground = ::ground();
   const size_t fileSize = assembleFile(data, size);
   if (!ground.terrain->replaceSections(ground.file.data(), U32(fileSize), "fuzz/in.ter"))
      return 0;
   {
      TerrainBlock block;
      block.setFile(ground.handle);
      queryFuzzBlock(block);
   }
   releaseSections(*ground.terrain);
   return 0;
}
