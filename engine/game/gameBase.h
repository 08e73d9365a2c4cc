// GameBase: the base of the world objects that take part in the simulation ticks. Each one is
// filed in the process list of its side (a ghost in the client's, any other in the server's),
// which calls processTick once per 32 ms tick, with the controlling client's move when a
// client drives it, and interpolateBetweenTicks between ticks on the client.
//
// The object a client controls also travels in full, outside ghosting, in the game
// connection's part of every packet (writePacketData/readPacketData), and only when the
// client's prediction went wrong: the client sends a checksum of its copy's state
// (getPacketDataChecksum) and the server compares it with its own.
#pragma once

#include "sim/sceneObject.h"

class BitStream;
class GameConnection;
class ProcessList;
struct Move;

class GameBase : public SceneObject
{
   typedef SceneObject Parent;
   friend class ProcessList;

public:
   enum GameBaseMasks
   {
      ScopeIdMask = 1 << 0, // the scope id changed
      NextFreeMask = 1 << 1,
   };

   /// The type bit every game object carries ("$TypeMasks::GameBaseObjectType").
   static constexpr U32 GameBaseObjectType = 1 << 10;

   GameBase();
   ~GameBase() override;
   DECLARE_CONOBJECT(GameBase);

   bool onAdd() override;
   void onRemove() override;

   /// One simulation tick; move is the controlling client's move, or null.
   virtual void processTick(const Move* move);
   /// Places the render state between the last two ticks: delta is the fraction of a tick
   /// still to run (0 at the last tick, 1 a whole tick before it).
   virtual void interpolateBetweenTicks(F32 delta);

   /// Records which client controls the object (none: null).
   virtual void setControllingClient(GameConnection* client);
   GameConnection* getControllingClient() const;

   /// The control object's full state for the packet part of its client's connection.
   virtual void writePacketData(GameConnection* connection, BitStream* stream);
   virtual void readPacketData(GameConnection* connection, BitStream* stream);
   /// A CRC of what writePacketData writes now.
   U32 getPacketDataChecksum(GameConnection* connection);

   void onScopeIdChanged() override;

   ProcessList* getProcessList() const { return mProcessList; }

private:
   SimObjectPtr<SimObject> mControllingClient; // a GameConnection
   ProcessList* mProcessList = nullptr; // the list the object is filed in, while registered
};
