// Shapes of versions below 19: one plain stream, converted into the three parts of the block
// (with the guards the assembly expects) and assembled as a current file. The stream holds no
// guards of its own; its short records are widened (the derived words reserved), the sub-shape
// counts computed from the first indices, the node states split into rotations (16-bit part)
// and translations (32-bit part), and old meshes widened to the current mesh form. Every count
// is checked against the bytes left before anything grows by it.
#include "ts/tsShapeReader.h"

#include "core/memStream.h"
#include "ts/tsMaterialList.h"
#include "ts/tsReadCursor.h"
#include <cstring>

namespace
{
/// The header slots the converter fills as the counts arrive.
enum HeaderSlot
{
   // The values are word positions at the start of the 32-bit part, so reordering them changes the
   // layout that is handed to the assembly.
   SlotNodes,
   SlotObjects,
   SlotDecals,
   SlotSubShapes,
   SlotIflMaterials,
   SlotNodeStates,
   SlotObjectStates,
   SlotDecalStates,
   SlotTriggers,
   SlotDetails,
   SlotMeshes,
   SlotSkins,
   SlotNames,
   SlotSmallestSize,
   SlotSmallestDetail,
   HeaderSlots,
};

/// The three growing arrays and their guard counters.
class OldParts
{
public:
   // Holds references only; the arrays belong to the caller and have to outlive this object.
   OldParts(Vector<S32>& w32, Vector<S16>& w16, Vector<S8>& w8) : m32(w32), m16(w16), m8(w8) {}

   // Puts the same running number into the three parts, cut to each width: guard 300 is stored as
   // 300, 300 and 44. The assembly expects them at fixed places, so a missing or extra call shifts
   // what follows.
   void guard()
   {
      push32(mGuard++);
      push16(S16(mGuard16++));
      push8(S8(mGuard8++));
   }
   void push32(S32 v) { push(m32, v); }
   void push16(S16 v) { push(m16, v); }
   void push8(S8 v) { push(m8, v); }
   void pushWords(const U8* bytes, U64 words)
   {
      for (U64 i = 0; i < words; i++)
      {
         S32 v;
         // Copied through memcpy because the stream position need not be a multiple of 4.
         std::memcpy(&v, bytes + i * 4, 4);
         push32(v);
      }
   }
   Vector<S32>& words() { return m32; }

private:
   // An empty array gets room for 25000 elements; when those are used, 25001 / 25000 is 1 and the
   // room becomes 50000.
   template <class T> static void push(Vector<T>& array, T v)
   {
      // Grows in steps of 25000 elements.
      if (array.size() + 1 > array.capacity())
         array.reserve((array.size() + 1) / 25000 * 25000 + 25000);
      array.push_back(v);
   }

   Vector<S32>& m32;
   Vector<S16>& m16;
   Vector<S8>& m8;
   S32 mGuard = 0, mGuard16 = 0, mGuard8 = 0;
};

/// An F32 size as the integer the old header slot holds (values no S32 holds, or NaN, as 0).
S32 truncatedSize(F32 size) { return size == size && size > -2.0e9f && size < 2.0e9f ? S32(size) : 0; }

/// One old mesh (or skin) converted; false with the failure in the cursor.
class OldMeshConverter
{
public:
   // Cursor and output are both passed in, so the same code can convert for real or write to a
   // scratch output just to move the cursor along.
   OldMeshConverter(TSReadCursor& in, OldParts& out, S32 version) : mIn(in), mOut(out), mVersion(version) {}

   bool convert(S32 type)
   {
      switch (type)
      {
      case 0:
         return standard();
      case 1:
         // A skin is a standard mesh followed by its own data, so the second half runs only if the
         // first succeeded. Sorted meshes work the same way.
         return standard() && skin();
      case 2:
         return decal();
      case 3:
         return standard() && sorted();
      default:
         return true; // no mesh, no data
      }
   }

   bool standard()
   {
      mOut.guard();
      mOut.push32(mIn.read<S32>("mesh frame count"));
      mOut.push32(mIn.read<S32>("mesh material frame count"));
      mOut.push32(-1); // no parent
      for (U32 i = 0; i < 10; i++)
         mOut.push32(0); // bounds, centre and radius: computed after assembly
      const S32 verts = counted(12, "mesh vertex");
      if (!copyWords(U64(verts) * 3, "vertices"))
         return false;
      const S32 tverts = counted(8, "mesh texture coordinate");
      if (!copyWords(U64(tverts) * 2, "texture coordinates"))
         return false;
      // The block has one count for vertices and normals, so this one is checked and not written
      // out. A different number would make the normals run out of step with the vertices.
      const S32 normals = mIn.read<S32>("mesh normal count");
      if (mIn.ok() && normals != verts)
      {
         mIn.fail("old mesh has %d normals for %d vertices", normals, verts);
         return false;
      }
      if (!takeWords(U64(normals) * 3, "normals"))
         return false;
      if (!primitives() || !indices())
         return false;
      mOut.push32(0); // no merge indices
      mOut.push32(mIn.read<S32>("vertices per frame"));
      mOut.push32(mIn.read<S32>("mesh flags"));
      // Closes the standard part. Skins and sorted meshes add their own data after it, with
      // another guard at their end.
      mOut.guard();
      return mIn.ok();
   }

private:
   /// A count whose elements of size bytes must follow; pushed into the 32-bit part.
   S32 counted(U64 size, const char* what)
   {
      // Order matters: the count is tested against the bytes left before it is pushed or used. A
      // refused count comes back as 0, so the sizes callers build from it stay harmless while the
      // cursor keeps the error.
      const S32 count = mIn.read<S32>(what);
      if (!mIn.canHold(count, size, what))
         return 0;
      mOut.push32(count);
      return count;
   }
   bool copyWords(U64 words, const char* what)
   {
      const U8* bytes = mIn.skip(words * 4, what);
      if (bytes)
         mOut.pushWords(bytes, words);
      return bytes != nullptr;
   }
   bool takeWords(U64 words, const char* what) { return copyWords(words, what); }
   /// A 16-bit item of the old mesh form: U16 from version 18, S32 below (0-65535).
   bool index16(const char* what)
   {
      // 64 bits hold both the unsigned and the signed source without change, so one range test
      // serves both.
      S64 value;
      if (mVersion >= 18)
         value = mIn.read<U16>(what);
      else
         value = mIn.read<S32>(what);
      if (value < 0 || value > 0xFFFF)
      {
         mIn.fail("old %s %lld outside 0-65535", what, (long long)value);
         return false;
      }
      // The bits are kept and only the type changes: 40000 is stored as -25536 and reads as 40000
      // again when taken as U16.
      mOut.push16(S16(U16(value)));
      return mIn.ok();
   }
   bool primitives()
   {
      // Two index items and a 4-byte material: 2 + 2 + 4 is 8 bytes from version 18, 4 + 4 + 4 is
      // 12 below.
      const S32 count = counted(mVersion >= 18 ? 8 : 12, "primitive");
      Vector<S32> words;
      words.setSize(U32(count));
      for (S32 p = 0; p < count; p++)
      {
         // The stream mixes the fields of a primitive; the block splits them. First index and
         // count go in pairs to the 16-bit part, the materials in the same order to the 32-bit
         // part.
         if (!index16("primitive first index") || !index16("primitive index count"))
            return false;
         words[U32(p)] = mIn.read<S32>("primitive material");
      }
      for (S32 w : words)
         mOut.push32(w);
      return mIn.ok();
   }
   bool indices()
   {
      const S32 count = counted(mVersion >= 18 ? 2 : 4, "index");
      for (S32 i = 0; i < count; i++)
         if (!index16("index"))
            return false;
      return mIn.ok();
   }
   /// A dropped count that must agree with the count of what follows.
   bool droppedCount(S32 expected, const char* what)
   {
      // The old form repeats a count before each array and the new one does not. The repeat is
      // compared, because a mismatch means the following data would be read at the wrong length.
      const S32 count = mIn.read<S32>(what);
      if (mIn.ok() && count != expected)
         mIn.fail("old skin %s count %d where %d was due", what, count, expected);
      return mIn.ok();
   }
   bool skin()
   {
      // 24 bytes are 12 for the vertex and 12 for its normal, so this one check covers both
      // arrays.
      const S32 verts = counted(24, "initial vertex");
      if (!copyWords(U64(verts) * 3, "initial vertices") || !droppedCount(verts, "initial normal") ||
          !copyWords(U64(verts) * 3, "initial normals"))
         return false;
      const S32 transforms = counted(64, "initial transform");
      if (!copyWords(U64(transforms) * 16, "initial transforms"))
         return false;
      // The weights come last in the old form and go before the bone nodes in the new one.
      const S32 weights = counted(12, "weight");
      // The pointers into the stream are only kept for now; writing waits until the later arrays
      // are found. 12 bytes per weight are vertex index, bone index and weight, 4 each.
      const U8* vertexIndex = mIn.skip(U64(weights) * 4, "vertex indices");
      if (!droppedCount(weights, "bone index"))
         return false;
      const U8* boneIndex = mIn.skip(U64(weights) * 4, "bone indices");
      // Checked here but pushed only after the three weight arrays, where the new form has it.
      const S32 nodes = mIn.read<S32>("bone node count");
      if (!mIn.canHold(nodes, 4, "bone node"))
         return false;
      const U8* nodeIndex = mIn.skip(U64(nodes) * 4, "bone nodes");
      if (!droppedCount(weights, "weight"))
         return false;
      const U8* weight = mIn.skip(U64(weights) * 4, "weights");
      // Any of the four pointers may be null after a failure, so nothing is copied before this
      // test.
      if (!mIn.ok())
         return false;
      mOut.pushWords(vertexIndex, U64(weights));
      mOut.pushWords(boneIndex, U64(weights));
      mOut.pushWords(weight, U64(weights));
      mOut.push32(nodes);
      mOut.pushWords(nodeIndex, U64(nodes));
      mOut.guard();
      return true;
   }
   bool sorted()
   {
      const S32 clusters = counted(32, "cluster");
      if (!copyWords(U64(clusters) * 8, "clusters"))
         return false;
      // Four lists, each with a count of its own; the count goes into the block ahead of its list.
      // Their order is part of the format.
      for (const char* what : {"start cluster", "first vertex", "vertex count", "first texture coordinate"})
         if (!copyWords(U64(counted(4, what)), what))
            return false;
      mOut.push32(mIn.read<S32>("always write depth"));
      mOut.guard();
      return mIn.ok();
   }
   bool decal()
   {
      // The decal form of the block for this version, without its guards.
      mOut.guard();
      // These 15 words and the 3 after the indices go through unchanged; only primitives and
      // indices are converted.
      if (!copyWords(15, "old decal header"))
         return false;
      if (!primitives() || !indices() || !copyWords(3, "old decal trailer"))
         return false;
      mOut.guard();
      const S32 frames = counted(4, "decal frame");
      if (!copyWords(U64(frames), "decal start primitives"))
         return false;
      mOut.push32(mIn.read<S32>("decal material"));
      mOut.guard();
      return mIn.ok();
   }

   TSReadCursor& mIn;
   OldParts& mOut;
   S32 mVersion;
};
} // namespace

bool TSShapeReader::readOldShape(TSReadCursor& in)
{
   // Members and not locals, because setRead at the end is given their addresses and the assembly
   // reads them after this function returns.
   mOld32.clear();
   mOld16.clear();
   mOld8.clear();
   OldParts out(mOld32, mOld16, mOld8);
   // A reference to the vector, not to its storage, so writing a header slot still works after the
   // array has grown.
   Vector<S32>& words = out.words();
   // Room for the header, whose counts are known only as the stream is read; slot fills them in
   // later.
   for (U32 i = 0; i < HeaderSlots; i++)
      out.push32(0);
   const auto slot = [&](HeaderSlot s, S32 value) { words[s] = value; };
   // Unlike the converter's counted, this one does not push the count, which goes to a header slot
   // instead. A count the remaining bytes cannot hold comes back as 0 with the error in the
   // cursor.
   const auto counted = [&](const char* what, U64 size) {
      const S32 count = in.read<S32>(what);
      return in.canHold(count, size, what) ? count : 0;
   };
   const auto copyWords = [&](U64 n, const char* what) {
      const U8* bytes = in.skip(n * 4, what);
      if (bytes)
         out.pushWords(bytes, n);
      return bytes != nullptr;
   };

   out.guard();
   if (!copyWords(11, "radius and bounds"))
      return fail("%s", in.getError());
   out.guard();

   const S32 nodes = counted("node", mVersion < 17 ? 9 : 8);
   slot(SlotNodes, nodes);
   for (S32 i = 0; i < nodes && in.ok(); i++)
   {
      out.push32(in.read<S32>("node name"));
      out.push32(in.read<S32>("node parent"));
      if (mVersion < 17)
         in.read<U8>("node"); // dropped
      // Three reserved words make each node five words in the block. Objects likewise grow from 4
      // words to 6, decals from 4 to 5 and frame-list materials from 2 to 5.
      for (U32 d = 0; d < 3; d++)
         out.push32(-1);
   }
   out.guard();
   const S32 objects = counted("object", 16);
   slot(SlotObjects, objects);
   for (S32 i = 0; i < objects && copyWords(4, "object"); i++)
   {
      out.push32(-1);
      out.push32(-1);
   }
   out.guard();
   const S32 decals = counted("decal", 16);
   slot(SlotDecals, decals);
   for (S32 i = 0; i < decals && copyWords(4, "decal"); i++)
      out.push32(-1);
   out.guard();
   const S32 ifls = counted("frame-list material", 8);
   slot(SlotIflMaterials, ifls);
   for (S32 i = 0; i < ifls && copyWords(2, "frame-list material"); i++)
   {
      out.push32(-1);
      out.push32(-1);
      out.push32(0);
   }
   out.guard();

   const S32 subShapes = counted("sub-shape", 12);
   slot(SlotSubShapes, subShapes);
   Vector<S32> firsts[3];
   const S32 totals[3] = {nodes, objects, decals};
   // The first list directly follows the sub-shape count; the second and third have a count word
   // of their own in front, which is read and dropped.
   for (U32 list = 0; list < 3 && in.ok(); list++)
   {
      if (list > 0)
         in.read<S32>("sub-shape list"); // dropped
      firsts[list].setSize(U32(subShapes));
      if (subShapes)
         in.take(firsts[list].address(), U64(subShapes) * 4, "sub-shape firsts");
      for (S32 f : firsts[list])
         out.push32(f);
   }
   // The first indices are used in sums next, so a short read has to stop here before half-filled
   // lists are used.
   if (!in.ok())
      return fail("%s", in.getError());
   out.guard();
   for (U32 list = 0; list < 3; list++)
      for (S32 i = 0; i < subShapes; i++)
      {
         // A count is the distance to the next sub-shape's first index, or to the total for the
         // last one: firsts 0, 4, 9 with 12 objects give 4, 5 and 3. Firsts that go down give a
         // negative count and fail. The 64-bit difference cannot overflow.
         const S64 next = i + 1 < subShapes ? firsts[list][U32(i + 1)] : totals[list];
         const S64 count = next - firsts[list][U32(i)];
         if (count < 0 || count > 0x7FFFFFFF)
            return fail("old sub-shape %d has a computed count of %lld", i, (long long)count);
         out.push32(S32(count));
      }
   out.guard();

   Vector<S32> meshList;
   // Kept after being written out, because the number of meshes is checked against it further
   // down.
   if (mVersion < 16)
   {
      const S32 listed = counted("mesh index list", 4);
      out.push32(listed);
      meshList.setSize(U32(listed));
      if (listed)
         in.take(meshList.address(), U64(listed) * 4, "mesh index list");
      for (S32 entry : meshList)
         out.push32(entry);
   }
   Vector<S32> firstKeyTable;
   if (mVersion < 17)
   {
      const S32 entries = counted("first-key table", 12);
      // Three words per entry: the first node, object and decal key. The table is used only to set
      // the sequences' bases and is not written to the block.
      firstKeyTable.setSize(U32(entries) * 3);
      if (entries)
         in.take(firstKeyTable.address(), U64(entries) * 12, "first-key table");
   }

   // Node states: rotations to the 16-bit part, translations to the 32-bit part.
   const S32 states = counted("node state", 20);
   slot(SlotNodeStates, states);
   // Positions and not pointers, as later pushes may move the arrays. They mark where the keys
   // begin for the reordering below.
   const U32 rotationsAt = mOld16.size();
   const U32 translationsAt = mOld32.size();
   Vector<S32> translations;
   translations.setSize(U32(states) * 3);
   for (S32 i = 0; i < states && in.ok(); i++)
   {
      // 20 bytes per state: four 16-bit rotation parts, then a 12-byte translation. The
      // translations wait in a vector and follow as one run.
      for (U32 c = 0; c < 4; c++)
         out.push16(in.read<S16>("node state rotation"));
      in.take(&translations[U32(i) * 3], 12, "node state translation");
   }
   for (S32 t : translations)
      out.push32(t);
   out.guard();
   const S32 objectStates = counted("object state", 12);
   slot(SlotObjectStates, objectStates);
   const U32 objectStatesAt = mOld32.size();
   copyWords(U64(objectStates) * 3, "object states");
   out.guard();
   const S32 decalStates = counted("decal state", 4);
   const U32 decalStatesAt = mOld32.size();
   if (mVersion < 14)
      for (S32 i = 0; i < decals; i++)
         out.push32(-1); // the default state of each decal, which old files leave out
   copyWords(U64(decalStates), "decal states");
   // The added default states count too: 3 decals and 10 stored states give 13 in a file below
   // version 14.
   slot(SlotDecalStates, decalStates + (mVersion < 14 ? decals : 0));
   out.guard();
   const S32 triggers = counted("trigger", 8);
   slot(SlotTriggers, triggers);
   copyWords(U64(triggers) * 2, "triggers");
   out.guard();

   const S32 details = counted("detail", 16);
   slot(SlotDetails, details);
   // What a shape without a visible detail keeps: size 0 and detail -1.
   slot(SlotSmallestSize, 0);
   slot(SlotSmallestDetail, -1);
   for (S32 i = 0; i < details && in.ok(); i++)
   {
      const U8* record = in.skip(16, "detail");
      if (!record)
         break;
      out.pushWords(record, 4);
      // The size is the fourth word of the record, read as a float for the test below although it
      // is copied as plain bits.
      F32 size;
      std::memcpy(&size, record + 12, 4);
      // The three added words are two floats of -1 and a zero; the float goes through memcpy so
      // that its bits, not its value, land in the integer array.
      const F32 noError = -1.0f;
      S32 noErrorBits;
      std::memcpy(&noErrorBits, &noError, 4);
      out.push32(noErrorBits);
      out.push32(noErrorBits);
      out.push32(0);
      // The last detail with a size of 0 or more wins: sizes 100, 40.6, -1 leave size 40 and
      // detail 1. A NaN fails the test and is passed over.
      if (size >= 0.0f)
      {
         slot(SlotSmallestSize, truncatedSize(size));
         slot(SlotSmallestDetail, i);
      }
   }
   out.guard();
   if (!in.ok())
      return fail("%s", in.getError());

   // Sequences, then their keys laid out member-major in files below 17.
   const S32 sequences = counted("sequence", 40);
   // Sequences go straight into the shape and not into the three parts.
   mShape.sequences.setSize(U32(sequences));
   Vector<S32> firstKeys;
   firstKeys.setSize(U32(sequences));
   for (S32 i = 0; i < sequences; i++)
      if (!readSequence(in, mShape.sequences[U32(i)], mVersion, true, &firstKeys[U32(i)]))
         return fail("sequence: %s", in.getError());
   if (mVersion < 17)
      for (S32 i = 0; i < sequences; i++)
      {
         TSShape::Sequence& q = mShape.sequences[U32(i)];
         const U32 nodeMembers = q.rotationMatters.count();
         const U32 objectMembers = q.objectMatters().count();
         const U32 decalMembers = q.decalMatters.count();
         // A sequence that animates nothing has no keys, so its first key is not looked up and may
         // hold any value.
         if (!nodeMembers && !objectMembers && !decalMembers)
            continue;
         const S32 key = firstKeys[U32(i)];
         // With 2 entries the table has 6 words: key 1 starts at 3 and is taken, key 2 starts at 6
         // and is refused. The product is 64-bit so that a large key cannot wrap past the test.
         if (key < 0 || U64(key) * 3 >= firstKeyTable.size())
            return fail("sequence %d first key %d outside the first-key table of %u", i, key, firstKeyTable.size() / 3);
         if (nodeMembers)
            q.baseRotation = q.baseTranslation = firstKeyTable[U32(key) * 3];
         if (objectMembers)
            q.baseObjectState = firstKeyTable[U32(key) * 3 + 1];
         if (decalMembers)
            q.baseDecalState = firstKeyTable[U32(key) * 3 + 2];
         // Old files store all members of key 0, then of key 1; the block wants all keys of one
         // member together. For members a, b and 3 keys, a0 b0 a1 b1 a2 b2 becomes a0 a1 a2 b0 b1
         // b2. The element sizes are 8 for rotations, 12 for translations and object states, 4 for
         // decal states.
         if (!keyMajorToMemberMajor(reinterpret_cast<U8*>(mOld16.address() + rotationsAt), U32(states), 8,
                                    q.baseRotation, nodeMembers, q.numKeyframes) ||
             !keyMajorToMemberMajor(reinterpret_cast<U8*>(mOld32.address() + translationsAt), U32(states), 12,
                                    q.baseTranslation, nodeMembers, q.numKeyframes) ||
             !keyMajorToMemberMajor(reinterpret_cast<U8*>(mOld32.address() + objectStatesAt), U32(objectStates), 12,
                                    q.baseObjectState, objectMembers, q.numKeyframes) ||
             !keyMajorToMemberMajor(reinterpret_cast<U8*>(mOld32.address() + decalStatesAt),
                                    U32(decalStates + (mVersion < 14 ? decals : 0)), 4, q.baseDecalState, decalMembers,
                                    q.numKeyframes))
            return fail("sequence %d keys outside their arrays", i);
      }

   const S32 meshes = counted("mesh", 4);
   slot(SlotMeshes, meshes);
   if (mVersion < 16)
   {
      // The list names one mesh of the stream per entry that is not negative.
      S32 listed = 0;
      // Negative entries stand for no mesh: a list of 0, -1, 1 names two meshes.
      for (S32 entry : meshList)
         listed += entry >= 0;
      if (in.ok() && listed != meshes)
         return fail("the mesh index list names %d meshes where the stream holds %d", listed, meshes);
   }
   OldMeshConverter converter(in, out, mVersion);
   for (S32 i = 0; i < meshes && in.ok(); i++)
   {
      const S32 type = in.read<S32>("mesh type");
      // The type goes out ahead of the mesh's own guard; for a type without data it is the only
      // word written.
      out.push32(type);
      if (!converter.convert(type))
         break;
   }
   out.guard();
   if (!in.ok())
      return fail("%s", in.getError());

   const S32 names = counted("name", 4);
   slot(SlotNames, names);
   for (S32 i = 0; i < names && in.ok(); i++)
   {
      const S32 length = counted("name length", 1);
      const U8* text = in.skip(U64(length), "name");
      if (!text)
         break;
      // Names are stored one after another with a zero at the end, so a zero inside would split
      // one name in two and shift the numbering of those after it.
      if (std::memchr(text, 0, size_t(length)))
         return fail("name %d holds a NUL", i);
      for (S32 c = 0; c < length; c++)
         out.push8(S8(text[c]));
      out.push8(0);
   }
   out.guard();

   const S32 hasMaterials = in.read<S32>("material list flag");
   // Freed and cleared first, so that a file without materials leaves null and not a dangling
   // pointer or an old list.
   delete mShape.materialList;
   mShape.materialList = nullptr;
   if (in.ok() && hasMaterials)
   {
      mShape.materialList = new TSMaterialList;
      // The material list reads from a stream, so the bytes left are wrapped in one without
      // copying. The cursor is then moved on by what that stream consumed.
      MemStream stream(U32(in.getRemaining()), const_cast<U8*>(in.getData() + in.getPosition()), true, false);
      const char* failure = nullptr;
      if (!mShape.materialList->read(stream, mVersion, &failure))
         return fail("%s", failure);
      in.skip(stream.getPosition(), "material list");
      if (mShape.exporterVersion < 116)
         for (U32 m = 0; m < mShape.materialList->size(); m++)
         {
            const U32 flags = mShape.materialList->getFlags(m);
            // Either wrap flag is enough to leave the material as it is; only translucent
            // materials that wrap in neither direction get the zero border.
            if ((flags & TSMaterialList::Translucent) && !(flags & (TSMaterialList::S_Wrap | TSMaterialList::T_Wrap)))
               mShape.materialList->setFlags(m, flags | TSMaterialList::MipMap_ZeroBorder);
         }
   }

   // The skins come before their detail lists in the stream and after them in the block: pass
   // over them once, read the lists, then convert them from where they began.
   const S32 skins = counted("skin", 40);
   slot(SlotSkins, skins);
   // A copy of the cursor serves as a bookmark: the second conversion starts from it while the
   // original moves on.
   const TSReadCursor skinsAt = in;
   {
      // Thrown away at the end of the block. This pass is there to move the cursor to the detail
      // lists and to find errors before any skin reaches the real output.
      Vector<S32> scratch32;
      Vector<S16> scratch16;
      Vector<S8> scratch8;
      OldParts scratch(scratch32, scratch16, scratch8);
      OldMeshConverter passOver(in, scratch, mVersion);
      for (S32 i = 0; i < skins && in.ok(); i++)
         if (!passOver.convert(1))
            break;
   }
   Vector<S32> firstSkins;
   firstSkins.setSize(U32(details));
   for (S32& f : firstSkins)
      f = 0;
   // The lists are in the stream only when there are skins; otherwise the zeros set above are what
   // goes out.
   if (skins && in.ok())
   {
      in.read<S32>("detail first skin list"); // dropped
      if (details)
         in.take(firstSkins.address(), U64(details) * 4, "detail first skins");
   }
   if (!in.ok())
      return fail("%s", in.getError());
   for (S32 f : firstSkins)
      out.push32(f);
   // Counts from neighbouring firsts, as for the sub-shapes: 5 skins with firsts 0, 2, 5 give 2, 3
   // and 0.
   for (S32 d = 0; d < details; d++)
      out.push32(skins ? (d + 1 < details ? firstSkins[U32(d + 1)] : skins) - firstSkins[U32(d)] : 0);
   out.guard();
   TSReadCursor skinCursor = skinsAt;
   OldMeshConverter skinConverter(skinCursor, out, mVersion);
   // The results are not tested, as the same bytes already went through the same conversion
   // without error.
   for (S32 i = 0; i < skins; i++)
      skinConverter.convert(1);
   out.guard();

   // The 16-bit part to whole words, the 8-bit part to a multiple of 4 bytes.
   if (mOld16.size() & 1)
      out.push16(0);
   // Padding comes before setRead because a push may move an array, and the addresses given there
   // have to stay valid.
   while (mOld8.size() & 3)
      out.push8(0);
   mAlloc.setRead(reinterpret_cast<const U32*>(mOld32.address()), mOld32.size(), mOld16.address(), mOld16.size(),
                  mOld8.address(), mOld8.size(), mVersion);
   return true;
}
