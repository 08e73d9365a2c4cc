/*
 * Reads and writes a lighting file as a version, a chunk count and typed chunks, with the mission
 * chunk first. PersistInfo::read creates each chunk from its type and lets it parse itself, while
 * helpers check sizes against the bytes left, or against fixed limits inside deflated data. A
 * shared ReadState carries the options in and the first failure out. Writing goes the same way
 * round, but block lengths are known only afterwards, so each is noted in WriteState and patched
 * in once the chunks are out. Reader and writer must keep the same field order and the same
 * quality setting.
 */
#include "lightingSystem/persistInfo.h"
#include "console/console.h"
#include "core/memStream.h"
#include "core/stream.h"
#include "core/zipSubStream.h"
#include "dgl/gBitmap.h"
#include "platform/platform.h"

namespace
{
/// Colours moved per inflating read, so a list grows with its data, never from its count.
const U32 ColorBatch = 4096;
/// The raw bitmap form's header: version, format, byte size.
const U32 RawBitmapHeaderBytes = 12;

// Gives 0 when the position is at or past the end, where a plain subtraction would wrap to a huge
// count and let bad sizes through.
U32 bytesLeft(Stream& stream)
{
   const U32 size = stream.getStreamSize();
   const U32 position = stream.getPosition();
   return position < size ? size - position : 0;
}

/// n bytes that must be there; false when the stream holds fewer or fails.
bool readExact(Stream& stream, U32 n, void* dst)
{
   // The size test comes first, so a request for too much fails without moving the stream.
   return n <= bytesLeft(stream) && stream.read(n, dst) && stream.getStatus() == StreamOk;
}

bool readU32(Stream& stream, U32& value)
{
   return readExact(stream, sizeof(value), &value);
}

/// A U32 list of count entries, where the caller has checked that the bytes are there.
bool readU32List(Stream& stream, U32 count, Vector<U32>& list)
{
   list.setSize(count);
   return count == 0 || readExact(stream, count * U32(sizeof(U32)), list.address());
}

bool writeU32List(Stream& stream, const Vector<U32>& list)
{
   // Puts the count before the entries; the reader takes that count itself, checks it, then calls
   // readU32List. An empty list is just its count.
   return stream.write(list.size()) && (list.empty() || stream.write(list.size() * U32(sizeof(U32)), list.address()));
}

/// Reads from the inflating stream, which delivers less than asked at the end of its data.
bool inflateExact(ZipSubRStream& stream, U32 n, void* dst)
{
   // The change in position is the number of bytes really delivered, so a short read is refused
   // even if the stream reports no error.
   const U32 before = stream.getPosition();
   return stream.read(n, dst) && stream.getStatus() == StreamOk && stream.getPosition() - before == n;
}

/// Appends count colours as they are inflated.
bool inflateColors(ZipSubRStream& stream, U32 count, Vector<ColorI>& colors)
{
   static_assert(sizeof(ColorI) == 4, "vertex colours are four bytes r, g, b, a");
   while (count > 0)
   {
      // 10000 colours go in batches of 4096, 4096 and 1808. A false count thus fails at the first
      // short batch, with the list at most one batch longer than its data.
      const U32 batch = getMin(count, ColorBatch);
      const U32 start = colors.size();
      colors.increment(batch);
      if (!inflateExact(stream, batch * 4, &colors[start]))
         return false;
      count -= batch;
   }
   return true;
}

/// Writes U32 0 and returns where it stands, for endLength.
bool beginLength(Stream& stream, U32& at)
{
   at = stream.getPosition();
   return stream.write(U32(0));
}

/// Notes the byte count since the placeholder at `at`, written into it at the end of the file.
bool endLength(Stream& stream, U32 at, PersistInfo::WriteState& state)
{
   state.patchPositions.push_back(at);
   // The 4 bytes of the placeholder itself are not counted: with at = 100 and the stream now at
   // 150, the length is 46.
   state.patchValues.push_back(stream.getPosition() - at - 4);
   return true;
}
} // namespace

// Keeps the first reason given, which is the innermost and most exact one; the general message of
// an outer caller does not replace it. Returning false lets a check end in `return
// state.fail(...)`.
bool PersistInfo::ReadState::fail(const char* check)
{
   if (!failure)
      failure = check;
   return false;
}

// ---------------------------------------------------------------------------------------------
// The file

PersistInfo::~PersistInfo()
{
   clear();
}

// The chunks are owned here. Emptying the list after the deletes lets the destructor run after an
// explicit clear without deleting twice.
void PersistInfo::clear()
{
   for (PersistChunk* chunk : mChunks)
      delete chunk;
   mChunks.clear();
}

// Chunks are appended to mChunks. After a refusal the ones made so far, including one only partly
// read, stay there until clear() or the destructor deletes them.
bool PersistInfo::read(Stream& stream, const char* fileName, const Options& options)
{
   ReadState state;
   state.options = options;
   auto refuse = [&](const char* check) {
      state.fail(check);
      Con::errorf("PersistInfo::read: '%s' refused: %s.", fileName, state.failure);
      return false;
   };
   // Reading seeks in two places: to skip a light-map block, and to step back after peeking at a
   // raw bitmap header.
   if (!stream.hasCapability(Stream::StreamPosition))
      return refuse("the stream cannot seek");
   U32 version = 0, count = 0;
   if (!readU32(stream, version) || version != Version)
      return refuse("the version is not 17");
   if (!readU32(stream, count))
      return refuse("the chunk count is missing");
   // Every chunk takes at least its type and its CRC.
   if (count == 0 || count > bytesLeft(stream) / 8)
      return refuse("the chunk count is 0 or more than the file holds");

   for (U32 i = 0; i < count; i++)
   {
      U32 type = 0;
      if (!readU32(stream, type))
         return refuse("a chunk type is cut short");
      // Both sides are booleans, so one comparison enforces two rules: chunk 0 must be the mission
      // chunk, and no later chunk may be.
      if ((i == 0) != (type == PersistChunk::MissionChunkType))
         return refuse(i == 0 ? "the first chunk is not the mission chunk" : "a second mission chunk");
      PersistChunk* chunk = nullptr;
      switch (type)
      {
      case PersistChunk::MissionChunkType: chunk = new MissionChunk; break;
      case PersistChunk::InteriorChunkType: chunk = new InteriorChunk; break;
      case PersistChunk::TerrainChunkType: chunk = new TerrainChunk; break;
      default: return refuse("an unknown chunk type");
      }
      // The list takes ownership before the read, so a chunk whose read fails is still freed.
      mChunks.push_back(chunk);
      if (!chunk->read(stream, state))
         return refuse("a chunk is cut short or corrupt");
   }
   return true;
}

bool PersistInfo::write(Stream& stream, const Options& options) const
{
   WriteState state;
   state.options = options;
   if (!stream.write(U32(Version)) || !stream.write(mChunks.size()))
      return false;
   // The type is written here and not by the chunk, because read() needs it before there is a
   // chunk object to call.
   for (const PersistChunk* chunk : mChunks)
      if (!stream.write(U32(chunk->mChunkType)) || !chunk->write(stream, state))
         return false;
   // Patching moves the position back into the file, so the end is kept and restored; a caller can
   // go on writing after the last chunk.
   const U32 end = stream.getPosition();
   for (U32 i = 0; i < state.patchPositions.size(); i++)
      if (!stream.setPosition(state.patchPositions[i]) || !stream.write(state.patchValues[i]))
         return false;
   return stream.setPosition(end);
}

// ---------------------------------------------------------------------------------------------
// Chunks

bool PersistInfo::PersistChunk::read(Stream& stream, ReadState& state)
{
   // The CRC is plain stored data here: read keeps it and write puts it back, and neither computes
   // it.
   return readU32(stream, mChunkCRC) || state.fail("a chunk CRC is cut short");
}

bool PersistInfo::PersistChunk::write(Stream& stream, WriteState&) const
{
   return stream.write(mChunkCRC);
}

PersistInfo::TerrainChunk::~TerrainChunk()
{
   delete[] mLightMap;
}

bool PersistInfo::TerrainChunk::read(Stream& stream, ReadState& state)
{
   if (!PersistChunk::read(stream, state))
      return false;
   GBitmap bitmap;
   if (!bitmap.readPNG(stream))
      return state.fail("the terrain light map is not a PNG");
   // The loop below takes TexelCount pixels of three bytes each without looking at the bitmap
   // again, so its size and format must be settled first.
   if (bitmap.getWidth() != Size || bitmap.getHeight() != Size || bitmap.getFormat() != GBitmap::RGB)
      return state.fail("the terrain light map is not 512 x 512 RGB");
   // The old map is released only once the new image has passed its checks; a refused image leaves
   // it in place.
   delete[] mLightMap;
   mLightMap = new U16[TexelCount];
   const U8* rgb = bitmap.getAddress(0, 0);
   for (U32 i = 0; i < TexelCount; i++, rgb += 3)
      mLightMap[i] = TerrainTexels::fromChannels(rgb);
   return true;
}

bool PersistInfo::TerrainChunk::write(Stream& stream, WriteState& state) const
{
   // A terrain chunk without a light map cannot be written, and its failure makes the whole
   // PersistInfo::write fail.
   if (!PersistChunk::write(stream, state) || !mLightMap)
      return false;
   GBitmap bitmap(Size, Size, false, GBitmap::RGB);
   U8* rgb = bitmap.getAddress(0, 0);
   for (U32 i = 0; i < TexelCount; i++, rgb += 3)
      TerrainTexels::toChannels(mLightMap[i], rgb);
   // Default zlib settings (never the hard search), rows stored unfiltered: the texels hold
   // only 32 levels a channel, so the demo's terrain map still packs to about 50 KB, and a
   // mission start reads it two to three times faster than rows under the adaptive filters,
   // whose undoing was most of a cache load.
   const U32 ZlibDefaultLevel = 6, ZlibDefaultStrategy = 0, PngFilterNone = 0x08;
   return bitmap.writePNGWithSettings(stream, ZlibDefaultLevel, ZlibDefaultStrategy, PngFilterNone);
}

PersistInfo::InteriorChunk::~InteriorChunk()
{
   // This includes a bitmap whose read failed, since each is put in the list before it is read.
   for (GBitmap* bitmap : mLightMaps)
      delete bitmap;
}

bool PersistInfo::InteriorChunk::read(Stream& stream, ReadState& state)
{
   return PersistChunk::read(stream, state) && readLightMapBlock(stream, state) && readVertexColors(stream, state);
}

// The block holds its size, the image count of each detail, the index list, the image count and
// then the images. Counts are checked against the block before anything is allocated for them.
bool PersistInfo::InteriorChunk::readLightMapBlock(Stream& stream, ReadState& state)
{
   U32 blockSize = 0;
   if (!readU32(stream, blockSize))
      return state.fail("the light-map block size is cut short");
   const U32 start = stream.getPosition();
   // Checked before the addition below, so start + blockSize cannot wrap or point past the stream.
   if (blockSize > bytesLeft(stream))
      return state.fail("the light-map block runs past the end");
   const U32 end = start + blockSize;
   // With vertex lighting the light maps are not loaded: the lists stay as they were and reading
   // resumes at the vertex colours.
   if (state.options.vertexLighting)
      return stream.setPosition(end) || state.fail("the light-map block cannot be skipped");

   U32 details = 0, indexCount = 0, imageCount = 0;
   // With blockSize 20, a count of 5 passes the first test (20 / 4), but after the count's own 4
   // bytes only 16 remain and 5 * 4 = 20 is refused. The getMin keeps the subtraction from
   // wrapping when the count was read from beyond a tiny block.
   if (!readU32(stream, details) || details > blockSize / 4 || U64(details) * 4 > end - getMin(end, stream.getPosition()) ||
       !readU32List(stream, details, mDetailLightMapCount))
      return state.fail("the light-map detail counts do not fit the block");
   if (!readU32(stream, indexCount) || indexCount > blockSize / 4 ||
       U64(indexCount) * 4 > end - getMin(end, stream.getPosition()) ||
       !readU32List(stream, indexCount, mDetailLightMapIndices))
      return state.fail("the light-map indices do not fit the block");
   // Dividing by 8 suits both forms: a PNG starts with an 8-byte signature, and the raw header is
   // 12 bytes.
   if (!readU32(stream, imageCount) || imageCount > blockSize / 8)
      return state.fail("the light-map image count does not fit the block");
   // Summed in 64 bits so that huge counts cannot wrap round to a matching total. Detail counts 2
   // and 3 need exactly 5 indices and 5 images.
   U64 total = 0;
   for (U32 count : mDetailLightMapCount)
      total += count;
   if (total != indexCount || total != imageCount)
      return state.fail("the light-map counts do not sum to the index and image counts");

   for (U32 i = 0; i < imageCount; i++)
   {
      const U32 position = stream.getPosition();
      if (position >= end)
         return state.fail("the light-map images run past the block");
      if (state.options.quality != 0)
      {
         // The raw form's pixel byte count must lie within the block before it is allocated.
         U32 header[3];
         // The tests depend on their order: at least 12 bytes must remain before 12 is subtracted.
         // With 100 bytes left, the pixel size may be at most 88. The final seek returns to the
         // header, which bitmap->read must see again.
         if (end - position < RawBitmapHeaderBytes || !readExact(stream, RawBitmapHeaderBytes, header) ||
             header[1] != GBitmap::RGB || header[2] > end - position - RawBitmapHeaderBytes ||
             !stream.setPosition(position))
            return state.fail("a raw light map is not RGB or does not fit the block");
      }
      GBitmap* bitmap = new GBitmap;
      mLightMaps.push_back(bitmap);
      // Nothing in the block tells PNG from raw, so the quality option must choose the same form
      // as when it was written.
      if (!(state.options.quality == 0 ? bitmap->readPNG(stream) : bitmap->read(stream)))
         return state.fail("a light-map image cannot be read");
      if (bitmap->getFormat() != GBitmap::RGB || stream.getPosition() > end)
         return state.fail("a light-map image is not RGB or runs past the block");
   }
   // Leftover bytes are refused too, because the vertex-colour block is read from exactly this
   // position.
   if (stream.getPosition() != end)
      return state.fail("the light-map block does not end where its size says");
   return true;
}

bool PersistInfo::InteriorChunk::readVertexColors(Stream& stream, ReadState& state)
{
   U32 compressedSize = 0;
   if (!readU32(stream, compressedSize) || compressedSize > bytesLeft(stream))
      return state.fail("the vertex-colour block runs past the end");
   const U32 end = stream.getPosition() + compressedSize;
   // The deflated bytes are read out whole, so the inflater sees exactly the block.
   Vector<U8> compressed;
   compressed.setSize(compressedSize);
   if (compressedSize && !readExact(stream, compressedSize, compressed.address()))
      return state.fail("the vertex-colour block cannot be read");
   MemStream block(compressedSize, compressed.address(), true, false);
   ZipSubRStream inflater;
   if (!inflater.attachStream(&block))
      return state.fail("the vertex-colour block cannot be inflated");

   U32 hasAlarm = 0, details = 0;
   if (!inflateExact(inflater, 4, &hasAlarm) || !inflateExact(inflater, 4, &details))
      return state.fail("the vertex-colour header is cut short");
   // The bytes left in the file do not limit what deflated data expands to, so fixed maximums
   // bound the detail list here and the colour total below.
   if (details > MaxVertexDetails)
      return state.fail("more than 64 vertex-colour details");
   mHasAlarmState = hasAlarm != 0;
   mDetailVertexCount.setSize(details);
   if (details && !inflateExact(inflater, details * 4, mDetailVertexCount.address()))
      return state.fail("the vertex counts are cut short");
   U64 total = 0;
   for (U32 count : mDetailVertexCount)
      total += count;
   if (total > MaxVertexColors)
      return state.fail("more than 16M vertex colours");

   for (U32 count : mDetailVertexCount)
   {
      // Start of this detail's colours: with counts 3 and 2, the second detail starts at 3. With
      // an alarm state both colour lists grow by count per detail, so one index serves both.
      const U32 first = mVertexColorsNormal.size();
      if (!inflateColors(inflater, count, mVertexColorsNormal))
         return state.fail("the vertex colours are cut short");
      if (!mHasAlarmState)
         continue;
      U32 same = 0;
      if (!inflateExact(inflater, 4, &same))
         return state.fail("the alarm-colour flag is cut short");
      if (same)
      {
         for (U32 i = 0; i < count; i++)
            mVertexColorsAlarm.push_back(mVertexColorsNormal[first + i]);
      }
      else if (!inflateColors(inflater, count, mVertexColorsAlarm))
         return state.fail("the alarm colours are cut short");
   }
   inflater.detachStream();
   // The inflater worked on the copy in memory; the stream itself was moved by the single read of
   // the whole block.
   return stream.getPosition() == end || state.fail("the vertex-colour block does not end where its size says");
}

bool PersistInfo::InteriorChunk::write(Stream& stream, WriteState& state) const
{
   // The vertexLighting option is not consulted when writing, so the light-map block is there for
   // a reader to load or skip.
   return PersistChunk::write(stream, state) && writeLightMapBlock(stream, state) && writeVertexColors(stream, state);
}

// The detail counts must add up to the number of indices and of images. That is not tested here,
// but readLightMapBlock refuses a block where they differ.
bool PersistInfo::InteriorChunk::writeLightMapBlock(Stream& stream, WriteState& state) const
{
   U32 at = 0;
   if (!beginLength(stream, at) || !writeU32List(stream, mDetailLightMapCount) ||
       !writeU32List(stream, mDetailLightMapIndices) || !stream.write(mLightMaps.size()))
      return false;
   for (const GBitmap* bitmap : mLightMaps)
      if (!(state.options.quality == 0 ? bitmap->writePNG(stream, false) : bitmap->write(stream)))
         return false;
   return endLength(stream, at, state);
}

bool PersistInfo::InteriorChunk::writeVertexColors(Stream& stream, WriteState& state) const
{
   U32 at = 0;
   if (!beginLength(stream, at))
      return false;
   ZipSubWStream deflater;
   if (!deflater.attachStream(&stream))
      return false;
   // From here a failure clears ok instead of returning, so the deflater is detached on the
   // failing path as well.
   bool ok = deflater.write(U32(mHasAlarmState ? 1 : 0)) && writeU32List(deflater, mDetailVertexCount);
   U32 first = 0;
   for (U32 d = 0; ok && d < mDetailVertexCount.size(); d++)
   {
      const U32 count = mDetailVertexCount[d];
      // Counts come from a separate list, so each range is checked against the colours present, in
      // 64 bits so that the sum cannot wrap.
      if (U64(first) + count > mVertexColorsNormal.size() ||
          (mHasAlarmState && U64(first) + count > mVertexColorsAlarm.size()))
         ok = false;
      else
      {
         ok = count == 0 || deflater.write(count * 4, &mVertexColorsNormal[first]);
         if (ok && mHasAlarmState)
         {
            // Alarm colours equal to the normal ones cost just the flag, and the reader copies
            // them back. Testing count == 0 first avoids indexing at the end of a list for an
            // empty detail.
            const bool same = count == 0 || Platform::memcmp(&mVertexColorsNormal[first], &mVertexColorsAlarm[first], count * 4) == 0;
            ok = deflater.write(U32(same ? 1 : 0)) && (same || deflater.write(count * 4, &mVertexColorsAlarm[first]));
         }
      }
      first += count;
   }
   // Detaching writes the deflated bytes out; a deflate stream is never empty, so a failed
   // write shows as nothing written.
   deflater.detachStream();
   // The length is taken only after detaching, when the deflated bytes have reached the stream;
   // taken earlier it could come out too small.
   return ok && stream.getPosition() > at + 4 && endLength(stream, at, state);
}
