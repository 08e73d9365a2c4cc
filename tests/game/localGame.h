// A client connected to this program's own server through a local connection, the packets
// between the two, and their removal at the end of a test. The client has its mission
// cleanup group ("ClientMissionCleanup"), which owns its particle emitters, as a client has
// once a mission starts.
#pragma once

#include "console/simManager.h"
#include "console/simObject.h"
#include "console/simSet.h"
#include "game/gameConnection.h"
#include "sim/netObject.h"
#include <gtest/gtest.h>

/// Connects a new client locally; server is the client's remote connection. Fails the test
/// when the connect fails.
inline void connectLocalGame(SimObjectPtr<GameConnection>& client, SimObjectPtr<GameConnection>& server)
{
   if (!Sim::findObject("ClientMissionCleanup"))
   {
      ASSERT_TRUE((new SimGroup)->registerObject("ClientMissionCleanup"));
   }
   GameConnection* connection = new GameConnection;
   ASSERT_TRUE(connection->registerObject());
   client = connection;
   ASSERT_STREQ(connection->connectLocal(), "");
   server = static_cast<GameConnection*>(connection->getRemoteConnection());
}

/// Both sides send a packet, count times (each is delivered inside the send); a side that is
/// gone, e.g. deleted by the packet before, sends nothing.
inline void exchangeGamePackets(SimObjectPtr<GameConnection>& server, SimObjectPtr<GameConnection>& client,
                                U32 count)
{
   for (U32 i = 0; i < count; i++)
   {
      NetObject::collectDirtyMasks();
      if (GameConnection* object = server)
         object->checkPacketSend(true);
      if (GameConnection* object = client)
         object->checkPacketSend(true);
   }
}

/// Deletes what is left of both connections and the dirty masks their objects leave.
inline void closeLocalGame(SimObjectPtr<GameConnection>& client, SimObjectPtr<GameConnection>& server)
{
   for (SimObjectPtr<GameConnection>* connection : {&client, &server})
      if (GameConnection* object = *connection)
         object->deleteObject();
   if (SimObject* cleanup = Sim::findObject("ClientMissionCleanup"))
      cleanup->deleteObject();
   NetObject::collectDirtyMasks();
}
