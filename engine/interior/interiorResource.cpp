/*
 * Turns a ".dif" file into lists of heap-allocated records owned by one resource. The create
 * function copies the rest of the stream into a buffer, and one cursor over it passes through the
 * resource's read and each record's reader, so reads must stay in file order. Failures are kept in
 * that shared cursor, which lets a record reader make several reads and test once at the end. A
 * path follower's indices into other lists are checked only after the lists are filled. On failure
 * create deletes the partly filled resource and returns null.
 */
#include "interior/interiorResource.h"

#include "console/console.h"
#include "core/stream.h"
#include "interior/difRead.h"
#include "interior/forceField.h"
#include "interior/interior.h"
#include "interior/interiorSubObject.h"

#include <cstring>

namespace
{
/// Smallest encoded sizes of the records, for the list counts. An interior record holds at
/// least its fixed words and the 256 hull grid cells.
const U64 MinInteriorBytes = 57 + 256 * 8;
// An empty trigger takes 30 bytes: a byte for each of two strings, the dictionary count, three
// list counts and the offset. This must follow what InteriorResTrigger::read consumes; too large a
// value would refuse valid files with small records.
const U64 MinTriggerBytes = 1 + 1 + 4 + 3 * 4 + 12;
// In read order: two strings, the interior index, the offset, the counts of dictionary entries,
// triggers and way points, then the total time, 34 bytes in all.
const U64 MinPathFollowerBytes = 1 + 1 + 4 + 12 + 4 + 4 + 4 + 4;
const U64 MinForceFieldBytes = 4 + 1 + 4 + 24 + 16 + 8 + 5 * 4 + 4;
const U64 MinSpecialNodeBytes = 1 + 12;
const U64 MinGameEntityBytes = 1 + 1 + 12 + 4;

/// A short string into a text field of the dictionary, cut to its room with a warning.
void readDictText(TSReadCursor& cursor, char (&field)[InteriorDict::MaxText + 1])
{
   char text[256];
   // The string is read whole before it is cut, so the cursor ends at the next item however little
   // is kept.
   DifRead::shortString(cursor, text, "dictionary text");
   if (std::strlen(text) > InteriorDict::MaxText)
      Con::warnf("InteriorDict::read: \"%s\" is cut to %u characters", text, InteriorDict::MaxText);
   // A 40-character text keeps 31 characters and has its terminator at field[31], the last
   // element; a 5-character one ends at field[5].
   const size_t kept = getMin(std::strlen(text), size_t(InteriorDict::MaxText));
   std::memcpy(field, text, kept);
   field[kept] = 0;
}
} // namespace

bool InteriorDict::read(TSReadCursor& cursor)
{
   // An entry takes at least 2 bytes, one for each of two empty strings.
   return DifRead::list(cursor, entries, 2, "dictionary", [](TSReadCursor& c, Entry& entry) {
      readDictText(c, entry.name);
      readDictText(c, entry.value);
   });
}

bool InteriorResTrigger::read(TSReadCursor& cursor)
{
   DifRead::shortString(cursor, name, "trigger name");
   datablock = DifRead::internedString(cursor, "trigger datablock");
   dictionary.read(cursor);
   DifRead::list(cursor, polyhedron.pointList, 12, "trigger points",
                 [](TSReadCursor& c, Point3F& p) { p = DifRead::point(c); });
   DifRead::list(cursor, polyhedron.planeList, 16, "trigger planes",
                 [](TSReadCursor& c, PlaneF& p) { p = DifRead::plane(c); });
   // Stored as four words, both faces before both vertices, hence 16 bytes an edge.
   DifRead::list(cursor, polyhedron.edgeList, 16, "trigger edges", [](TSReadCursor& c, Polyhedron::Edge& e) {
      e.face[0] = c.read<S32>("trigger edge");
      e.face[1] = c.read<S32>("trigger edge");
      e.vertex[0] = c.read<S32>("trigger edge");
      e.vertex[1] = c.read<S32>("trigger edge");
   });
   offset = DifRead::point(cursor);
   // The results of the dictionary and list reads above are ignored, so this one test stands for
   // them all and must come before the edges are used.
   if (!cursor.ok())
      return false;
   // The volume's edges name its own faces and points.
   for (U32 i = 0; i < polyhedron.edgeList.size(); i++)
   {
      const Polyhedron::Edge& e = polyhedron.edgeList[i];
      // The cast makes a negative index huge (-1 becomes 4294967295), so a single comparison
      // refuses both ends of the range. With no planes or no points, any edge is refused.
      for (U32 k = 0; k < 2; k++)
         if (U32(e.face[k]) >= polyhedron.planeList.size() || U32(e.vertex[k]) >= polyhedron.pointList.size())
         {
            // Failing the cursor, not just returning false, is what makes readRecords print this
            // text.
            cursor.fail("trigger \"%s\" edge %u names a face or point it does not have", name, i);
            return false;
         }
   }
   return true;
}

// The interior index and trigger ids are stored unchecked, since the other lists are out of reach
// here; checkReferences tests them later.
bool InteriorPathFollower::read(TSReadCursor& cursor)
{
   name = DifRead::internedString(cursor, "path follower name");
   datablock = DifRead::internedString(cursor, "path follower datablock");
   interiorIndex = cursor.read<U32>("path follower");
   offset = DifRead::point(cursor);
   dictionary.read(cursor);
   DifRead::list(cursor, triggerIds, "path follower triggers");
   // A way point is 36 bytes: position, rotation as x, y, z, w, then two words.
   DifRead::list(cursor, wayPoints, 12 + 16 + 8, "way points", [](TSReadCursor& c, WayPoint& w) {
      w.position = DifRead::point(c);
      w.rotation.x = c.read<F32>("way point");
      w.rotation.y = c.read<F32>("way point");
      w.rotation.z = c.read<F32>("way point");
      w.rotation.w = c.read<F32>("way point");
      w.msToNext = c.read<U32>("way point");
      w.smoothingType = c.read<U32>("way point");
   });
   totalMS = cursor.read<U32>("path follower");
   pathIndex = 0;
   return cursor.ok();
}

bool InteriorResSpecialNode::read(TSReadCursor& cursor)
{
   name = DifRead::internedString(cursor, "special node name");
   position = DifRead::point(cursor);
   return cursor.ok();
}

bool InteriorResGameEntity::read(TSReadCursor& cursor)
{
   datablock = DifRead::internedString(cursor, "game entity datablock");
   gameClass = DifRead::internedString(cursor, "game entity class");
   position = DifRead::point(cursor);
   dictionary.read(cursor);
   return cursor.ok();
}

// Also runs on a resource whose read stopped midway. Records not reached are null pointers, which
// delete ignores.
InteriorResource::~InteriorResource()
{
   for (Interior* interior : mDetailLevels)
      delete interior;
   for (Interior* interior : mSubInteriors)
      delete interior;
   for (InteriorResTrigger* trigger : mTriggers)
      delete trigger;
   for (InteriorPathFollower* follower : mPathFollowers)
      delete follower;
   for (ForceField* field : mForceFields)
      delete field;
   for (InteriorResSpecialNode* node : mSpecialNodes)
      delete node;
   for (InteriorResGameEntity* entity : mGameEntities)
      delete entity;
   delete mExtraObject;
}

ResourceInstance* InteriorResource::create(Stream& stream)
{
   const U32 size = stream.getStreamSize(), position = stream.getPosition();
   // A position at or past the end gives 0 instead of wrapping the unsigned subtraction: size 100
   // at position 40 leaves 60, at position 120 leaves 0.
   const U32 length = position < size ? size - position : 0;
   Vector<U8> bytes;
   bytes.setSize(length);
   if (!stream.read(length, bytes.address()) || stream.getStatus() == StreamIOError)
   {
      Con::errorf("InteriorResource::read: the file could not be read");
      return nullptr;
   }
   // The buffer is freed when this function returns, so no record may keep a pointer into it.
   TSReadCursor cursor(bytes.address(), length);
   InteriorResource* resource = new InteriorResource;
   if (resource->read(cursor))
      return resource;
   delete resource;
   return nullptr;
}

// Returns true only when every element of the list points to a record that was read. A null
// message, as for game entities, leaves out the line naming the record.
template <class T, class F>
bool InteriorResource::readRecords(TSReadCursor& cursor, Vector<T*>& list, U64 minBytes, const char* message,
                                   F readOne)
{
   U32 count = 0;
   if (!DifRead::count(cursor, &count, minBytes, "records"))
   {
      // The record named is the first that the bytes left cannot hold.
      Con::errorf("InteriorResource::read: %s", cursor.getError());
      // With a count of 10, a minimum of 30 bytes and 100 left, the smaller of 10 and 3 names
      // record 3, counting from zero.
      if (message)
         Con::errorf(message, S32(getMin(U64(count), cursor.getRemaining() / minBytes)));
      return false;
   }
   list.setSize(count);
   // All pointers are cleared before the first record is read, because the destructor walks the
   // whole list even if reading stops early.
   for (T*& record : list)
      record = nullptr;
   for (U32 i = 0; i < count; i++)
   {
      // Stored before it is read, so a record that fails is already owned by the list and gets
      // deleted with the resource.
      list[i] = new T;
      if (!readOne(*list[i]))
      {
         // A reader can return false with the cursor still good; there is then no cursor error to
         // print.
         if (!cursor.ok())
            Con::errorf("InteriorResource::read: %s", cursor.getError());
         if (message)
            Con::errorf(message, i);
         return false;
      }
   }
   return true;
}

bool InteriorResource::read(TSReadCursor& cursor)
{
   const U32 version = cursor.read<U32>("resource version");
   // A failed read of the version skips this test and is reported below as a read error, not as a
   // wrong version.
   if (cursor.ok() && version != FileVersion)
   {
      Con::errorf("InteriorResource::read: incompatible file version found.");
      return false;
   }
   // A preview picture may follow; it is not kept.
   if (cursor.read<U8>("preview flag") != 0)
      DifRead::skipPng(cursor, "preview picture");
   if (!cursor.ok())
   {
      Con::errorf("InteriorResource::read: %s", cursor.getError());
      return false;
   }

   auto interior = [&](Interior& itr) { return itr.read(cursor); };
   // The lists follow one another in the file, so this order is the format. The && chain stops at
   // the first failure, before a later list is read from the wrong place.
   const bool ok =
      readRecords(cursor, mDetailLevels, MinInteriorBytes, "Unable to read detail level %d in interior resource",
                  interior) &&
      readRecords(cursor, mSubInteriors, MinInteriorBytes, "Unable to read subobject %d in interior resource",
                  interior) &&
      readRecords(cursor, mTriggers, MinTriggerBytes, "Unable to read trigger %d in interior resource",
                  [&](InteriorResTrigger& t) { return t.read(cursor); }) &&
      readRecords(cursor, mPathFollowers, MinPathFollowerBytes, "Unable to read child %d in interior resource",
                  [&](InteriorPathFollower& p) { return p.read(cursor); }) &&
      readRecords(cursor, mForceFields, MinForceFieldBytes, "Unable to read field %d in interior resource",
                  [&](ForceField& f) { return f.read(cursor); }) &&
      readRecords(cursor, mSpecialNodes, MinSpecialNodeBytes, "Unable to read SpecNode %d in interior resource",
                  [&](InteriorResSpecialNode& n) { return n.read(cursor); });
   if (!ok)
      return false;

   // Detail level 0 may carry the vehicle-collision geometry, and game entities may follow.
   if (cursor.read<U32>("vehicle collision marker") == 1 && !mDetailLevels.empty() &&
       !mDetailLevels[0]->readVehicleCollision(cursor))
      return false;
   // This word is consumed whatever its value; anything but 2 leaves the game entity list empty.
   if (cursor.read<U32>("game entity marker") == 2)
   {
      if (!readRecords(cursor, mGameEntities, MinGameEntityBytes, nullptr,
                       [&](InteriorResGameEntity& e) { return e.read(cursor); }))
         return false;
      cursor.read<U32>("end word");
   }
   // Catches failed reads of the two markers and the end word, whose values alone would not show
   // it.
   if (!cursor.ok())
   {
      Con::errorf("InteriorResource::read: %s", cursor.getError());
      return false;
   }
   // Comes last because it compares records against the final sizes of other lists.
   return checkReferences();
}

bool InteriorResource::checkReferences() const
{
   for (U32 d = 0; d < mDetailLevels.size(); d++)
   {
      // No detail level pointer is null here, as read gets this far only after readRecords has
      // filled the list.
      const Vector<InteriorSubObject*>& objects = mDetailLevels[d]->mSubObjects;
      for (U32 i = 0; i < objects.size(); i++)
         if (const char* bad = objects[i]->validateDetails(mDetailLevels))
         {
            Con::errorf("InteriorResource::read: sub-object %u of detail level %u: %s", i, d, bad);
            Con::errorf("Unable to read detail level %d in interior resource", S32(d));
            return false;
         }
   }
   for (U32 i = 0; i < mPathFollowers.size(); i++)
   {
      const InteriorPathFollower& follower = *mPathFollowers[i];
      // With two sub-interiors, 0 and 1 pass and 2 fails; with none, every path follower is
      // refused. An empty trigger list passes.
      bool ok = follower.interiorIndex < mSubInteriors.size();
      for (U32 id : follower.triggerIds)
         ok = ok && id < mTriggers.size();
      if (!ok)
      {
         Con::errorf("InteriorResource::read: path follower \"%s\" names a moving part or trigger the file does not "
                     "have",
                     follower.name);
         Con::errorf("Unable to read child %d in interior resource", S32(i));
         return false;
      }
   }
   return true;
}
