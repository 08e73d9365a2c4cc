// PathManager: the table of a mission's fixed paths, one entry per path (knot positions,
// rotations, the milliseconds from each knot to the next, the smoothing of each segment and
// the path's total time). The server's table is built from the mission's Path groups; every
// client that has been sent its mission paths receives each path as a PathManagerEvent and
// keeps it in the client's table, which moving interiors read and demo recordings store.
//
// An entry's index is its path id. The server table only grows (newPath) until
// clearServerPaths empties it; the client table follows the events: the first event of a
// transmission clears it, an event naming the next free index appends, an event naming an
// existing index replaces that entry.
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"
#include "math/mQuat.h"
#include "platform/types.h"
#include "sim/netEvent.h"

class BitStream;
class ResizeBitStream;
class NetConnection;

class PathManager
{
public:
   enum
   {
      /// The most knots one path may carry: its event must fit in one packet.
      MaxKnots = 40,
   };

   struct PathEntry
   {
      U32 totalTime = 0; ///< the sum of the ms-to-next values
      Vector<Point3F> positions;
      Vector<QuatF> rotations;
      Vector<U32> smoothingTypes; ///< 0 linear, 1 spline
      Vector<U32> msToNext;
   };

   explicit PathManager(bool isServer);
   ~PathManager();
   PathManager(const PathManager&) = delete;
   PathManager& operator=(const PathManager&) = delete;

   bool isServer() const { return mIsServer; }
   U32 getPathCount() const { return mPaths.size(); }
   /// The entry of that id, or null.
   const PathEntry* getPath(U32 id) const { return id < U32(mPaths.size()) ? mPaths[id] : nullptr; }

   /// Appends an empty entry; its index.
   U32 newPath();
   /// Copies the four arrays (of one length) into the entry, sums the total time and sends the
   /// entry to every client that has its paths. An unknown id changes nothing.
   void setPathKnots(U32 id, const Vector<Point3F>& positions, const Vector<QuatF>& rotations,
                     const Vector<U32>& msToNext, const Vector<U32>& smoothingTypes);
   /// Posts the entry to every connection of the client group whose mission paths were sent.
   void sendPathToClients(U32 id);
   /// Posts every entry to the connection, the first one clearing the client's table.
   void transmitPaths(NetConnection* connection);
   /// Frees every entry.
   void clearAll();

   /// The total time of the entry; 0 (with a console error) for an id out of range.
   U32 getPathTotalTime(U32 id) const;
   /// The bits that hold the total time: 1 for 0 and 1, else floor(log2(total)) + 1; 0 (with
   /// a console error) for an id out of range.
   U32 getTotalTimeBits(U32 id) const;

   /// The table as a demo's start block holds it: per entry the total time, the points'
   /// positions and times (no rotations or smoothing). True while the stream is good.
   bool writeDemoState(ResizeBitStream* stream) const;
   /// Rebuilds the table from writeDemoState's form; false (table empty) when the stream is
   /// short or a count is larger than the bits left could hold.
   bool readDemoState(BitStream* stream);

   /// What an arriving event does to the client's table: a set clear flag empties it first;
   /// an index equal to the count appends a copy, a smaller one replaces that entry. False for
   /// an index above the count, which has no entry to take it.
   bool applyEntry(U32 modifiedPath, bool clearPaths, const PathEntry& entry);

   /// Makes the global table of the server or of the client.
   static void create(bool server);
   static void destroy(bool server);

private:
   Vector<PathEntry*> mPaths;
   bool mIsServer;
};

extern PathManager* gServerPathManager;
extern PathManager* gClientPathManager;

/// One path travelling from the server's table to a client's.
class PathManagerEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   PathManagerEvent() = default;
   PathManagerEvent(U32 modifiedPath, bool clearPaths, const PathManager::PathEntry& entry);
   DECLARE_CONOBJECT(PathManagerEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   /// Refuses a knot count larger than the bits left could hold, before anything is allocated.
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;

   U32 getModifiedPath() const { return mModifiedPath; }
   bool getClearPaths() const { return mClearPaths; }
   const PathManager::PathEntry& getEntry() const { return mEntry; }

private:
   U32 mModifiedPath = 0;
   bool mClearPaths = false;
   PathManager::PathEntry mEntry;
};
