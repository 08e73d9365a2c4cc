// PersistInfo: the lighting cache file (".ml"), the result of one scene lighting pass kept on
// disk: a version (17), then chunks, the first a mission chunk and then one chunk per scene
// object of the pass in the pass's order, each starting with the CRC that ties it to its object.
// A terrain chunk holds the terrain's 512 x 512 5-5-5-1 light map (stored as a PNG of 5-bit
// channels); an interior chunk holds the instance's light maps (as differences from the
// interior's own) and its vertex colours (deflated).
//
// The file comes from outside (mods, zips, downloads): the reader checks every count and size
// against the bytes that are there before it allocates anything, sums in 64 bits, grows lists
// as their data arrives, and refuses the whole file on the first violation with one console
// error naming the file and the check. All integers are little-endian.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "platform/types.h"

class GBitmap;
class Stream;

class PersistInfo
{
public:
   enum
   {
      Version = 17,
      /// Most details of an interior chunk's vertex colours.
      MaxVertexDetails = 64,
      /// Most vertex colours an interior chunk may hold (normal list).
      MaxVertexColors = 16 << 20,
   };

   /// How the pass that reads or writes the file stores light maps; read once at its start.
   struct Options
   {
      /// The lighting profile quality: 0 stores interior light maps as PNG, others as the
      /// bitmap's raw form.
      U32 quality = 0;
      /// Vertex lighting: interior light maps are skipped on read.
      bool vertexLighting = false;
   };

   /// What a chunk's read reports: the first failed check, for the one console error.
   struct ReadState
   {
      Options options;
      const char* failure = nullptr;
      /// Records the first failure; always false, so checks read `return state.fail("...")`.
      bool fail(const char* check);
   };

   /// What a chunk's write leaves for the end: the block lengths to write back into their
   /// placeholders. They are written after the last chunk, because a file stream that seeks
   /// back to its end reports the end of data and the picture writers then refuse to write.
   struct WriteState
   {
      Options options;
      Vector<U32> patchPositions;
      Vector<U32> patchValues;
   };

   struct PersistChunk
   {
      enum ChunkType : U32
      {
         MissionChunkType = 0,
         InteriorChunkType = 1,
         TerrainChunkType = 2,
      };

      explicit PersistChunk(ChunkType type) : mChunkType(type) {}
      virtual ~PersistChunk() {}
      virtual bool read(Stream& stream, ReadState& state);
      virtual bool write(Stream& stream, WriteState& state) const;

      ChunkType mChunkType;
      U32 mChunkCRC = 0;
   };

   struct MissionChunk : PersistChunk
   {
      MissionChunk() : PersistChunk(MissionChunkType) {}
   };

   struct TerrainChunk : PersistChunk
   {
      enum
      {
         Size = 512,
         TexelCount = Size * Size,
      };

      TerrainChunk() : PersistChunk(TerrainChunkType) {}
      ~TerrainChunk() override;
      bool read(Stream& stream, ReadState& state) override;
      bool write(Stream& stream, WriteState& state) const override;

      /// 512 x 512 texels, rows first; null until filled. Owned.
      U16* mLightMap = nullptr;
   };

   struct InteriorChunk : PersistChunk
   {
      InteriorChunk() : PersistChunk(InteriorChunkType) {}
      ~InteriorChunk() override;
      bool read(Stream& stream, ReadState& state) override;
      bool write(Stream& stream, WriteState& state) const override;

      /// Light maps stored per detail level.
      Vector<U32> mDetailLightMapCount;
      /// Per stored light map, its index in its detail's light-map list.
      Vector<U32> mDetailLightMapIndices;
      /// The stored light maps (RGB), in detail order. Owned.
      Vector<GBitmap*> mLightMaps;
      bool mHasAlarmState = false;
      /// Vertex colours per detail level.
      Vector<U32> mDetailVertexCount;
      Vector<ColorI> mVertexColorsNormal;
      /// As long as the normal list with alarm colours, else empty.
      Vector<ColorI> mVertexColorsAlarm;

   private:
      bool readLightMapBlock(Stream& stream, ReadState& state);
      bool readVertexColors(Stream& stream, ReadState& state);
      bool writeLightMapBlock(Stream& stream, WriteState& state) const;
      bool writeVertexColors(Stream& stream, WriteState& state) const;
   };

   PersistInfo() {}
   ~PersistInfo();
   PersistInfo(const PersistInfo&) = delete;
   PersistInfo& operator=(const PersistInfo&) = delete;

   /// Reads a whole file; false, with one console error naming fileName and the failed check,
   /// when any check fails (the chunks read so far stay in the list). The stream must be able
   /// to seek.
   bool read(Stream& stream, const char* fileName, const Options& options);
   /// Writes the version, the count and every chunk; false at the first failed write.
   bool write(Stream& stream, const Options& options) const;

   /// Deletes every chunk.
   void clear();

   Vector<PersistChunk*> mChunks;
};

/// The terrain texel conversion of the cache file: a 5-5-5-1 texel to its three 5-bit channel
/// bytes and back (bit 0 is always set on the way back).
namespace TerrainTexels
{
inline void toChannels(U16 texel, U8* rgb)
{
   rgb[0] = U8(texel >> 11);
   rgb[1] = U8((texel >> 6) & 31);
   rgb[2] = U8((texel >> 1) & 31);
}
inline U16 fromChannels(const U8* rgb)
{
   return U16((((U32(rgb[0] & 31) << 5 | (rgb[1] & 31)) << 5 | (rgb[2] & 31)) << 1) | 1);
}
} // namespace TerrainTexels
