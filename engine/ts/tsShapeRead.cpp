// Reading a ".dts" file: the version word, the block (or the old plain stream), the sequences,
// the material list, and the two assembly passes over the block.
#include "ts/tsShapeReader.h"

#include "console/console.h"
#include "core/memStream.h"
#include "core/stream.h"
#include "platform/platform.h"
#include "ts/tsDecalMesh.h"
#include "ts/tsMaterialList.h"
#include "ts/tsReadCursor.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsSkinMesh.h"
#include "ts/tsSortedMesh.h"
#include <cstdarg>
#include <cstring>

namespace
{
/// The fewest bytes a sequence record takes in any version: a reader sizes nothing by a
/// sequence count the bytes cannot hold.
const U32 MinSequenceBytes = 4 * 4 + 6 * 8;

/// Memory with no declared type, at least 16-byte aligned, for the file and the shape block.
struct RawBuffer
{
   // Owned until the pointer is set to null: TSShapeReader::read does so once the shape has taken
   // the block, and on the other ways out the destructor frees it.
   void* data = nullptr;
   ~RawBuffer() { Memory::free(data); }
};

/// Takes n words of the 32-bit part into the block with room for more words behind them (in
/// place while counting).
S32* takeWithRoom(TSShapeAlloc& alloc, S64 n, S64 more, const char* what)
{
   // Counts are in words, not records: 10 objects with 2 skins to come ask for n = 60 and more =
   // 12, so 72 words are reserved and 60 filled. The last 12 stay unwritten until skinsIntoObjects
   // fills them.
   const S32* values = alloc.getPointer32(n, what);
   S32* room = values ? alloc.allocShape32(n + more) : nullptr;
   if (room && n)
      std::memcpy(room, values, size_t(n) * 4);
   // Without a destination the result points into the file's own bytes, so callers may read
   // through it but must not write. This is why changes to records wait for the copy pass.
   return room ? room : const_cast<S32*>(values);
}

// The count is in elements, while the pointer calls at the call sites count words or shorts: 5
// translations are fetched as 15 words and set here as 5 points. A null pointer or a count of zero
// or less empties the vector. T must be a type that can be copied byte by byte.
template <class T> void setVector(Vector<T>& vector, const void* values, S64 count)
{
   vector.setSize(values && count > 0 ? U32(count) : 0);
   if (!vector.empty())
      std::memcpy(static_cast<void*>(vector.address()), values, vector.size() * sizeof(T));
}
} // namespace

// Returns false in both cases so that callers can write "return fail(...)". The first message is
// kept, because later failures tend to follow from the first.
bool TSShapeReader::fail(const char* format, ...)
{
   if (mFailed)
      return false;
   mFailed = true;
   va_list args;
   va_start(args, format);
   Platform::vsprintf(mError, sizeof(mError), format, args);
   va_end(args);
   return false;
}

// ---- the file ----

bool TSShape::read(Stream& stream)
{
   // The comparison comes first because the subtraction is unsigned: a position of 120 in a stream
   // of 100 bytes would otherwise wrap to about four billion.
   const U32 size = stream.getStreamSize() > stream.getPosition() ? stream.getStreamSize() - stream.getPosition() : 0;
   RawBuffer file;
   file.data = Memory::malloc(size ? size : 1);
   if (!file.data || (size && !stream.read(size, file.data)) || stream.getStatus() == StreamIOError)
   {
      Con::errorf("Error: bad shape file.");
      Con::errorf("TSShape::read - the stream could not be read whole");
      return false;
   }
   // The file's bytes are freed on return, so the arrays that the counting pass left pointing into
   // them must have been set anew by the copy pass.
   return TSShapeReader(*this).read(static_cast<const U8*>(file.data), size);
}

bool TSShape::read(const U8* data, U32 size)
{
   // The block is later read through pointers to 32-bit words, so the data must start on a
   // multiple of 4. An address ending in 2, for instance, gives 2 here and takes the copying path.
   if ((reinterpret_cast<uintptr_t>(data) & 3) == 0)
      return TSShapeReader(*this).read(data, size);
   RawBuffer copy;
   copy.data = Memory::malloc(size ? size : 1);
   if (size)
      std::memcpy(copy.data, data, size);
   return TSShapeReader(*this).read(static_cast<const U8*>(copy.data), size);
}

// On success the caller owns the new shape. On failure the half-read shape is deleted here and
// null is returned.
ResourceInstance* TSShape::createFromStream(Stream& stream)
{
   TSShape* shape = new TSShape;
   if (shape->read(stream))
      return shape;
   delete shape;
   return nullptr;
}

// Reads what surrounds the block first, then runs assembleShape twice over the same data: once to
// count bytes, once to copy. The sequences must be in place before assembly, since the copy pass
// rewrites their indices for older versions.
bool TSShapeReader::read(const U8* data, U32 size)
{
   TSReadCursor in(data, size);
   const S32 word = in.read<S32>("version word");
   // The low byte is the format version and the top 16 bits the exporter's: 0x00120018 gives
   // version 24 and exporter version 18.
   mVersion = word & 0xFF;
   if (in.ok() && mVersion > TSShape::smVersion)
   {
      Con::errorf("Error: attempt to load a version %i dts-shape, can currently only load version %i and before.",
                  mVersion, TSShape::smVersion);
      return false;
   }
   mShape.readVersion = mVersion;
   mShape.exporterVersion = word >> 16;

   bool ok = in.ok();
   if (ok && mVersion >= 19)
      ok = readBlockHeader(in) && readSequences(in) && readMaterialList(in);
   else if (ok)
   {
      Con::printf("... Shape with old version.");
      ok = readOldShape(in);
   }
   if (ok && !in.ok())
      ok = fail("%s", in.getError());
   // Bytes left at the end are an error, so a material list that stops too early is noticed here
   // and not taken for a good file.
   if (ok && !in.atEnd())
      ok = fail("%llu bytes left over after the material list", (unsigned long long)in.getRemaining());

   RawBuffer block;
   if (ok)
   {
      // Counting pass: no destination; then the copy pass into a block of the counted size.
      assembleShape();
      ok = !failed();
   }
   if (ok)
   {
      // The size is known once the counting pass is through. A shape that needs no room still gets
      // one byte, so that a null pointer means a failed allocation and nothing else.
      const U64 bytes = mAlloc.getSize();
      block.data = Memory::malloc(size_t(bytes ? bytes : 1));
      ok = block.data || fail("no memory for a shape block of %llu bytes", (unsigned long long)bytes);
   }
   if (ok)
   {
      mAlloc.setDestination(static_cast<U8*>(block.data), mAlloc.getSize());
      // The second pass must start again at the first word and take the same branches as the
      // first. If it asked for more room than was counted, the block would be too small.
      mAlloc.rewind();
      assembleShape();
      ok = !failed() && validate();
   }
   if (!ok)
   {
      Con::errorf("Error: bad shape file.");
      // A failed read of the version word sets no message in the reader, so the text then comes
      // from the cursor.
      Con::errorf("TSShape::read - %s", failure()[0] ? failure() : in.getError());
      return false;
   }
   // Ownership of the block passes to the shape here. The local pointer must be cleared at once,
   // or the buffer's destructor would free memory the shape still uses.
   mShape.mMemoryBlock = block.data;
   block.data = nullptr;
   mShape.init();
   return true;
}

// The three sizes are in 32-bit words. With 100 words, start16 at 60 and start8 at 80, the block
// holds 60 words, then 40 shorts, then 80 bytes.
bool TSShapeReader::readBlockHeader(TSReadCursor& in)
{
   const S32 words = in.read<S32>("buffer size");
   const S32 start16 = in.read<S32>("start of the 16-bit part");
   const S32 start8 = in.read<S32>("start of the 8-bit part");
   if (!in.ok())
      return fail("header sizes: %s", in.getError());
   // The tests run left to right and build on each other: 0 <= start16 <= start8 <= words makes
   // the word count non-negative before it is widened to unsigned, and keeps the subtractions
   // below from going negative.
   if (start16 < 0 || start16 > start8 || start8 > words || U64(words) * 4 > in.getRemaining())
      return fail("header sizes: start16 %d, start8 %d, %d words with %llu bytes left", start16, start8, words,
                  (unsigned long long)in.getRemaining());
   const U8* blockData = in.skip(U64(words) * 4, "block");
   // The allocator gets pointers into the file data, not a copy, so that data must outlive both
   // assembly passes.
   mAlloc.setRead(reinterpret_cast<const U32*>(blockData), U32(start16),
                  reinterpret_cast<const S16*>(blockData + U64(start16) * 4), U32(start8 - start16) * 2,
                  reinterpret_cast<const S8*>(blockData + U64(start8) * 4), U32(words - start8) * 4, mVersion);
   return true;
}

bool TSShapeReader::readSequences(TSReadCursor& in)
{
   const S32 count = in.read<S32>("sequence count");
   // The count is tested against the bytes left before the vector is sized. At the 64-byte
   // minimum, 100 sequences need at least 6400 bytes, so a damaged count cannot cause a huge
   // allocation.
   if (!in.canHold(count, MinSequenceBytes, "sequence"))
      return fail("%s", in.getError());
   mShape.sequences.setSize(U32(count));
   for (TSShape::Sequence& sequence : mShape.sequences)
      if (!readSequence(in, sequence, mVersion, true, nullptr))
         return fail("sequence: %s", in.getError());
   return true;
}

bool TSShapeReader::readMaterialList(TSReadCursor& in)
{
   // A list from an earlier read is dropped first, so reading into the same shape again does not
   // leak it.
   delete mShape.materialList;
   mShape.materialList = new TSMaterialList;
   const U64 left = in.getRemaining();
   MemStream stream(U32(left), const_cast<U8*>(in.getData() + in.getPosition()), true, false);
   const char* failure = nullptr;
   if (!mShape.materialList->read(stream, mVersion, &failure))
      return fail("%s", failure);
   // The list reads through its own stream over the remaining bytes, which does not move the
   // cursor. Skipping by what the stream consumed brings the two back in step for the end-of-data
   // test in read.
   in.skip(stream.getPosition(), "material list");
   return true;
}

// Fields are read strictly in file order, with the version choosing which are present. Moving one
// read shifts those after it. Single reads are not checked; the cursor's state is tested once at
// the end.
bool TSShapeReader::readSequence(TSReadCursor& in, TSShape::Sequence& s, S32 version, bool withNameIndex,
                                 S32* oldFirstKey)
{
   s = TSShape::Sequence();
   // Fields that a version does not carry must read as zero, such as baseScale in version 21. The
   // flag bits below are also or-ed into this zero.
   std::memset(static_cast<void*>(&s), 0, sizeof(s));
   if (withNameIndex)
      s.nameIndex = in.read<S32>("sequence name");
   if (version >= 22)
      s.flags = in.read<U32>("sequence flags");
   if (version >= 17)
      s.numKeyframes = in.read<S32>("sequence key count");
   else
   {
      const S32 firstKey = in.read<S32>("sequence first key");
      const S32 lastKey = in.read<S32>("sequence last key");
      const S64 keys = S64(lastKey) - firstKey;
      // Below version 17 the key count is the difference of two indices: first 10 and last 25 give
      // 15. It is taken in 64 bits, and a negative or too large result becomes -1.
      s.numKeyframes = keys < 0 || keys > 0x7FFFFFFF ? -1 : S32(keys);
      // Written only below version 17 and only if the caller passes a pointer, so a caller that
      // wants the value must initialise it itself.
      if (oldFirstKey)
         *oldFirstKey = firstKey;
   }
   s.duration = in.read<F32>("sequence duration");
   if (version < 22)
   {
      if (in.read<U8>("sequence blend"))
         s.flags |= TSShape::Sequence::Blend;
      if (in.read<U8>("sequence cyclic"))
         s.flags |= TSShape::Sequence::Cyclic;
      if (in.read<U8>("sequence make path"))
         s.flags |= TSShape::Sequence::MakePath;
   }
   s.priority = in.read<S32>("sequence priority");
   s.firstGroundFrame = in.read<S32>("sequence ground frames");
   s.numGroundFrames = in.read<S32>("sequence ground frames");
   if (version >= 22)
   {
      s.baseRotation = in.read<S32>("sequence bases");
      s.baseTranslation = in.read<S32>("sequence bases");
      s.baseScale = in.read<S32>("sequence bases");
      s.baseObjectState = in.read<S32>("sequence bases");
      s.baseDecalState = in.read<S32>("sequence bases");
   }
   else if (version >= 17)
   {
      // Before version 22 rotations and translations shared one base, so the single stored value
      // goes to both. Below 17 no base is stored and the zeros stay.
      s.baseRotation = s.baseTranslation = in.read<S32>("sequence bases");
      s.baseObjectState = in.read<S32>("sequence bases");
      s.baseDecalState = in.read<S32>("sequence bases");
   }
   if (version >= 9)
   {
      s.firstTrigger = in.read<S32>("sequence triggers");
      s.numTriggers = in.read<S32>("sequence triggers");
   }
   if (version >= 8)
      s.toolBegin = in.read<F32>("sequence tool begin");
   s.rotationMatters.read(in);
   if (version >= 22)
   {
      s.translationMatters.read(in);
      s.scaleMatters.read(in);
   }
   else
      s.translationMatters = s.rotationMatters;
   // Versions below 17 hold two more member sets, one here and one after the material frames.
   // Their contents are not used, but they must be read to keep the cursor in step.
   TSMemberSet dropped;
   if (version < 17)
      dropped.read(in);
   if (version >= 11)
      s.decalMatters.read(in);
   if (version >= 6)
      s.iflMatters.read(in);
   s.visMatters.read(in);
   s.frameMatters.read(in);
   s.matFrameMatters.read(in);
   if (version < 17)
      dropped.read(in);
   // Comes last because the flags and member sets above have to be filled in first.
   s.computeDirtyFlags();
   return in.ok();
}

// Turns an array stored key by key into one stored member by member, in place. With 2 members and
// 3 keys, the element for key 1 of member 1 moves from index 1*2+1 = 3 to index 1*3+1 = 4. Base
// and arrayCount are in elements, size in bytes.
bool TSShapeReader::keyMajorToMemberMajor(U8* array, U64 arrayCount, U32 size, S64 base, U32 members, S32 keys)
{
   const U64 count = U64(members) * U64(keys > 0 ? keys : 0);
   // An empty run succeeds whatever the base is, since nothing will be touched.
   if (!count)
      return true;
   if (base < 0 || U64(base) + count > arrayCount)
      return false;
   // Source and target overlap, so the run is copied aside first; writing straight into it would
   // overwrite elements not yet moved.
   Vector<U8> old;
   old.setSize(U32(count * size));
   U8* run = array + U64(base) * size;
   std::memcpy(old.address(), run, size_t(count * size));
   for (U32 m = 0; m < members; m++)
      for (S32 k = 0; k < keys; k++)
         std::memcpy(run + (U64(m) * U64(keys) + U64(k)) * size, old.address() + (U64(k) * members + m) * size, size);
   return true;
}

S32 TSShapeReader::shiftIndex(S32 index, S64 offset)
{
   // The sum is taken in 64 bits so it cannot overflow. A result that does not fit, such as
   // 2147483647 + 1, becomes -1.
   const S64 sum = S64(index) + offset;
   return sum >= S32_MIN && sum <= S32_MAX ? S32(sum) : -1;
}

// ---- assembly ----

void TSShapeReader::assembleShape()
{
   // The searches in isSkipped resume from these positions, so both passes start them from the
   // same place.
   mSearchObject = mSearchDecal = 0;
   assembleCounts();
   assembleRecords();
   assembleKeys();
   // Runs in the copy pass alone, because it shifts the sequences' indices in place and a second
   // run would shift them twice. It also needs the node keys that assembleKeys has just set.
   if (mVersion < 22 && !mAlloc.isCounting() && !failed())
      moveOldGroundFrames();
   assembleMeshes();
   assembleNames();
   if (mVersion < 23)
      assembleSkins();
   if (!failed())
   {
      // Sized after the skins are in, because below version 23 they may have added objects.
      mShape.previousMerge.setSize(mShape.objects.size());
      for (S32& merge : mShape.previousMerge)
         merge = -1;
      mShape.meshesMergedOnExport = mVersion >= 23;
   }
}

void TSShapeReader::assembleCounts()
{
   TSShapeAlloc& a = mAlloc;
   mNumNodes = a.get32("node count");
   mNumObjects = a.get32("object count");
   mNumDecals = a.get32("decal count");
   mNumSubShapes = a.get32("sub-shape count");
   mNumIflMaterials = a.get32("frame-list material count");
   if (mVersion >= 22)
   {
      mNumNodeRots = a.get32("rotation count");
      mNumNodeTrans = a.get32("translation count");
      mNumUniformScales = a.get32("uniform scale count");
      mNumAlignedScales = a.get32("aligned scale count");
      mNumArbitraryScales = a.get32("arbitrary scale count");
   }
   else
   {
      // Before version 22 this count includes one default state per node, which assembleRecords
      // takes apart. With 10 nodes and 30 states, 20 keys remain. Fewer states than nodes give -1,
      // which the loop below refuses.
      const S64 states = S64(a.get32("node state count")) - mNumNodes;
      mNumNodeRots = mNumNodeTrans = states < 0 || states > 0x7FFFFFFF ? -1 : S32(states);
      mNumUniformScales = mNumAlignedScales = mNumArbitraryScales = 0;
   }
   mNumGroundFrames = mVersion >= 24 ? a.get32("ground frame count") : 0;
   mNumObjectStates = a.get32("object state count");
   mNumDecalStates = a.get32("decal state count");
   mNumTriggers = a.get32("trigger count");
   mNumDetails = a.get32("detail count");
   mNumMeshes = a.get32("mesh count");
   mNumSkins = mVersion < 23 ? a.get32("skin count") : 0;
   mNumNames = a.get32("name count");
   // Stored as an integer and converted by value, so 12 becomes 12.0; the bits are not
   // reinterpreted.
   mShape.smallestVisibleSize = F32(a.get32("smallest visible size"));
   mShape.smallestVisibleDL = a.get32("smallest visible detail");
   a.checkGuard();
   if (failed())
      return;
   const struct
   {
      const char* what;
      S32 count;
   } counts[] = {{"node", mNumNodes},           {"object", mNumObjects},         {"decal", mNumDecals},
                 {"sub-shape", mNumSubShapes}, {"frame-list material", mNumIflMaterials},
                 {"rotation", mNumNodeRots},   {"translation", mNumNodeTrans},  {"uniform scale", mNumUniformScales},
                 {"aligned scale", mNumAlignedScales}, {"arbitrary scale", mNumArbitraryScales},
                 {"ground frame", mNumGroundFrames}, {"object state", mNumObjectStates},
                 {"decal state", mNumDecalStates}, {"trigger", mNumTriggers}, {"detail", mNumDetails},
                 {"mesh", mNumMeshes},         {"skin", mNumSkins},             {"name", mNumNames}};
   // Negative counts must be refused before anything else, since the code from here on casts
   // counts to unsigned, where -1 would become over four billion.
   for (const auto& c : counts)
      if (c.count < 0)
      {
         a.fail("%s count %d below 0", c.what, c.count);
         return;
      }
   // Every mesh takes at least its type word and every skin far more (their room is reserved
   // before they are read): neither count can exceed the words left.
   if (U32(mNumMeshes) > a.getRemaining32() || U32(mNumSkins) > a.getRemaining32())
   {
      a.fail("mesh count %d or skin count %d beyond the %u words left", mNumMeshes, mNumSkins, a.getRemaining32());
      return;
   }
   if (mNumNodes > TSShape::MaxRecords || mNumObjects > TSShape::MaxRecords || mNumDecals > TSShape::MaxRecords ||
       mNumIflMaterials > TSShape::MaxRecords)
      a.fail("more than 192 nodes, objects, decals or frame-list materials (%d, %d, %d, %d)", mNumNodes, mNumObjects,
             mNumDecals, mNumIflMaterials);
}

void TSShapeReader::assembleRecords()
{
   TSShapeAlloc& a = mAlloc;
   TSShape& s = mShape;
   // The 11 words are two radii, then three points of three floats: the centre and the bounds'
   // minimum and maximum. They are copied as raw bytes because the block hands them out as
   // integers.
   if (const S32* header = a.getPointer32(11, "radius and bounds"))
   {
      std::memcpy(&s.radius, header, 4);
      std::memcpy(&s.tubeRadius, header + 1, 4);
      std::memcpy(static_cast<void*>(&s.center), header + 2, 12);
      std::memcpy(static_cast<void*>(&s.bounds.min), header + 5, 12);
      std::memcpy(static_cast<void*>(&s.bounds.max), header + 8, 12);
   }
   a.checkGuard();
   // The words are used directly as records, so the factor 5 must match the size of Node in words.
   // The same holds for the factors of the other record arrays here.
   s.nodes.set(reinterpret_cast<TSShape::Node*>(a.copyToShape32(S64(mNumNodes) * 5, "nodes", true)), U32(mNumNodes));
   a.checkGuard();
   // Below 23 the skins become objects behind these: their room is reserved now.
   s.objects.set(reinterpret_cast<TSShape::Object*>(takeWithRoom(a, S64(mNumObjects) * 6, S64(mNumSkins) * 6, "objects")),
                 U32(mNumObjects));
   a.checkGuard();
   s.decals.set(reinterpret_cast<TSShape::Decal*>(a.copyToShape32(S64(mNumDecals) * 5, "decals", true)),
                U32(mNumDecals));
   a.checkGuard();
   s.iflMaterials.set(
      reinterpret_cast<TSShape::IflMaterial*>(a.copyToShape32(S64(mNumIflMaterials) * 5, "frame-list materials", true)),
      U32(mNumIflMaterials));
   a.checkGuard();
   s.subShapeFirstNode.set(a.copyToShape32(mNumSubShapes, "sub-shapes", true), U32(mNumSubShapes));
   s.subShapeFirstObject.set(a.copyToShape32(mNumSubShapes, "sub-shapes", true), U32(mNumSubShapes));
   s.subShapeFirstDecal.set(a.copyToShape32(mNumSubShapes, "sub-shapes", true), U32(mNumSubShapes));
   a.checkGuard();
   s.subShapeNumNodes.set(a.copyToShape32(mNumSubShapes, "sub-shapes", true), U32(mNumSubShapes));
   s.subShapeNumObjects.set(a.copyToShape32(mNumSubShapes, "sub-shapes", true), U32(mNumSubShapes));
   s.subShapeNumDecals.set(a.copyToShape32(mNumSubShapes, "sub-shapes", true), U32(mNumSubShapes));
   a.checkGuard();
   // Cleared in each pass, so that from version 16 on assembleMeshes sees no list.
   mMeshIndexList = nullptr;
   if (mVersion < 16)
   {
      const S32 listed = a.get32("mesh index list count");
      mMeshIndexList = a.getPointer32(listed, "mesh index list");
      if (listed < 0)
         a.fail("mesh index list count %d below 0", listed);
      // Here the list's length replaces the mesh count from the header: assembleMeshes makes one
      // slot per entry, and a negative entry leaves its slot null.
      mNumMeshes = listed;
   }
   s.defaultRotations.set(reinterpret_cast<TSShape::Quat16*>(a.copyToShape16(S64(mNumNodes) * 4, "default rotations", true)),
                          U32(mNumNodes));
   a.align32();
   s.defaultTranslations.set(
      reinterpret_cast<Point3F*>(a.copyToShape32(S64(mNumNodes) * 3, "default translations", true)), U32(mNumNodes));
}

void TSShapeReader::assembleKeys()
{
   TSShapeAlloc& a = mAlloc;
   TSShape& s = mShape;
   // The key arrays are the shape's own vectors, set (never appended to) in both passes.
   setVector(s.nodeTranslations, a.getPointer32(S64(mNumNodeTrans) * 3, "node translations"), mNumNodeTrans);
   setVector(s.nodeRotations, a.getPointer16(S64(mNumNodeRots) * 4, "node rotations"), mNumNodeRots);
   a.checkGuard();
   if (mVersion >= 22)
   {
      setVector(s.nodeUniformScales, a.getPointer32(mNumUniformScales, "uniform scales"), mNumUniformScales);
      setVector(s.nodeAlignedScales, a.getPointer32(S64(mNumAlignedScales) * 3, "aligned scales"), mNumAlignedScales);
      setVector(s.nodeArbitraryScaleFactors, a.getPointer32(S64(mNumArbitraryScales) * 3, "arbitrary scales"),
                mNumArbitraryScales);
      setVector(s.nodeArbitraryScaleRots, a.getPointer16(S64(mNumArbitraryScales) * 4, "arbitrary scale rotations"),
                mNumArbitraryScales);
      a.checkGuard();
   }
   else
   {
      // The vectors belong to the shape and may hold values from an earlier read, so a version
      // without scales has to empty them.
      s.nodeUniformScales.clear();
      s.nodeAlignedScales.clear();
      s.nodeArbitraryScaleFactors.clear();
      s.nodeArbitraryScaleRots.clear();
   }
   if (mVersion >= 24)
   {
      setVector(s.groundTranslations, a.getPointer32(S64(mNumGroundFrames) * 3, "ground translations"), mNumGroundFrames);
      setVector(s.groundRotations, a.getPointer16(S64(mNumGroundFrames) * 4, "ground rotations"), mNumGroundFrames);
      a.checkGuard();
   }
   else
   {
      s.groundTranslations.clear();
      s.groundRotations.clear();
   }
   // Room is kept for one more state per skin. That suffices because each object made in
   // skinsIntoObjects uses up at least one skin.
   s.objectStates.set(reinterpret_cast<TSShape::ObjectState*>(
                         takeWithRoom(a, S64(mNumObjectStates) * 3, S64(mNumSkins) * 3, "object states")),
                      U32(mNumObjectStates));
   a.checkGuard();
   s.decalStates.set(a.copyToShape32(mNumDecalStates, "decal states", true), U32(mNumDecalStates));
   a.checkGuard();
   setVector(s.triggers, a.getPointer32(S64(mNumTriggers) * 2, "triggers"), mNumTriggers);
   a.checkGuard();
   s.details.set(reinterpret_cast<TSShape::Detail*>(a.copyToShape32(S64(mNumDetails) * 7, "details", true)),
                 U32(mNumDetails));
   a.checkGuard();
}

void TSShapeReader::moveOldGroundFrames()
{
   // The old node arrays began with one default state per node; ground frames sat among them.
   TSShape& s = mShape;
   s.groundTranslations.clear();
   s.groundRotations.clear();
   for (TSShape::Sequence& sequence : s.sequences)
   {
      // Old indices count the default states in front, which nodeRotations no longer holds. With
      // 10 nodes, first frame 14 and 3 frames, start is 4 and keys 4 to 6 are copied.
      const S64 start = S64(sequence.firstGroundFrame) - mNumNodes;
      const S64 count = sequence.numGroundFrames;
      // Testing against the rotations covers the translations too, since below version 22 both
      // have the same count. A sequence without ground frames passes whatever its first index is.
      if (count < 0 || (count > 0 && (start < 0 || U64(start + count) > s.nodeRotations.size())))
      {
         mAlloc.fail("ground frames %d + %d outside the node keys", sequence.firstGroundFrame, sequence.numGroundFrames);
         return;
      }
      const U32 first = s.groundTranslations.size();
      for (S64 k = 0; k < count; k++)
      {
         s.groundTranslations.push_back(s.nodeTranslations[U32(start + k)]);
         s.groundRotations.push_back(s.nodeRotations[U32(start + k)]);
      }
      sequence.firstGroundFrame = S32(first);
      // The bases lose the defaults in the same way: base 25 with 10 nodes becomes 15. There are
      // no scale keys in these versions, so the scale base is zero.
      sequence.baseRotation = shiftIndex(sequence.baseRotation, -S64(mNumNodes));
      sequence.baseTranslation = shiftIndex(sequence.baseTranslation, -S64(mNumNodes));
      sequence.baseScale = 0;
   }
}

S32 TSShapeReader::skippedDetailCount() const
{
   // Capping at the smallest visible detail means that this detail itself is still loaded, however
   // high the setting. Callers take a result of zero or less as nothing to skip.
   return getMin(TSShapeInstance::smNumSkipLoadDetails, mShape.smallestVisibleDL);
}

// Detail d is the first one to be loaded, and the mesh is judged by the object or decal that owns
// it. Both passes must reach the same answer, or the counted size would not fit the copy.
bool TSShapeReader::isSkipped(S32 meshIndex)
{
   const S32 d = skippedDetailCount();
   if (d <= 0 || d >= mNumDetails || !mShape.details.address())
      return false;
   const TSShape::Detail& detail = mShape.details[U32(d)];
   const S32 s = detail.subShapeNum;
   if (s < 0 || s >= mNumSubShapes)
      return false; // a billboard level skips nothing
   const S32 n = detail.objectDetailNum;
   const auto decide = [&](S32 j, S32 firstMesh, const TSFixedArray<S32>& firsts) {
      // Owners in earlier sub-shapes are skipped whole and those in later ones kept whole. Within
      // the detail's own sub-shape the place in the owner's run decides: with the first mesh at 12
      // and n = 2, meshes 12 and 13 are skipped and 14 is kept.
      if (j < firsts[U32(s)])
         return true;
      if (s + 1 < mNumSubShapes && j >= firsts[U32(s + 1)])
         return false;
      return meshIndex - firstMesh < n;
   };
   // The search goes on from where the last one ended: meshes come in object order.
   for (S32 step = 0; step < mNumObjects; step++)
   {
      // Wraps round, so the search still covers all the objects when a mesh lies before the last
      // one found.
      const S32 j = (mSearchObject + step) % mNumObjects;
      const TSShape::Object& o = mShape.objects[U32(j)];
      if (meshIndex >= o.startMeshIndex && S64(meshIndex) < S64(o.startMeshIndex) + o.numMeshes)
      {
         mSearchObject = j;
         return decide(j, o.startMeshIndex, mShape.subShapeFirstObject);
      }
   }
   for (S32 step = 0; step < mNumDecals; step++)
   {
      const S32 j = (mSearchDecal + step) % mNumDecals;
      const TSShape::Decal& dc = mShape.decals[U32(j)];
      if (meshIndex >= dc.startMeshIndex && S64(meshIndex) < S64(dc.startMeshIndex) + dc.numMeshes)
      {
         mSearchDecal = j;
         return decide(j, dc.startMeshIndex, mShape.subShapeFirstDecal);
      }
   }
   // A mesh that no object or decal claims is kept.
   return false;
}

TSMesh* TSShapeReader::assembleMesh(S32 type, S32 index, bool skip, Vector<TSMeshArrays>& shared)
{
   TSMesh* mesh = nullptr;
   switch (type)
   {
   case TSMesh::StandardMeshType:
      mesh = new TSMesh;
      break;
   case TSMesh::SkinMeshType:
      mesh = new TSSkinMesh;
      break;
   case TSMesh::DecalMeshType:
      mesh = new TSDecalMesh;
      break;
   case TSMesh::SortedMeshType:
      mesh = new TSSortedMesh;
      break;
   default:
      return nullptr; // type 4 and any other value: no mesh, no data
   }
   // A skipped mesh is still read through, because the next one starts where its data ends; the
   // zero multiplier is there so that it takes no room in the block. It must go back to 1 before
   // anything else is assembled.
   mAlloc.setMultiplier(skip ? 0 : 1);
   TSMeshAssembly assembly{mAlloc, shared, index, skip, TSShapeInstance::smUseTriangles};
   mesh->assemble(assembly);
   mAlloc.setMultiplier(1);
   // Later meshes may share arrays with an earlier one by its index, so the arrays are recorded
   // even for a skipped mesh. Decal meshes leave their entry unrecorded.
   if (type != TSMesh::DecalMeshType)
   {
      mesh->recordArrays(shared[U32(index)]);
      shared[U32(index)].recorded = true;
      shared[U32(index)].kept = !skip;
   }
   // While counting, the mesh object serves only to measure its data, so the shape's slots stay
   // null until the copy pass.
   if (skip || mAlloc.isCounting() || failed())
   {
      delete mesh; // a temporary: its arrays stay in the file for the meshes that share them
      return nullptr;
   }
   return mesh;
}

void TSShapeReader::assembleMeshes()
{
   if (failed())
      return;
   TSShape& s = mShape;
   // Meshes from an earlier read are deleted here. The new slots are set to null before any is
   // filled, so a failure halfway leaves valid pointers or nulls behind.
   for (TSMesh* mesh : s.meshes)
      delete mesh;
   s.meshes.setSize(U32(mNumMeshes) + U32(mNumSkins));
   for (TSMesh*& mesh : s.meshes)
      mesh = nullptr;
   Vector<TSMeshArrays> shared;
   shared.setSize(U32(getMax(mNumMeshes, mNumSkins)));
   for (S32 i = 0; i < mNumMeshes && !failed(); i++)
   {
      if (mMeshIndexList && mMeshIndexList[i] < 0)
         continue; // a null entry of an old mesh list: no type word, no data
      const bool skip = isSkipped(i);
      const S32 type = mAlloc.get32("mesh type");
      s.meshes[U32(i)] = assembleMesh(type, i, skip, shared);
   }
   mAlloc.checkGuard();
}

void TSShapeReader::assembleNames()
{
   if (failed())
      return;
   // Every name takes at least its NUL.
   if (U32(mNumNames) > mAlloc.getRemaining8())
      return mAlloc.fail("name count %d beyond the %u bytes left", mNumNames, mAlloc.getRemaining8());
   TSShape& s = mShape;
   s.names.setSize(U32(mNumNames));
   for (S32 i = 0; i < mNumNames; i++)
   {
      // The name ends at its NUL, which must lie within the 8-bit part.
      S32 length = 0;
      // Asking for zero bytes gives the current position without moving on. The loop then takes
      // one byte at a time, NUL included, so "abc" uses 4 bytes and gives length 3.
      const S8* text = mAlloc.getPointer8(0, "name");
      while (text && mAlloc.getPointer8(1, "name without its NUL") && text[length] != 0)
         length++;
      if (failed())
      {
         mAlloc.fail("name %d without its NUL", i);
         return;
      }
      const char* name = reinterpret_cast<const char*>(text);
      // Names go into the string table in the copy pass only, and with a table they take no room
      // in the block.
      if (StringTable)
         s.names[U32(i)] = mAlloc.isCounting() ? nullptr : StringTable->insert(name, false);
      else
      {
         // Without a string table the names live in the block.
         S8* copy = mAlloc.allocShape8(length + 1);
         if (copy)
            std::memcpy(copy, text, size_t(length) + 1);
         s.names[U32(i)] = reinterpret_cast<const char*>(copy);
      }
   }
   // Names can have any length, so the 8-bit part may end inside a word; what follows has to start
   // on a whole one.
   mAlloc.align32();
   mAlloc.checkGuard();
}

void TSShapeReader::assembleSkins()
{
   if (failed())
      return;
   TSShape& s = mShape;
   const S32* firstSkin = mAlloc.getPointer32(mNumDetails, "detail first skins");
   const S32* skinCounts = mAlloc.getPointer32(mNumDetails, "detail skin counts");
   mAlloc.checkGuard();
   if (failed())
      return;
   // Checked here because skinsIntoObjects uses these ranges as indices without testing them
   // again.
   for (S32 d = 0; d < mNumDetails; d++)
      if (firstSkin[d] < 0 || skinCounts[d] < 0 || S64(firstSkin[d]) + skinCounts[d] > mNumSkins)
      {
         mAlloc.fail("detail %d skins %d + %d outside the %d skins", d, firstSkin[d], skinCounts[d], mNumSkins);
         return;
      }
   // Skins before the first skin of the first loaded detail are not loaded.
   const S32 d = skippedDetailCount();
   // If detail 2 is the first loaded and its first skin is 4, skins 0 to 3 are skipped.
   const S32 firstKept = d > 0 && d < mNumDetails ? firstSkin[d] : 0;
   Vector<TSMeshArrays> shared;
   shared.setSize(U32(mNumSkins));
   // Skins carry no type word, so the type is given here. They have their own table of shared
   // arrays because they are numbered from 0, apart from the regular meshes.
   for (S32 m = 0; m < mNumSkins && !failed(); m++)
      s.meshes[U32(mNumMeshes + m)] = assembleMesh(TSMesh::SkinMeshType, m, m < firstKept, shared);
   mAlloc.checkGuard();
   // Needs the reserved room behind the objects and states, which exists only in the copy pass;
   // while counting, those arrays lie in the file.
   if (!mAlloc.isCounting() && !failed())
      skinsIntoObjects(U32(mNumMeshes), U32(mNumSkins), firstSkin, skinCounts);
}

// Groups loose skins into objects with one mesh per detail. If detail 0 names skins 0 and 1 and
// detail 1 names 2 and 3, the first object gets 0 and 2, the second 1 and 3, and the meshes end up
// in the order 0, 2, 1, 3.
void TSShapeReader::skinsIntoObjects(U32 regularMeshes, U32 skinCount, const S32* firstSkin, const S32* skinCounts)
{
   TSShape& s = mShape;
   Vector<TSMesh*> skins;
   skins.setSize(skinCount);
   U32 unplaced = 0;
   for (U32 m = 0; m < skinCount; m++)
   {
      skins[m] = s.meshes[regularMeshes + m];
      unplaced += skins[m] != nullptr;
   }
   Vector<TSMesh*> collected;
   const U32 oldObjects = s.objects.size();
   U32 newObjects = 0;
   while (unplaced > 0)
   {
      // Each new object takes, per detail, the first skin still unplaced in the detail's range.
      Vector<TSMesh*> slots;
      for (S32 d = 0; d < mNumDetails; d++)
      {
         // A detail with no skin left still gets a null slot, because the position in the run is
         // the detail number. Only nulls at the end are trimmed: a skin in detail 1 alone gives
         // two slots, the first null.
         TSMesh* taken = nullptr;
         for (S32 m = firstSkin[d]; m < firstSkin[d] + skinCounts[d] && !taken; m++)
            if (skins[U32(m)])
            {
               taken = skins[U32(m)];
               skins[U32(m)] = nullptr;
               unplaced--;
            }
         slots.push_back(taken);
      }
      while (!slots.empty() && !slots.last())
         slots.pop_back();
      if (slots.empty())
         break; // the skins left lie in no detail's range
      if (oldObjects + newObjects >= U32(TSShape::MaxRecords))
      {
         // These skins are already out of the skins list and not yet in collected, so this is the
         // last place that can delete them.
         for (TSMesh* mesh : slots)
            delete mesh;
         mAlloc.fail("skins making more than 192 objects");
         break;
      }
      // The new record lies past the array's current size, in the room assembleRecords reserved,
      // so it is reached through the raw address. The size is raised further down.
      TSShape::Object& object = s.objects.address()[oldObjects + newObjects];
      object.nameIndex = 0;
      object.numMeshes = S32(slots.size());
      // Taken before this object's meshes are appended: with 20 regular meshes and two slots per
      // object, the first starts at 20 and the second at 22.
      object.startMeshIndex = S32(regularMeshes + collected.size());
      object.nodeIndex = object.nextSibling = object.firstDecal = -1;
      for (TSMesh* mesh : slots)
         collected.push_back(mesh);
      newObjects++;
   }
   for (TSMesh* skin : skins)
      delete skin; // kept skins no detail names
   s.meshes.setSize(regularMeshes + collected.size());
   for (U32 i = 0; i < collected.size(); i++)
      s.meshes[regularMeshes + i] = collected[i];
   if (!newObjects)
      return;
   s.objects.set(s.objects.address(), oldObjects + newObjects);
   if (mNumSubShapes == 1)
      s.subShapeNumObjects[0] = shiftIndex(s.subShapeNumObjects[0], newObjects);
   // The new objects' default states go in after the old objects' defaults.
   TSShape::ObjectState* states = s.objectStates.address();
   const U32 stateCount = s.objectStates.size();
   if (states && oldObjects <= stateCount)
   {
      // The ranges can overlap, hence memmove. With 5 old objects, 2 new ones and 12 states,
      // states 5 to 11 move to 7 to 13, and 5 and 6 receive the new defaults.
      std::memmove(states + oldObjects + newObjects, states + oldObjects, (stateCount - oldObjects) * sizeof(*states));
      for (U32 i = 0; i < newObjects; i++)
         states[oldObjects + i] = {1.0f, 0, 0};
      s.objectStates.set(states, stateCount + newObjects);
   }
   // The animated states have moved up by the number of new objects, so the sequences' bases must
   // follow.
   for (TSShape::Sequence& sequence : s.sequences)
      sequence.baseObjectState = shiftIndex(sequence.baseObjectState, newObjects);
}
