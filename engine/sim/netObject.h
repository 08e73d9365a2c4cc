// NetObject: the base of every object the server replicates to its clients. A subclass reports
// each change of its state by setMaskBits with the state bits that changed; before any packet
// is written, collectDirtyMasks moves those bits from every dirty object onto its ghost records
// (one per connection that sees the object), and each connection then packs the bits it still
// owes. Only objects with a non-zero dirty mask are in the global dirty list.
//
// The net flags say what the object is on this side: a ghost (a client's copy, which never
// ghosts further), scope-always (sent to every client whatever its camera sees), scope-local
// (ghosted only to a local connection) and ghostable. The scope id is a small reference-counted
// id shared with clients while something holds it.
#pragma once

#include "console/simObject.h"
#include "platform/types.h"

class BitStream;
class GhostInfo;
class NetConnection;
struct CameraScopeQuery;

class NetObject : public SimObject
{
   typedef SimObject Parent;
   friend class NetConnection;

public:
   enum NetFlags
   {
      IsGhost = 0x2,        // a client's copy of a server object
      ScopeAlways = 0x40,   // in scope on every connection
      ScopeLocal = 0x80,    // ghosted only to a local connection
      Ghostable = 0x100,
   };

   NetObject();
   ~NetObject() override;

   DECLARE_CONOBJECT(NetObject);

   // The operations through which ghosting talks to an object, in this order.
   /// How urgently the object's pending bits should go out; the base grows with the number of
   /// packets that skipped it.
   virtual F32 computeGhostPriority(CameraScopeQuery* focus, U32 updateMask, S32 updateSkips);
   /// Writes the state named by mask; answers the bits that must stay dirty.
   virtual U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream);
   /// Reads what packUpdate wrote.
   virtual void unpackUpdate(NetConnection* connection, BitStream* stream);
   /// Puts the objects that the connection's camera sees in scope for it.
   virtual void scopeForCamera(NetConnection* connection, CameraScopeQuery* query);
   virtual void onScopeIdChanged() {}

   bool onAdd() override;
   void onRemove() override;

   /// Marks state bits changed: the one way a subclass reports a change.
   void setMaskBits(U32 bits);
   /// Withdraws state bits from the dirty mask and from every ghost record.
   void clearMaskBits(U32 bits);
   /// Moves the dirty bits of every object of the dirty list onto its ghost records and empties
   /// the list. Run before any packet is written.
   static void collectDirtyMasks();

   /// Makes a ghostable server object be sent to every client.
   void setScopeAlways();
   void clearScopeAlways();

   /// Holds the scope id, drawing a new one when nobody held it.
   U16 acquireScopeId();
   /// Drops one hold; the last one clears the id.
   void releaseScopeId();
   U16 getScopeId() const { return mScopeId; }
   U16 getScopeIdRefs() const { return mScopeIdRefs; }

   U32 getNetFlags() const { return mNetFlags; }
   void setNetFlags(U32 flags) { mNetFlags = flags; }
   bool isGhost() const { return (mNetFlags & IsGhost) != 0; }
   bool isServerObject() const { return !isGhost(); }
   bool isClientObject() const { return isGhost(); }
   bool isScopeAlways() const { return (mNetFlags & ScopeAlways) != 0; }
   bool isScopeLocal() const { return (mNetFlags & ScopeLocal) != 0; }
   bool isGhostable() const { return (mNetFlags & Ghostable) != 0; }

   S32 getNetIndex() const { return mNetIndex; }
   void setNetIndex(S32 index) { mNetIndex = index; }
   NetObject* getServerObject() const { return mServerObject; }
   void setServerObject(NetObject* object) { mServerObject = object; }

   U32 getDirtyMask() const { return mDirtyMask; }
   /// Head of the dirty list; the list runs through getNextDirty.
   static NetObject* getDirtyList() { return smDirtyList; }
   NetObject* getNextDirty() const { return mNextDirtyList; }

protected:
   U32 mDirtyMask = 0;
   NetObject* mPrevDirtyList = nullptr;
   NetObject* mNextDirtyList = nullptr;
   SimObjectPtr<NetObject> mServerObject; // a local connection's ghost: the object it mirrors
   U32 mNetFlags = 0;
   S32 mNetIndex = -1;                    // ghost index on the client
   GhostInfo* mFirstObjectRef = nullptr;  // the object's ghost records, one per connection
   U16 mScopeId = 0;                      // 14 bits
   U16 mScopeIdRefs = 0;

private:
   /// Every connection's record of the object is cut and marked for deletion on its client.
   void detachGhostRecords();
   void linkDirty();
   void unlinkDirty();

   static NetObject* smDirtyList;
};

namespace Zephrane
{
/// The next id of the 14-bit identifier sequence shared with clients: 1 to 16383, wrapping back
/// to 1 (the effects kit's counter, reset at its start-up).
U16 nextGhostIdentifier();
} // namespace Zephrane
