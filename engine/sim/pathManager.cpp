/*
 * Keeps an indexed list of timed knot paths on the server and mirrors it on clients through
 * events. setPathKnots changes one entry and posts it to the connections that already received the
 * full set, while transmitPaths posts the full set to one connection. On the client, unpack
 * rebuilds the entry, process passes it to applyEntry, and failures are reported through
 * setLastError. Entries are identified by position alone, so both sides must build the list in the
 * same order. The demo functions save and restore a reduced form of the same list.
 */
#include "sim/pathManager.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"

#include <cmath>

PathManager* gServerPathManager = nullptr;
PathManager* gClientPathManager = nullptr;

IMPLEMENT_CO_NETEVENT(PathManagerEvent, NetEvent::DirServerToClient);

namespace
{
const char* const InvalidEvent = "Invalid packet PathManagerEvent::unpack()";

/// Bits one knot takes in an event: position, rotation, ms to next and smoothing.
const U32 EventKnotBits = (3 + 4 + 1 + 1) * 32;
/// Bits one point takes in a demo's start block: position and ms to next.
const U32 DemoPointBits = (3 + 1) * 32;
/// Bits one entry takes in a demo's start block before its points: total time and count.
const U32 DemoEntryBits = 2 * 32;

/// At least the bits left to read in the stream (the stream counts whole bytes from the next
/// byte boundary, so up to 7 bits of the current byte come on top).
U32 bitsLeft(const BitStream* stream)
{
   // This bounds counts read from a stream before they size any vector. With 40 bytes left the
   // result is 327 bits, which at 128 bits a point admits 2 points. Callers divide this result
   // instead of multiplying the count, since a huge count could wrap around and pass.
   const S32 bytes = stream->getReadByteSize();
   return (bytes > 0 ? U32(bytes) * 8 : 0) + 7;
}

bool finite(const Point3F& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool finite(const QuatF& q)
{
   return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
} // namespace

// ---- PathManager ----

PathManager::PathManager(bool isServer) : mIsServer(isServer) {}

PathManager::~PathManager() { clearAll(); }

// An existing manager of that side is replaced together with its paths, so ids handed out earlier
// no longer apply.
void PathManager::create(bool server)
{
   PathManager*& manager = server ? gServerPathManager : gClientPathManager;
   delete manager;
   manager = new PathManager(server);
}

void PathManager::destroy(bool server)
{
   PathManager*& manager = server ? gServerPathManager : gClientPathManager;
   delete manager;
   // Script and event code test these globals for null before use, so the pointer must not be left
   // dangling.
   manager = nullptr;
}

// The id is the index of the new entry. Nothing is posted here; clients first hear of the path
// from setPathKnots or transmitPaths.
U32 PathManager::newPath()
{
   mPaths.push_back(new PathEntry);
   return mPaths.size() - 1;
}

// The four vectors must be equally long, because pack indexes all of them by the number of
// positions. Once clients hold the set, new paths need their knots in id order, since applyEntry
// accepts an id at most one past its list.
void PathManager::setPathKnots(U32 id, const Vector<Point3F>& positions, const Vector<QuatF>& rotations,
                               const Vector<U32>& msToNext, const Vector<U32>& smoothingTypes)
{
   if (id >= mPaths.size())
   {
      Con::errorf("PathManager::setPathKnots - no path %u", id);
      return;
   }
   PathEntry& entry = *mPaths[id];
   entry.positions = positions;
   entry.rotations = rotations;
   entry.msToNext = msToNext;
   entry.smoothingTypes = smoothingTypes;
   entry.totalTime = 0;
   for (U32 ms : msToNext)
      entry.totalTime += ms;
   sendPathToClients(id);
}

void PathManager::sendPathToClients(U32 id)
{
   SimGroup* clients = Sim::getClientGroup();
   if (!clients || id >= mPaths.size())
      return;
   for (SimObject* member : *clients)
   {
      NetConnection* connection = dynamic_cast<NetConnection*>(member);
      // A connection that has not had its paths yet is skipped: a lone entry could lie beyond the
      // end of its list.
      if (connection && connection->getMissionPathsSent())
         connection->postNetEvent(new PathManagerEvent(id, false, *mPaths[id]));
   }
}

void PathManager::transmitPaths(NetConnection* connection)
{
   // Only entry 0 carries the clear flag, so the client drops its old list once and then appends
   // the rest in ascending order. An empty list posts no event.
   for (U32 i = 0; i < mPaths.size(); i++)
      connection->postNetEvent(new PathManagerEvent(i, i == 0, *mPaths[i]));
}

void PathManager::clearAll()
{
   for (PathEntry* entry : mPaths)
      delete entry;
   mPaths.clear();
}

U32 PathManager::getPathTotalTime(U32 id) const
{
   if (id >= mPaths.size())
   {
      Con::errorf("PathManager::getPathTotalTime - no path %u", id);
      return 0;
   }
   return mPaths[id]->totalTime;
}

U32 PathManager::getTotalTimeBits(U32 id) const
{
   if (id >= mPaths.size())
   {
      Con::errorf("PathManager::getTotalTimeBits - no path %u", id);
      return 0;
   }
   const U32 total = mPaths[id]->totalTime;
   // Totals of 0 and 1 take one bit and bypass the logarithm, which has no value for 0.
   return total <= 1 ? 1 : U32(getBinLog2(total)) + 1;
}

bool PathManager::applyEntry(U32 modifiedPath, bool clearPaths, const PathEntry& entry)
{
   if (clearPaths)
      clearAll();
   // With 3 paths held, ids 0 to 2 overwrite, 3 appends and 4 is refused, so the list never has
   // gaps. After a clear only id 0 passes, and a refused entry leaves the list empty.
   if (modifiedPath > mPaths.size())
      return false;
   if (modifiedPath == mPaths.size())
      mPaths.push_back(new PathEntry(entry));
   else
      *mPaths[modifiedPath] = entry;
   return true;
}

// Rotations and smoothing types are not written, so entries restored by readDemoState have those
// two vectors empty. The order of fields here must match the reads there.
bool PathManager::writeDemoState(ResizeBitStream* stream) const
{
   stream->write(U32(mPaths.size()));
   for (const PathEntry* entry : mPaths)
   {
      stream->write(entry->totalTime);
      stream->write(U32(entry->positions.size()));
      for (U32 i = 0; i < entry->positions.size(); i++)
      {
         stream->write(entry->positions[i]);
         stream->write(entry->msToNext[i]);
         stream->validate();
      }
      stream->validate();
   }
   return stream->isValid();
}

// Replaces the whole list; every failure leaves it empty rather than half filled.
bool PathManager::readDemoState(BitStream* stream)
{
   clearAll();
   U32 count = 0;
   stream->read(&count);
   if (!stream->isValid() || count > bitsLeft(stream) / DemoEntryBits)
      return false;
   for (U32 i = 0; i < count; i++)
   {
      U32 totalTime = 0, points = 0;
      stream->read(&totalTime);
      stream->read(&points);
      if (!stream->isValid() || points > bitsLeft(stream) / DemoPointBits)
      {
         clearAll();
         return false;
      }
      PathEntry* entry = new PathEntry;
      // The entry joins the list before its points are read, so that clearAll also frees it when a
      // point is rejected.
      mPaths.push_back(entry);
      // Taken from the stream as written, not summed again from the points.
      entry->totalTime = totalTime;
      entry->positions.setSize(points);
      entry->msToNext.setSize(points);
      for (U32 k = 0; k < points; k++)
      {
         stream->read(&entry->positions[k]);
         stream->read(&entry->msToNext[k]);
         if (!finite(entry->positions[k]))
         {
            clearAll();
            return false;
         }
      }
   }
   if (!stream->isValid())
      clearAll();
   return stream->isValid();
}

// ---- PathManagerEvent ----

PathManagerEvent::PathManagerEvent(U32 modifiedPath, bool clearPaths, const PathManager::PathEntry& entry)
    : mModifiedPath(modifiedPath), mClearPaths(clearPaths), mEntry(entry)
{
}

// Field order and widths must stay in step with unpack. A knot is nine 32-bit values, 288 bits,
// the figure EventKnotBits uses to bound the count; a new knot field has to be added in all three
// places.
void PathManagerEvent::pack(NetConnection*, BitStream* stream)
{
   stream->write(mModifiedPath);
   stream->writeFlag(mClearPaths);
   stream->write(mEntry.totalTime);
   const U32 count = mEntry.positions.size();
   stream->write(count);
   for (U32 i = 0; i < count; i++)
   {
      stream->write(mEntry.positions[i]);
      const QuatF& q = mEntry.rotations[i];
      stream->write(q.x);
      stream->write(q.y);
      stream->write(q.z);
      stream->write(q.w);
      stream->write(mEntry.msToNext[i]);
      stream->write(mEntry.smoothingTypes[i]);
   }
}

void PathManagerEvent::unpack(NetConnection*, BitStream* stream)
{
   stream->read(&mModifiedPath);
   mClearPaths = stream->readFlag();
   stream->read(&mEntry.totalTime);
   U32 count = 0;
   stream->read(&count);
   // The count is checked before the vectors are sized: with 72 bytes left, 583 / 288 allows 2
   // knots, and a count of 3 fails the packet.
   if (!stream->isValid() || count > bitsLeft(stream) / EventKnotBits)
   {
      NetConnection::setLastError(InvalidEvent);
      return;
   }
   mEntry.positions.setSize(count);
   mEntry.rotations.setSize(count);
   mEntry.msToNext.setSize(count);
   mEntry.smoothingTypes.setSize(count);
   for (U32 i = 0; i < count; i++)
   {
      stream->read(&mEntry.positions[i]);
      QuatF& q = mEntry.rotations[i];
      stream->read(&q.x);
      stream->read(&q.y);
      stream->read(&q.z);
      stream->read(&q.w);
      stream->read(&mEntry.msToNext[i]);
      stream->read(&mEntry.smoothingTypes[i]);
      // Knots place moving objects: a value that is not finite fails the packet.
      if (!finite(mEntry.positions[i]) || !finite(q))
      {
         NetConnection::setLastError(InvalidEvent);
         return;
      }
   }
   // Catches reads that ran past the end within the loop, since the bound above may admit up to 7
   // bits too many.
   if (!stream->isValid())
      NetConnection::setLastError(InvalidEvent);
}

void PathManagerEvent::process(NetConnection*)
{
   // Without a client manager the event is dropped and no error is set; only a refused entry
   // counts as an invalid packet.
   if (gClientPathManager && !gClientPathManager->applyEntry(mModifiedPath, mClearPaths, mEntry))
      NetConnection::setLastError("Invalid packet PathManagerEvent::process()");
}

// ---- Script ----

ConsoleFunction(clearServerPaths, void, 1, 1)
{
   // Empties the server's list only and posts nothing; clients clear theirs when an entry with the
   // clear flag arrives.
   if (gServerPathManager)
      gServerPathManager->clearAll();
}
