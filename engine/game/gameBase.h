// GameBase: the base of every world object that lives in the simulation's 32 ms ticks, and
// GameBaseData, the base datablock of such objects.
//
// Every game object carries a datablock (an object without one is refused) and is filed in
// the process list of its side: a ghost in the client's, any other object in the server's.
// The list calls processTick once per tick, with the controlling client's move when a client
// drives the object, and on clients interpolateBetweenTicks and advanceTime between ticks. An
// object may be made to tick after another one (processAfter). Script callbacks of a server
// object are methods of its datablock, called with the object's id ("onAdd",
// "onNewDataBlock", "onRemove").
//
// What every game object sends its ghosts: the scale (mask 1), the datablock (mask 4, as its
// id minus 3 in 13 bits) and the effects kit's scope id (mask 32, 14 bits). Mask 2 is the
// initial update, which sends every bit; 8 and 16 are for the subclasses' editable and
// control state. The object a client controls also travels in full, outside ghosting, in the
// game connection's part of every packet (writePacketData/readPacketData), and only when the
// client's prediction went wrong: the client sends a checksum of its copy's state
// (getPacketDataChecksum) and the server compares it with its own.
//
// A GameBaseData named N whose className is K, of class C, answers script calls through the
// namespaces N, K, C and C's parents.
#pragma once

#include "console/consoleTypes.h"
#include "console/simDatablock.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

class BitStream;
class GameBase;
class GameConnection;
class ProcessList;
struct Move;

class GameBaseData : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   GameBaseData();
   /// A temporary clone for field substitutions: the category, class name and packed flag too.
   GameBaseData(const GameBaseData& source, bool clone);
   DECLARE_CONOBJECT(GameBaseData);
   static void registerFields();

   bool onAdd() override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;

   /// The datablock arrived over the network and has not been preloaded yet.
   bool isPacked() const { return mPacked; }
   bool isTempClone() const { return mClone; }

   /// The GameBaseData of that id or name; null when there is none or it is of another class.
   static GameBaseData* find(SimObjectId id);
   static GameBaseData* find(const char* name);

   StringTableEntry category;  ///< script field "category"; compiled code does not read it
   StringTableEntry className; ///< script field "className": a namespace between the name and the class

private:
   bool mPacked = false;
};

DefineConsoleType(TypeGameBaseDataPtr)

struct ProcessLink;

/// A walk over a ring in place: the link it goes on with. A link that leaves its ring while a
/// walk would go on with it hands the walk its successor, so any object may leave the ring
/// (or be deleted) while a walk runs.
struct ProcessWalk
{
   ProcessLink* next;
   ProcessWalk* outer; ///< the walk this one runs inside, or null
   static inline ProcessWalk* smInnermost = nullptr;
};

/// A place in a process list's ring; the list's own head names no object. An object's link
/// lives apart from the object, among the other objects' links (acquire): a walk follows next
/// from link to link, and links packed together cost a few cache lines where links inside the
/// objects (most of a kilobyte apart) cost a cache miss each, one after the other.
struct ProcessLink
{
   ProcessLink* next;
   ProcessLink* prev;
   GameBase* object;

   explicit ProcessLink(GameBase* owner = nullptr) : next(this), prev(this), object(owner) {}
   ProcessLink(const ProcessLink&) = delete;
   ProcessLink& operator=(const ProcessLink&) = delete;

   /// An unlinked link of the owner's, from the shared blocks of links.
   static ProcessLink& acquire(GameBase* owner);
   /// Unlinks the link and gives it back to the blocks.
   static void release(ProcessLink& link);

   bool isLinked() const { return next != this; }
   /// Links this one in front of the link (a ring's end, when it is the ring's head).
   void linkBefore(ProcessLink* link)
   {
      next = link;
      prev = link->prev;
      prev->next = this;
      link->prev = this;
   }
   void unlink()
   {
      for (ProcessWalk* walk = ProcessWalk::smInnermost; walk; walk = walk->outer)
         if (walk->next == this)
            walk->next = next;
      next->prev = prev;
      prev->next = next;
      next = prev = this;
   }
};

class GameBase : public SceneObject
{
   typedef SceneObject Parent;
   friend class ProcessList;

public:
   enum GameBaseMasks
   {
      ScaleMask = 1 << 0,
      InitialUpdateMask = 1 << 1, ///< the first update of a ghost; it carries every bit
      DataBlockMask = 1 << 2,
      ExtendedInfoMask = 1 << 3,  ///< editable state, sent by subclasses
      ControlMask = 1 << 4,       ///< the controlling client changed, sent by subclasses
      ScopeIdMask = 1 << 5,       ///< the effects kit's scope id
      NextFreeMask = 1 << 6,
   };

   enum
   {
      DataBlockIdBits = 13, ///< datablock ids 3 to 8194 travel as id - 3
      ScopeIdBits = 14,
   };


   GameBase();
   ~GameBase() override;
   DECLARE_CONOBJECT(GameBase);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   F32 computeGhostPriority(CameraScopeQuery* focus, U32 updateMask, S32 updateSkips) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void onScopeIdChanged() override;

   // ---- Datablock ----
   GameBaseData* getDataBlock() const { return mDataBlock; }
   /// Before the object is added (and not a ghost) only stores the datablock, which onAdd
   /// applies; afterwards applies it unless it is the current one. False when refused.
   bool setDataBlock(GameBaseData* dataBlock);
   /// Takes the datablock; false for none. Subclasses check its class and call this first.
   virtual bool onNewDataBlock(GameBaseData* dataBlock);

   // ---- Ticks ----
   /// One simulation tick; move is the controlling client's move, or null.
   virtual void processTick(const Move* move);
   /// Places the render state between the last two ticks: delta is the fraction of a tick
   /// the state lies back from the last tick (0 at the last tick).
   virtual void interpolateBetweenTicks(F32 delta);
   /// The client's real time between ticks, in seconds.
   virtual void advanceTime(F32 seconds);
   /// Whether the point lies under the surface of a water block of this object's side.
   bool isInWater(const Point3F& point) const;
   /// Whether the lists tick the object without a move (true at first).
   bool isTicking() const { return mTicking; }
   void setTicking(bool ticking) { mTicking = ticking; }
   F32 getLastInterpDelta() const { return mLastDelta; }

   // ---- Process order ----
   /// Makes the object tick after the other one in every later tick. Between two objects the
   /// newest relation wins: a relation the other way is dropped.
   bool processAfter(GameBase* object);
   /// Drops the relation without re-sorting the list.
   void clearProcessAfter();
   GameBase* getProcessAfter() const { return mAfterObject; }
   /// Leaves the process list's ring (whichever ring the object is in).
   void unlinkFromProcessList();
   /// Links the object into a list's ring in front of the given object's place.
   void linkBeforeInProcessList(GameBase* object);
   /// Links the object at the end of a list's ring (client-only objects join the client's).
   void linkBeforeInProcessList(ProcessList* list);
   ProcessList* getProcessList() const;

   // ---- Control ----
   /// Records which client controls the object (none: null). A ghost tells its script
   /// through "setControl" ("0" for the old client, "1" for a new one).
   virtual void setControllingClient(GameConnection* client);
   GameConnection* getControllingClient() const;
   /// The control object's full state for the packet part of its client's connection.
   virtual void writePacketData(GameConnection* connection, BitStream* stream);
   virtual void readPacketData(GameConnection* connection, BitStream* stream);
   /// A CRC of what writePacketData writes now.
   virtual U32 getPacketDataChecksum(GameConnection* connection);

   // ---- Script callbacks on the datablock, server objects only ----
   void scriptOnAdd();
   void scriptOnNewDataBlock();
   void scriptOnRemove();

   // ---- The effects kit ----
   bool isInScopedList() const { return mInScopedList; }
   void setInScopedList(bool inList) { mInScopedList = inList; }

   StringTableEntry getNameTag() const { return mNameTag; }

protected:
   GameBaseData* mDataBlock = nullptr;
   StringTableEntry mNameTag;

private:
   ProcessLink& mProcessLink; // from ProcessLink::acquire, released by the destructor
   U32 mProcessMark = 0;           // the re-sort that last placed the object
   SimObjectPtr<GameBase> mAfterObject;
   SimObjectPtr<SimObject> mControllingClient; // a GameConnection
   bool mTicking = true;
   bool mInScopedList = false;
   F32 mLastDelta = 0.0f;          // the last interpolation fraction; a tick resets it
};
