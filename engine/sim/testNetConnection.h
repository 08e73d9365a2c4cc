// TestNetConnection: a connection class that a peer's connect request may create, so that two
// programs can run the handshake, trade events and ghost objects before the game's own
// connection class exists. Both ends ghost: the server side sends its ghostable objects as
// soon as the connection is established.
//
// Its life is reported as the game's connection reports it: console lines, and script methods
// on the connection object ("onConnectionAccepted", "onConnect", "onConnectionTimedOut",
// "onConnectionDropped", "onConnectionError", "onConnectRequestTimedOut",
// "onConnectRequestRejected", "onDrop"). A packet error drops the peer; removing a network
// connection tells the peer first.
//
// It checks nothing of its peer: no game string, version, join password or script
// "onConnectRequest" stands between a connect request naming it and a place in ClientGroup.
// So a server creates it for a peer (or for a local connection) only when it has opted in with
// $Pref::Net::AcceptTestConnections (false by default); otherwise a request naming it is
// refused as any class that peers may not create is.
#pragma once

// netConnection.h reads NetObject through a smart pointer; the complete type comes first.
#include "sim/netObject.h"
#include "sim/netConnection.h"

class TestNetConnection : public NetConnection
{
   typedef NetConnection Parent;

public:
   enum
   {
      DisconnectReasonSize = 256,
   };

   TestNetConnection();
   DECLARE_CONOBJECT(TestNetConnection);
   static void registerFields();

   /// Only where $Pref::Net::AcceptTestConnections is set.
   bool canRemoteCreate() override;
   /// Sets $Pref::Net::AcceptTestConnections.
   static void setAcceptedFromPeers(bool accepted);
   void onConnectionEstablished(bool isInitiator) override;
   void onTimedOut() override;
   void onConnectTimedOut() override;
   void onDisconnect(const char* reason) override;
   void onConnectionRejected(const char* reason) override;
   void handleStartupError(const char* errorString) override;
   void connectionError(const char* errorString) override;
   void onRemove() override;

   /// The reason the peer is told when this connection is removed (cut to 255 characters).
   void setDisconnectReason(const char* reason);

private:
   char mDisconnectReason[DisconnectReasonSize];
};
