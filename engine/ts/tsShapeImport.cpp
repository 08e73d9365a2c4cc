// Sequence import: the sequences of a sequence (".dsq") file appended to a loaded shape, their
// nodes mapped onto the shape's nodes by name (ignoring case; the k-th occurrence of a name in
// the file maps to the k-th shape node of that name). The file is read whole into temporaries
// and checked before anything is appended, so a refused file leaves the shape as it was.
//
// The node keys follow their nodes: each member's run of keys is moved from the order of the
// file's nodes to the order of the shape's, so a file listing the nodes in another order still
// animates each node with its own keys. The sequences' object-related members and base states
// keep the file's own numbering (they are checked to lie inside the shape's arrays; the shape's
// own object and decal states are never rearranged by an import).
#include "ts/tsShape.h"

#include "console/console.h"
#include "core/stream.h"
#include "platform/platform.h"
#include "ts/tsReadCursor.h"
#include "ts/tsShapeReader.h"
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <utility>
#include <vector>

// One import of one file into mShape. run drives the passes in file order: mapNodes, readKeys,
// readSequences, then checkSequence for each sequence and commit last. The bases in mSequences are
// moved early to where the data will lie once commit has appended it, so mShape's arrays must not
// change size between readKeys and commit. The members are not reset by run, so each file needs a
// new object.
class TSSequenceImport
{
public:
   explicit TSSequenceImport(TSShape& shape) : mShape(shape) {}
   bool run(const U8* data, U32 size);

private:
   /// A refused file: the console lines naming the check.
   bool refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
   bool readName(char name[256], const char* what);
   bool mapNodes();
   bool readKeys();
   bool readSequences();
   bool checkSequence(const TSShape::Sequence& sequence, U32 index);
   /// Puts one kind of a sequence's appended keys in the order of the shape's nodes.
   template <class T>
   bool followNodes(Vector<T>& keys, U32 shapeCount, S64 base, const TSMemberSet& fileMembers, S32 numKeys);
   bool followNodes(TSShape::Sequence& sequence);
   void commit();

   TSShape& mShape;
   TSReadCursor mIn;
   // Picks the layout while reading: triggers exist above 8, the first-key table below 17, and
   // separate key arrays from 22 on.
   S32 mVersion = 0;
   Vector<S32> mNodeMap; ///< file node -> shape node
   S32 mFileObjectStates = 0;
   // Three numbers an entry, filled only below version 17: the base of the rotations and
   // translations, of the object states and of the decal states.
   Vector<S32> mFirstKeyTable;
   // Added to an index from the file to give the index in the shape's array after commit.
   S64 mRotationOffset = 0, mTranslationOffset = 0, mGroundOffset = 0;

   // The key arrays from here on hold the appended part alone: element 0 lands at the present size
   // of the shape's matching array.
   Vector<TSShape::Quat16> mRotations;
   Vector<Point3F> mTranslations;
   Vector<F32> mUniformScales;
   Vector<Point3F> mAlignedScales;
   Vector<TSShape::Quat16> mArbitraryRotations;
   Vector<Point3F> mArbitraryFactors;
   Vector<Point3F> mGroundTranslations;
   Vector<TSShape::Quat16> mGroundRotations;
   Vector<TSShape::Sequence> mSequences;
   Vector<StringTableEntry> mSequenceNames;
   Vector<TSShape::Trigger> mTriggers;
};

namespace
{
// A lower bound of 68 bytes a sequence, with which canHold can turn down a count that the
// remaining bytes cannot contain before the vectors are sized.
const U32 MinSequenceBytes = 4 + 4 * 4 + 6 * 8;

// Reads a 32-bit count, then that many elements as raw bytes, so T must have the file's layout.
// canHold comes before setSize so that a wild count is turned down without a matching allocation.
template <class T> bool readArray(TSReadCursor& in, Vector<T>& array, const char* what)
{
   const S32 count = in.read<S32>(what);
   if (!in.canHold(count, sizeof(T), what))
      return false;
   array.setSize(U32(count));
   return !count || in.take(array.address(), U64(count) * sizeof(T), what);
}

// Copies bytes, so T must be trivially copyable. An empty source is skipped because its address
// may be null, which memcpy does not allow even for zero bytes.
template <class T> void append(Vector<T>& to, const Vector<T>& from)
{
   const U32 at = to.size();
   to.setSize(at + from.size());
   if (!from.empty())
      std::memcpy(static_cast<void*>(to.address() + at), from.address(), from.size() * sizeof(T));
}

// The sum is taken in 64 bits, so two 32-bit values from a file cannot wrap. A range that ends
// exactly at size fits: first 100, count 40, size 140.
bool inside(S64 first, S64 count, U64 size) { return first >= 0 && count >= 0 && U64(first + count) <= size; }
} // namespace

// Takes the bytes from the stream's present position to its end, so a caller may have read
// something before them.
bool TSShape::importSequences(Stream& stream)
{
   const U32 size = stream.getStreamSize() > stream.getPosition() ? stream.getStreamSize() - stream.getPosition() : 0;
   Vector<U8> data;
   data.setSize(size);
   if (size && !stream.read(size, data.address()))
   {
      Con::errorf("Sequence import failed: bad sequence file.");
      Con::errorf("TSShape::importSequences - the stream could not be read whole");
      return false;
   }
   return importSequences(data.address(), size);
}

bool TSShape::importSequences(const U8* data, U32 size) { return TSSequenceImport(*this).run(data, size); }

// Returns false in every case, so callers can write "return refuse(...)" or "ok || refuse(...)".
// Cursor errors are passed through "%s" and not as the format, so a percent sign in their text
// does no harm.
bool TSSequenceImport::refuse(const char* format, ...)
{
   char text[TSReadCursor::MaxErrorLength + 1];
   va_list args;
   va_start(args, format);
   Platform::vsprintf(text, sizeof(text), format, args);
   va_end(args);
   Con::errorf("Sequence import failed: bad sequence file.");
   Con::errorf("TSShape::importSequences - %s", text);
   return false;
}

bool TSSequenceImport::run(const U8* data, U32 size)
{
   mIn = TSReadCursor(data, size);
   // A plain version: sequence files carry no exporter version in the high bits.
   mVersion = mIn.read<S32>("version");
   if (!mIn.ok())
      return refuse("%s", mIn.getError());
   if (mVersion > TSShape::smVersion)
   {
      Con::errorf("Sequence import failed:  shape exporter newer than running executable.");
      return false;
   }
   // The order matters for the data too: readKeys needs the size of mNodeMap for its offsets, and
   // readSequences rearranges keys that readKeys has already loaded.
   if (!mapNodes() || !readKeys() || !readSequences())
      return false;
   if (!mIn.atEnd())
      return refuse("%llu bytes left over", (unsigned long long)mIn.getRemaining());
   // Waits until everything is read, because the triggers follow the sequences in the file and a
   // trigger range can be checked only once their count is known.
   for (U32 i = 0; i < mSequences.size(); i++)
      if (!checkSequence(mSequences[i], i))
         return false;
   commit();
   return true;
}

// The length is checked before the copy, which keeps take inside the buffer: 255 bytes leave one
// for the terminator. After a failed take the name is "".
bool TSSequenceImport::readName(char name[256], const char* what)
{
   const S32 length = mIn.read<S32>(what);
   if (mIn.ok() && (length < 0 || length > 255))
      return refuse("%s of %d bytes (0-255)", what, length);
   mIn.take(name, U64(length > 0 ? length : 0), what);
   name[length > 0 && mIn.ok() ? length : 0] = 0;
   return mIn.ok() || refuse("%s", mIn.getError());
}

// Gives each file node a shape node of its own, telling equal names apart by occurrence.
// readSequences relies on this: if two file nodes shared a match, mapping a member set would merge
// two members and their keys would no longer line up.
bool TSSequenceImport::mapNodes()
{
   const S32 count = mIn.read<S32>("node count");
   if (!mIn.canHold(count, 4, "node"))
      return refuse("%s", mIn.getError());
   mNodeMap.setSize(U32(count));
   Vector<S32> fileNames; // name index of each file node, to count occurrences
   fileNames.setSize(U32(count));
   for (S32 i = 0; i < count; i++)
   {
      char name[256];
      if (!readName(name, "node name"))
         return false;
      // An empty name becomes -1, which matches no node and ends in the "not found" refusal below.
      const S32 nameIndex = name[0] ? mShape.findName(name) : -1;
      fileNames[U32(i)] = nameIndex;
      // Counts the earlier file nodes of the same name. With "arm" at shape nodes 3 and 7, the
      // file's second "arm" starts at occurrence 1: node 3 brings it down to 0, and node 7 is then
      // the match.
      S32 occurrence = 0;
      for (S32 j = 0; j < i; j++)
         occurrence += nameIndex >= 0 && fileNames[U32(j)] == nameIndex;
      S32 match = -1;
      // Tells the two refusals apart: the name is in the shape but too few times, or it is not
      // there at all.
      bool any = false;
      for (U32 n = 0; n < mShape.nodes.size() && match < 0; n++)
         if (nameIndex >= 0 && mShape.nodes[n].nameIndex == nameIndex)
         {
            any = true;
            if (occurrence-- == 0)
               match = S32(n);
         }
      if (match < 0 && any)
      {
         Con::errorf("Sequence import failed: sequence node \"%s\" duplicated more in sequence than in shape.", name);
         return false;
      }
      if (match < 0)
      {
         Con::errorf("Sequence import failed:  sequence node \"%s\" not found in base shape.", name);
         return false;
      }
      mNodeMap[U32(i)] = match;
   }
   mIn.read<S32>("node list end"); // ignored
   mFileObjectStates = mIn.read<S32>("object state count");
   if (mVersion < 17)
   {
      const S32 entries = mIn.read<S32>("first-key table");
      if (!mIn.canHold(entries, 12, "first-key table"))
         return refuse("%s", mIn.getError());
      mFirstKeyTable.setSize(U32(entries) * 3);
      if (entries)
         mIn.take(mFirstKeyTable.address(), U64(entries) * 12, "first-key table");
   }
   return mIn.ok() || refuse("%s", mIn.getError());
}

bool TSSequenceImport::readKeys()
{
   // With 100 rotations in the shape and 10 file nodes, a version 20 file gives its first stored
   // key the index 10; the offset 90 makes it 100, where commit puts mRotations[0]. From version
   // 22 on the file counts from 0 and the offset is 100.
   const S64 nodes = mNodeMap.size();
   // Files below 22 count their sequences' keys as if the file's default states came first.
   mRotationOffset = S64(mShape.nodeRotations.size()) - (mVersion < 22 ? nodes : 0);
   mTranslationOffset = S64(mShape.nodeTranslations.size()) - (mVersion < 22 ? nodes : 0);
   // Zero for old files, because readSequences copies their ground frames itself and sets the
   // final index there.
   mGroundOffset = mVersion < 22 ? 0 : S64(mShape.groundTranslations.size());
   const S64 objectStateOffset = S64(mShape.objectStates.size()) - mFileObjectStates;
   // Shifted once here, so readSequences can copy the entries as they are. The third number, the
   // decal state base, keeps the file's value.
   for (U32 e = 0; e < mFirstKeyTable.size(); e += 3)
   {
      mFirstKeyTable[e] = TSShapeReader::shiftIndex(mFirstKeyTable[e], mRotationOffset);
      mFirstKeyTable[e + 1] = TSShapeReader::shiftIndex(mFirstKeyTable[e + 1], objectStateOffset);
   }
   bool ok = true;
   if (mVersion < 22)
   {
      // Old files interleave the two kinds, 8 bytes of rotation and then 12 of translation for
      // each state, so they are split one state at a time.
      const S32 count = mIn.read<S32>("node state count");
      if (!mIn.canHold(count, 20, "node state"))
         return refuse("%s", mIn.getError());
      mRotations.setSize(U32(count));
      mTranslations.setSize(U32(count));
      for (S32 i = 0; i < count && ok; i++)
         ok = mIn.take(&mRotations[U32(i)], 8, "node rotation") && mIn.take(&mTranslations[U32(i)], 12, "node translation");
   }
   else
   {
      ok = readArray(mIn, mRotations, "rotation") && readArray(mIn, mTranslations, "translation") &&
           readArray(mIn, mUniformScales, "uniform scale") && readArray(mIn, mAlignedScales, "aligned scale") &&
           readArray(mIn, mArbitraryRotations, "arbitrary scale");
      if (ok)
      {
         // The factors have no count of their own: they pair one to one with the rotations just
         // read, and baseScale indexes both.
         mArbitraryFactors.setSize(mArbitraryRotations.size());
         ok = mArbitraryFactors.empty() ||
              mIn.take(mArbitraryFactors.address(), U64(mArbitraryFactors.size()) * 12, "arbitrary scale factors");
      }
      ok = ok && readArray(mIn, mGroundTranslations, "ground frame");
      if (ok)
      {
         // The same pairing: one ground rotation for each ground translation, both reached through
         // firstGroundFrame.
         mGroundRotations.setSize(mGroundTranslations.size());
         ok = mGroundRotations.empty() ||
              mIn.take(mGroundRotations.address(), U64(mGroundRotations.size()) * 8, "ground rotations");
      }
   }
   return (ok && mIn.ok()) || refuse("%s", mIn.getError());
}

bool TSSequenceImport::readSequences()
{
   mIn.read<S32>("sequence list"); // ignored
   const S32 count = mIn.read<S32>("sequence count");
   if (!mIn.canHold(count, MinSequenceBytes, "sequence"))
      return refuse("%s", mIn.getError());
   mSequences.setSize(U32(count));
   mSequenceNames.setSize(U32(count));
   const S32 nodes = S32(mNodeMap.size());
   for (S32 i = 0; i < count; i++)
   {
      char name[256];
      if (!readName(name, "sequence name"))
         return false;
      // Kept outside the shape until commit calls addName, so a later refusal adds no name to it.
      mSequenceNames[U32(i)] = StringTable ? StringTable->insert(name, false) : nullptr;
      TSShape::Sequence& q = mSequences[U32(i)];
      S32 firstKey = 0;
      if (!TSShapeReader::readSequence(mIn, q, mVersion, false, &firstKey))
         return refuse("sequence %d: %s", i, mIn.getError());
      if (mVersion >= 22)
      {
         q.baseRotation = TSShapeReader::shiftIndex(q.baseRotation, mRotationOffset);
         q.baseTranslation = TSShapeReader::shiftIndex(q.baseTranslation, mTranslationOffset);
         // The base counts in the scale array that the flags select, tested in the order uniform,
         // aligned, arbitrary. followNodes and checkSequence use the same order and must keep to
         // it, or the base would be measured against another array. With 40 uniform scales in the
         // shape, base 3 becomes 43.
         q.baseScale = TSShapeReader::shiftIndex(
            q.baseScale, q.testFlags(TSShape::Sequence::UniformScale)    ? S64(mShape.nodeUniformScales.size())
                         : q.testFlags(TSShape::Sequence::AlignedScale)   ? S64(mShape.nodeAlignedScales.size())
                         : q.testFlags(TSShape::Sequence::ArbitraryScale) ? S64(mShape.nodeArbitraryScaleRots.size())
                                                                          : 0);
      }
      else if (mVersion >= 17)
      {
         q.baseRotation = TSShapeReader::shiftIndex(q.baseRotation, mRotationOffset);
         q.baseTranslation = TSShapeReader::shiftIndex(q.baseTranslation, mTranslationOffset);
      }
      else if (!q.rotationMatters.isEmpty() || !q.objectMatters().isEmpty() || !q.decalMatters.isEmpty())
      {
         // The first key is an entry number, and each entry is three numbers: a table of 12
         // numbers allows 0 to 3.
         if (firstKey < 0 || U64(firstKey) * 3 >= mFirstKeyTable.size())
            return refuse("sequence %d first key %d outside the first-key table", i, firstKey);
         const S32* entry = &mFirstKeyTable[U32(firstKey) * 3];
         if (!q.objectMatters().isEmpty())
            q.baseObjectState = entry[1];
         if (!q.decalMatters.isEmpty())
            q.baseDecalState = entry[2];
         if (!q.rotationMatters.isEmpty())
         {
            q.baseRotation = q.baseTranslation = entry[0];
            // The appended keys came key-major: member-major from here on.
            const S64 at = q.baseRotation - S64(mShape.nodeRotations.size());
            // For members a and b with three keys, a0 b0 a1 b1 a2 b2 becomes a0 a1 a2 b0 b1 b2.
            // followNodes moves one whole run per member, so this has to come first.
            if (!TSShapeReader::keyMajorToMemberMajor(reinterpret_cast<U8*>(mRotations.address()), mRotations.size(), 8,
                                                      at, q.rotationMatters.count(), q.numKeyframes) ||
                !TSShapeReader::keyMajorToMemberMajor(reinterpret_cast<U8*>(mTranslations.address()),
                                                      mTranslations.size(), 12, at, q.rotationMatters.count(),
                                                      q.numKeyframes))
               return refuse("sequence %d keys outside the file's node states", i);
         }
      }
      // Must run while the sets still hold the file's node numbers, since a member's place among
      // them tells where its run of keys lies. The mapping below loses that order.
      if (!followNodes(q))
         return refuse("sequence %d keys outside the file's keys", i);
      // Node members: from the file's numbering to the shape's.
      for (TSMemberSet* set : {&q.rotationMatters, &q.translationMatters, &q.scaleMatters})
      {
         // end() is one past the highest member, so this check keeps the mNodeMap lookup below in
         // range.
         if (set->end() > U32(nodes))
            return refuse("sequence %d member %u at or above the file's %d nodes", i, set->end() - 1, nodes);
         TSMemberSet mapped;
         for (U32 m = set->first(); m < TSMemberSet::Capacity; m = set->next(m))
            mapped.set(U32(mNodeMap[m]));
         *set = mapped;
      }
      // Only shifted here, as the trigger list has yet to be read; checkSequence tests the range.
      q.firstTrigger = TSShapeReader::shiftIndex(q.firstTrigger, S64(mShape.triggers.size()));
      // With 10 file nodes, a firstGroundFrame of 25 means element 15 of mRotations and
      // mTranslations.
      if (mVersion < 22 && q.numGroundFrames > 0)
      {
         // Old files keep ground frames among the node states.
         const S64 start = S64(q.firstGroundFrame) - nodes;
         if (!inside(start, q.numGroundFrames, mRotations.size()))
            return refuse("sequence %d ground frames outside the file's node states", i);
         // Counts the shape's own ground frames plus those already copied for earlier sequences,
         // which is where commit will put the next one.
         const U32 first = mShape.groundTranslations.size() + mGroundTranslations.size();
         for (S32 k = 0; k < q.numGroundFrames; k++)
         {
            mGroundTranslations.push_back(mTranslations[U32(start + k)]);
            mGroundRotations.push_back(mRotations[U32(start + k)]);
         }
         q.firstGroundFrame = S32(first);
      }
      else
         q.firstGroundFrame = TSShapeReader::shiftIndex(q.firstGroundFrame, mGroundOffset);
      q.computeDirtyFlags();
   }
   if (mVersion > 8)
   {
      const S32 triggers = mIn.read<S32>("trigger count");
      if (!mIn.canHold(triggers, 8, "trigger"))
         return refuse("%s", mIn.getError());
      mTriggers.setSize(U32(triggers));
      if (triggers)
         mIn.take(mTriggers.address(), U64(triggers) * 8, "triggers");
   }
   return mIn.ok() || refuse("%s", mIn.getError());
}

// base is an index in the shape's array after commit, and shapeCount is that array's present size.
// Runs lie in ascending member order, so renumbering the members changes which run comes first.
// File members 0 and 1 mapped to shape nodes 5 and 2, with 3 keys each, sort to (2, 1), (5, 0):
// keys 3 to 5 move to the front and keys 0 to 2 follow.
template <class T>
bool TSSequenceImport::followNodes(Vector<T>& keys, U32 shapeCount, S64 base, const TSMemberSet& fileMembers,
                                   S32 numKeys)
{
   const U32 members = fileMembers.count();
   // A key count of zero or less is left to checkSequence, which refuses it if the sequence has
   // members.
   if (!members || numKeys <= 0)
      return true;
   // The position within keys; a negative one would mean the shape's own keys, which an import
   // must not move.
   const S64 at = base - S64(shapeCount);
   const U64 count = U64(members) * U64(numKeys);
   if (at < 0 || U64(at) + count > keys.size())
      return false;
   // Each member's run of keys, moved from the file's node order to the shape's.
   std::vector<std::pair<S32, U32>> order; // shape node, the member's place in the file
   for (U32 m = fileMembers.first(); m < TSMemberSet::Capacity; m = fileMembers.next(m))
      order.push_back({m < mNodeMap.size() ? mNodeMap[m] : S32(m), U32(order.size())});
   std::sort(order.begin(), order.end());
   // The runs trade places within one range, so they are copied from a snapshot that the writes
   // cannot overwrite.
   std::vector<T> old(keys.address() + at, keys.address() + at + count);
   for (U32 i = 0; i < members; i++)
      std::copy(old.begin() + S64(order[i].second) * numKeys, old.begin() + S64(order[i].second + 1) * numKeys,
                keys.address() + at + S64(i) * numKeys);
   return true;
}

// Each kind is ordered by its own member set, since a node may have keys of one kind and none of
// another. Arbitrary scales reorder two arrays with the same set and base, so each rotation keeps
// its factor.
bool TSSequenceImport::followNodes(TSShape::Sequence& q)
{
   if (q.rotationMatters.end() > mNodeMap.size() || q.translationMatters.end() > mNodeMap.size() ||
       q.scaleMatters.end() > mNodeMap.size())
      return true; // refused as members beyond the file's nodes
   const TSShape& s = mShape;
   const S32 keys = q.numKeyframes;
   bool ok = followNodes(mRotations, s.nodeRotations.size(), q.baseRotation, q.rotationMatters, keys) &&
             followNodes(mTranslations, s.nodeTranslations.size(), q.baseTranslation, q.translationMatters, keys);
   if (q.testFlags(TSShape::Sequence::UniformScale))
      ok = ok && followNodes(mUniformScales, s.nodeUniformScales.size(), q.baseScale, q.scaleMatters, keys);
   else if (q.testFlags(TSShape::Sequence::AlignedScale))
      ok = ok && followNodes(mAlignedScales, s.nodeAlignedScales.size(), q.baseScale, q.scaleMatters, keys);
   else if (q.testFlags(TSShape::Sequence::ArbitraryScale))
      ok = ok && followNodes(mArbitraryRotations, s.nodeArbitraryScaleRots.size(), q.baseScale, q.scaleMatters, keys) &&
           followNodes(mArbitraryFactors, s.nodeArbitraryScaleFactors.size(), q.baseScale, q.scaleMatters, keys);
   return ok;
}

// Expects final numbering, with node members mapped and bases shifted. Node members need no range
// check here, because mNodeMap holds only indices of existing shape nodes; the sets that kept the
// file's numbering are compared with the shape's counts.
bool TSSequenceImport::checkSequence(const TSShape::Sequence& q, U32 i)
{
   const TSShape& s = mShape;
   const struct
   {
      const TSMemberSet& set;
      U32 count;
      const char* what;
   } sets[] = {{q.visMatters, s.objects.size(), "visibility"},   {q.frameMatters, s.objects.size(), "frame"},
               {q.matFrameMatters, s.objects.size(), "material frame"}, {q.decalMatters, s.decals.size(), "decal"},
               {q.iflMatters, s.iflMaterials.size(), "frame-list"}};
   for (const auto& m : sets)
      if (m.set.end() > m.count)
         return refuse("sequence %u: %s member %u outside the shape's %u", i, m.what, m.set.end() - 1, m.count);
   // Zero keys are accepted only for a sequence that animates nothing through a member set, for
   // instance one with ground frames alone.
   const bool anyMembers = !q.rotationMatters.isEmpty() || !q.translationMatters.isEmpty() ||
                           !q.scaleMatters.isEmpty() || !q.objectMatters().isEmpty() || !q.decalMatters.isEmpty() ||
                           !q.iflMatters.isEmpty();
   const S64 keys = q.numKeyframes;
   if (keys < 0 || (anyMembers && keys == 0))
      return refuse("sequence %u has members but %lld keys", i, (long long)keys);
   // isfinite turns away infinity and NaN; zero and negative durations fail the second test.
   if (!std::isfinite(q.duration) || !(q.duration > 0.0f))
      return refuse("sequence %u duration %g is not finite and above 0", i, double(q.duration));
   if (q.flags & ~U32(TSShape::Sequence::AllFlags))
      return refuse("sequence %u has bad flags 0x%x", i, q.flags);
   // A set without members passes whatever its base is, since it has no keys to look up. Four
   // members with 10 keys need 40 elements: in an array of 140, base 100 fits and base 101 does
   // not.
   const auto fits = [&](const TSMemberSet& set, S64 base, U64 size, const char* what) {
      const S64 count = S64(set.count()) * keys;
      return !count || inside(base, count, size) ||
             refuse("sequence %u: %s keys %lld + %lld past their array of %llu", i, what, (long long)base,
                    (long long)count, (unsigned long long)size);
   };
   // The size the selected array will have after commit. Without a scale flag it is 0, so scale
   // members that come without a flag are refused by fits.
   const U64 scales = q.testFlags(TSShape::Sequence::UniformScale)
                         ? s.nodeUniformScales.size() + mUniformScales.size()
                      : q.testFlags(TSShape::Sequence::AlignedScale) ? s.nodeAlignedScales.size() + mAlignedScales.size()
                      : q.testFlags(TSShape::Sequence::ArbitraryScale)
                         ? s.nodeArbitraryScaleRots.size() + mArbitraryRotations.size()
                         : 0;
   // Object and decal states are measured against the shape alone, because an import appends none;
   // the node arrays include the file's part.
   if (!fits(q.rotationMatters, q.baseRotation, s.nodeRotations.size() + mRotations.size(), "rotation") ||
       !fits(q.translationMatters, q.baseTranslation, s.nodeTranslations.size() + mTranslations.size(), "translation") ||
       !fits(q.scaleMatters, q.baseScale, scales, "scale") ||
       !fits(q.objectMatters(), q.baseObjectState, s.objectStates.size(), "object state") ||
       !fits(q.decalMatters, q.baseDecalState, s.decalStates.size(), "decal state"))
      return false;
   // Tested for nonzero and not for above 0, so a negative count also reaches inside and is
   // refused there.
   if (q.numGroundFrames &&
       !inside(q.firstGroundFrame, q.numGroundFrames, s.groundTranslations.size() + mGroundTranslations.size()))
      return refuse("sequence %u ground frames outside their arrays", i);
   if (q.numTriggers &&
       !inside(q.firstTrigger, q.numTriggers, s.triggers.size() + mTriggers.size()))
      return refuse("sequence %u triggers outside their arrays", i);
   return true;
}

// Each array grows at its end, which is where the shifted bases point and which leaves the indices
// of the shape's existing sequences valid.
void TSSequenceImport::commit()
{
   TSShape& s = mShape;
   append(s.nodeRotations, mRotations);
   append(s.nodeTranslations, mTranslations);
   append(s.nodeUniformScales, mUniformScales);
   append(s.nodeAlignedScales, mAlignedScales);
   append(s.nodeArbitraryScaleRots, mArbitraryRotations);
   append(s.nodeArbitraryScaleFactors, mArbitraryFactors);
   append(s.groundTranslations, mGroundTranslations);
   append(s.groundRotations, mGroundRotations);
   append(s.triggers, mTriggers);
   // nameIndex is set only now, since addName changes the shape. A name that is null for want of a
   // string table becomes "".
   for (U32 i = 0; i < mSequences.size(); i++)
   {
      mSequences[i].nameIndex = s.addName(mSequenceNames[i] ? mSequenceNames[i] : "");
      s.sequences.push_back(mSequences[i]);
   }
   // Comes after keys, triggers and sequences are all in place, and runs once however many
   // sequences were added.
   s.init();
}
