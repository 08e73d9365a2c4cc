// The remotely creatable test connection: ghosting on establishment, the life reported to the
// console and to script, and the peer dropped on a packet error.
#include "sim/testNetConnection.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "platform/platform.h"
#include "sim/netInterface.h"

IMPLEMENT_CONOBJECT(TestNetConnection);

namespace
{
/// $Pref::Net::AcceptTestConnections: whether a connect request may create this class.
bool sAcceptTestConnections = false;
} // namespace

void TestNetConnection::registerFields()
{
   Parent::registerFields();
   // Binds the console variable to the same flag that setAcceptedFromPeers writes and
   // canRemoteCreate reads, so a change from either side counts at the next request.
   Con::addVariable("Pref::Net::AcceptTestConnections", TypeBool, &sAcceptTestConnections);
}

bool TestNetConnection::canRemoteCreate()
{
   return sAcceptTestConnections;
}

void TestNetConnection::setAcceptedFromPeers(bool accepted)
{
   sAcceptTestConnections = accepted;
}

TestNetConnection::TestNetConnection()
{
   setTranslatesStrings(true);
   // onRemove passes this buffer on even when no reason was ever set, so it must be a terminated
   // string from the start.
   mDisconnectReason[0] = 0;
}

void TestNetConnection::setDisconnectReason(const char* reason)
{
   Platform::strncpy(mDisconnectReason, reason, DisconnectReasonSize - 1);
   mDisconnectReason[DisconnectReasonSize - 1] = 0;
}

void TestNetConnection::onConnectionEstablished(bool isInitiator)
{
   if (isInitiator)
   {
      setGhostTo(true);
      Con::printf("Connection established %d", getId());
      Con::executef(this, 1, "onConnectionAccepted");
   }
   else
   {
      // The accepting side joins ClientGroup and activates ghosting before the script call, so
      // onConnect already finds the connection in the group.
      Sim::getClientGroup()->addObject(this);
      setGhostFrom(true);
      activateGhosting();
      Con::executef(this, 1, "onConnect");
   }
}

void TestNetConnection::onTimedOut()
{
   if (isConnectionToServer())
   {
      Con::printf("Connection to server timed out");
      Con::executef(this, 1, "onConnectionTimedOut");
   }
   else
   {
      Con::printf("Client %d timed out.", getId());
      // Only stored here; onRemove later hands it to the script's onDrop.
      setDisconnectReason("TimedOut");
   }
}

void TestNetConnection::onConnectTimedOut()
{
   Con::executef(this, 1, "onConnectRequestTimedOut");
}

void TestNetConnection::onDisconnect(const char* reason)
{
   if (isConnectionToServer())
   {
      Con::printf("Connection with server lost.");
      Con::executef(this, 2, "onConnectionDropped", reason);
   }
   else
   {
      Con::printf("Client %d disconnected.", getId());
      setDisconnectReason(reason);
   }
}

void TestNetConnection::onConnectionRejected(const char* reason)
{
   Con::executef(this, 2, "onConnectRequestRejected", reason);
}

void TestNetConnection::handleStartupError(const char* errorString)
{
   // Startup errors take the rejection path, so script gets both through onConnectRequestRejected.
   onConnectionRejected(errorString);
}

void TestNetConnection::connectionError(const char* errorString)
{
   if (isConnectionToServer())
   {
      Con::printf("Connection error: %s.", errorString);
      Con::executef(this, 2, "onConnectionError", errorString);
   }
   else
   {
      Con::printf("Client %d packet error: %s.", getId(), errorString);
      // The detailed error goes to the console only; the peer and onDrop get this fixed text.
      setDisconnectReason("Packet Error.");
   }
   // Comes last: the reason must be stored before removal sends it, and the object must not be
   // touched after deleteObject.
   if (isRegistered())
      deleteObject();
}

void TestNetConnection::onRemove()
{
   // The packet and onDrop go out before Parent::onRemove, while the connection is still whole. A
   // connection that is not a network one has no peer to notify by packet.
   if (isNetworkConnection())
      GNet->sendDisconnectPacket(this, mDisconnectReason);
   if (!isConnectionToServer())
      Con::executef(this, 2, "onDrop", mDisconnectReason);
   Parent::onRemove();
}
