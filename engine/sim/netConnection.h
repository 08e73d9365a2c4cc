// NetConnection: one connection to a peer, on top of the sequenced, acknowledged datagram
// layer of ConnectionProtocol. It decides when a packet may go out (rate control), builds each
// packet body (rate blocks, then writePacket: events, then ghost updates), keeps one
// PacketNotify per sent packet so that each delivered or lost notice reaches the events and
// ghost records that packet carried, estimates the round trip, can simulate loss and latency,
// and can be joined locally to a second connection in the same process, whose packets are then
// handed over in memory, synchronously inside the sender's sendPacket.
//
// A connection is also a SimGroup: a client's ghost objects are members of its connection.
//
// Ghosting (netGhost.cpp): the server side keeps one GhostInfo per object in scope for this
// client, in an order split in three ranges (objects with bits to send, objects with nothing
// to send, free records), so that each packet sorts only what has something to say. The client
// side keeps its ghosts by ghost index (0-4095).
//
// A client that lacks resource files for an object fetches them from its server over the
// connection (fileDownload.cpp), and a client connection can record what it receives into a
// demo file that plays back later through a connection that never touches the network
// (netDemo.cpp).
//
// Everything read from a packet is untrusted: readers check the stream and every index, set the
// shared last-error text ("Invalid packet." and the like) and stop; handlePacket then reports
// it through connectionError. A connection deleted by script that its own packet runs is
// unregistered at once and freed when the packet's processing returns.
#pragma once

#include "console/simSet.h"
#include "core/bitStream.h"
#include "math/mPoint.h"
#include "platform/event.h"
#include "sim/connectionProtocol.h"
#include "sim/netObject.h"
#include "sim/netStringTable.h"

class ConnectionStringTable;
class FileStream;
class GhostInfo;
class Stream;
class NetConnection;
class NetEvent;
class NetObject;

/// One event in a queue or a packet: holds a reference to the event.
struct NetEventNote
{
   NetEvent* event = nullptr;
   S32 seqCount = -1; // the ordered sequence; -1 for events sent unordered
   NetEventNote* nextEvent = nullptr;
};

/// One ghost written in one packet: exactly which bits travelled, so a loss resends only the
/// bits no newer packet carries.
struct GhostRef
{
   U32 mask = 0;
   U32 ghostInfoFlags = 0; // GhostInfo::Ghosting for a create, KillingGhost for a kill, else 0
   GhostInfo* ghost = nullptr;
   GhostRef* nextRef = nullptr;         // next in the packet
   GhostRef* nextUpdateChain = nullptr; // older update of the same ghost
};

/// The record of one sent data packet: what it carried, so that its delivery or loss reaches
/// the rate blocks, events and ghost updates in it. Connections with more to remember derive
/// from it (allocNotify).
struct PacketNotify
{
   PacketNotify() = default;
   virtual ~PacketNotify() = default;
   PacketNotify(const PacketNotify&) = delete;
   PacketNotify& operator=(const PacketNotify&) = delete;

   /// Records of the base size come from a free list, so sending allocates nothing once a
   /// connection's window has been full once; larger records use the allocator.
   static void* operator new(size_t size);
   static void operator delete(void* record, size_t size);

   U8 rateChanged = 0;    // the packet carried the current rate
   U8 maxRateChanged = 0; // the packet carried the max rate
   U32 sendTime = 0;      // virtual ms
   NetEventNote* eventList = nullptr;
   GhostRef* ghostList = nullptr;
   PacketNotify* nextPacket = nullptr;
};

/// What the scope object's camera sees, built for every packet that carries ghost updates.
struct CameraScopeQuery
{
   NetObject* camera = nullptr;
   Point3F pos = Point3F(0, 0, 0);
   Point3F orientation = Point3F(0, 1, 0);
   F32 fov = 0.785375f;   // half the field of view, radians
   F32 sinFov = 0.7071f;
   F32 cosFov = 0.7071f;
   F32 visibleDistance = 1.0f;
};

/// The server's record of one object ghosted to one connection: the links that tie it to its
/// object and to the packets that carry it, and its update mask, which the object's changes
/// reach through those links. What else every packet reads of a ghost (its object, flags, skip
/// count and priority) lies in its connection's arrays, by index.
class GhostInfo
{
public:
   /// Whether a record is in scope for the packet being built is kept as the packet's number
   /// (NetConnection's scope marks), not as a flag.
   enum Flags
   {
      ScopeAlways = 0x4,
      NotYetGhosted = 0x8,
      Ghosting = 0x10,          // the create is in flight
      KillGhost = 0x20,         // to be deleted on the client
      KillingGhost = 0x40,      // the delete is in flight
      ScopedEvent = 0x80,       // sent as a ghost-always object
      ScopeLocalAlways = 0x100, // kept in scope for this connection by script
   };

   NetConnection* connection = nullptr; // owner
   GhostInfo* nextObjectRef = nullptr;  // the object's records on other connections
   GhostInfo* prevObjectRef = nullptr;
   GhostRef* updateChain = nullptr;     // updates in flight, newest first
   U32 updateMask = 0;                  // state bits still to send
   U32 index = 0;                       // the ghost index, fixed per record
};

class NetConnection : public ConnectionProtocol, public SimGroup
{
   typedef SimGroup Parent;
   friend class NetObject;
   friend class NetStringEvent;

public:
   enum TypeFlags
   {
      ConnectionToServer = 1, // this side started it
      LocalConnection = 4,    // the server side of a local connection
      NetworkConnection = 8,
   };

   /// Handshake state of a connection this side started.
   enum ConnectionState
   {
      NotConnected = 0,
      AwaitingChallengeResponse = 1,
      AwaitingConnectResponse = 3,
   };

   /// The connection messages of the ghosting handshake and the file download.
   enum ConnectionMessage
   {
      GhostAlwaysDone = 0,      // server: every ghost-always object was sent
      ReadyForNormalGhosts = 1, // client: every ghost-always object is loaded
      EndGhosting = 2,          // server
      GhostAlwaysStarting = 3,  // server; carries the ghost count
      SendNextDownloadRequest = 4,
      FileDownloadSizeMessage = 5,
      NumConnectionMessages,
   };

   enum
   {
      MaxGhostCount = 4096,     // ghost indices 0-4095
      GhostIdBitSize = 12,
      GhostLookupTableSize = 4096,
      AddressTableSize = 127,
      ErrorBufferSize = 256,
      MaxSendDelayCredit = 1000, // ms of lateness carried between packets
      PingTimeout = 4500,        // ms of silence before a ping
      DefaultPingRetryCount = 15,
      // The ranges of the rate preferences, and so of what a peer may ask for.
      MinUpdateDelay = 32,       // 1024 / 32 packets per second
      MaxUpdateDelay = 1024,     // 1024 / 1
      MinPacketSize = 100,
      MaxPacketSize = 450,
      MaxOrderedEventsInFlight = 126, // keeps the 7-bit event sequence unambiguous
      MaxDemoEventSequence = 0x3FFFFFFF, // a larger receive sequence in a demo is corrupt
   };

   struct NetRate
   {
      U32 updateDelay; // ms between packets
      U32 packetSize;  // soft limit in bytes
      bool changed;    // must be sent to the peer
   };

   NetConnection();
   ~NetConnection() override;

   DECLARE_CONOBJECT(NetConnection);
   static void registerFields();

   void onRemove() override;
   /// The datablocks of the ghost-always objects still waiting to be registered.
   void visitDataBlocks(DataBlockVisit visit, void* context) override;
   /// A ghost that leaves the group (deleted by its packet or by script) leaves its slot.
   void removeObject(SimObject* object) override;

   // ---- The connection's life: hooks of the handshake and its end ----
   /// Whether a remote connect request may create an object of this class.
   virtual bool canRemoteCreate();
   virtual void onTimedOut();
   virtual void onConnectTimedOut();
   virtual void onDisconnect(const char* reason);
   virtual void onConnectionRejected(const char* reason);
   virtual void onConnectionEstablished(bool isInitiator);
   virtual void handleStartupError(const char* errorString);
   /// The class group and its class checksum.
   virtual void writeConnectRequest(BitStream* stream);
   /// False with the reason in errorString (at most ErrorBufferSize bytes).
   virtual bool readConnectRequest(BitStream* stream, const char** errorString);
   virtual void writeConnectAccept(BitStream* stream);
   virtual bool readConnectAccept(BitStream* stream, const char** errorString);
   /// Enters the established list and, for a network connection, the address table.
   virtual void setEstablished();

   // ---- Packets ----
   virtual PacketNotify* allocNotify();
   /// The event part, then the ghost part.
   virtual void readPacket(BitStream* stream);
   virtual void writePacket(BitStream* stream, PacketNotify* note);
   virtual void packetReceived(PacketNotify* note);
   virtual void packetDropped(PacketNotify* note);
   /// A reader found the packet invalid; the text is the last error.
   virtual void connectionError(const char* errorString);
   virtual void handleConnectionMessage(U32 message, U32 sequence, U32 ghostCount);
   /// The missing files were fetched (or could not be): go on loading ghost-always objects.
   virtual void resumeAfterDownloads();
   /// One block of a recorded demo: a received datagram (0) or a send check (1).
   virtual void handleRecordedBlock(U32 type, U32 size, void* data);
   /// The last block was played; the connection is deleted right after.
   virtual void demoPlaybackComplete() {}

   // The protocol's hooks.
   void processRawPacket(BitStream* stream) override;
   void sendPacket(BitStream* stream) override;
   void keepAlive() override;
   void handleConnectionEstablished() override;
   void handleNotify(bool delivered) override;
   void handlePacket(BitStream* stream) override;

   /// Builds and sends a data packet when the rate allows (always when forced) and the
   /// window is not full.
   void checkPacketSend(bool force);
   /// Clamps the rate preferences and takes the max rate from them.
   void checkMaxRate();
   /// True when the peer has stayed silent through every ping; sends the next ping when due.
   bool checkTimeout(U32 time);

   // ---- Errors ----
   /// Formats into the shared last-error buffer (cut at ErrorBufferSize - 1 characters).
   static void setLastError(const char* format, ...);
   static const char* getLastError() { return smErrorBuffer; }
   static void clearLastError() { smErrorBuffer[0] = 0; }
   static bool hasLastError() { return smErrorBuffer[0] != 0; }
   /// Calls a global script callback with up to one argument; a callback the script does not
   /// define is skipped.
   static void callScriptCallback(const char* function, const char* argument = nullptr);

   // ---- Identity and the global lists ----
   U32 getTypeFlags() const { return mTypeFlags; }
   bool isConnectionToServer() const { return (mTypeFlags & ConnectionToServer) != 0; }
   void setIsConnectionToServer() { mTypeFlags |= ConnectionToServer; }
   bool isLocalConnection() const { return !mRemoteConnection.isNull(); }
   void setIsLocalServerSide() { mTypeFlags |= LocalConnection; }
   bool isNetworkConnection() const { return (mTypeFlags & NetworkConnection) != 0; }
   void setNetworkConnection(bool on);
   bool isEstablished() const { return mEstablished; }

   const NetAddress* getNetAddress() const { return &mNetAddress; }
   void setNetAddress(const NetAddress* address);
   /// The established network connection to that address, or null.
   static NetConnection* lookup(const NetAddress* address);
   /// The established connections, newest first.
   static NetConnection* getConnectionList() { return smConnectionList; }
   NetConnection* getNext() const { return mNextConnection; }

   NetConnection* getRemoteConnection() const { return mRemoteConnection; }
   void setRemoteConnectionObject(NetConnection* connection) { mRemoteConnection = connection; }
   /// The server side of the local connection, named "LocalClientConnection".
   static NetConnection* getLocalClientConnection() { return smLocalClientConnection; }
   static void setLocalClientConnection(NetConnection* connection) { smLocalClientConnection = connection; }
   /// Joins this client to a new server-side object of the same class in this process; "" on
   /// success, else the reason.
   const char* connectLocal();

   U32 getNetClassGroup() const { return mNetClassGroup; }
   void setNetClassGroup(U32 group) { mNetClassGroup = group; }
   U32 getProtocolVersion() const { return mProtocolVersion; }
   void setProtocolVersion(U32 version) { mProtocolVersion = version; }

   // ---- Acceptance ----
   /// Server: the connection's script has taken the client into the game (it started
   /// ghosting to it or sending it the datablocks). Until then a network connection made by a
   /// connect request counts as pending, and the net interface limits how many wait so.
   void markAccepted() { mAccepted = true; }
   bool isAccepted() const { return mAccepted; }

   // ---- The connect handshake's fields (driven by the net interface) ----
   U32 getHandshakeSequence() const { return mHandshakeSequence; }
   void setHandshakeSequence(U32 sequence) { mHandshakeSequence = sequence; }
   U32 getConnectSendCount() const { return mConnectSendCount; }
   void setConnectSendCount(U32 count) { mConnectSendCount = count; }
   U32 getConnectLastSendTime() const { return mConnectLastSendTime; }
   void setConnectLastSendTime(U32 time) { mConnectLastSendTime = time; }
   U32 getConnectionState() const { return mConnectionState; }
   void setConnectionState(U32 state) { mConnectionState = state; }
   void setAddressDigest(const U32 digest[4]);
   void getAddressDigest(U32 digest[4]) const;

   // ---- Rates and statistics ----
   const NetRate& getCurrentRate() const { return mCurRate; }
   const NetRate& getMaxRate() const { return mMaxRate; }
   F32 getRoundTripTime() const { return mRoundTripTime; }
   F32 getPacketLoss() const { return mPacketLoss; }
   void setSimulatedNetParams(F32 packetLoss, U32 latency);
   bool isSendingEvents() const { return mSendingEvents; }
   void setSendingEvents(bool sending) { mSendingEvents = sending; }
   bool getMissionPathsSent() const { return mMissionPathsSent; }
   void setMissionPathsSent(bool sent) { mMissionPathsSent = sent; }
   /// Update delay (ms) of every connection to a server, from $pref::Net::PacketRateToServer.
   static U32 getServerUpdateDelay() { return smServerUpdateDelay; }

   // ---- Events (netEvent.cpp) ----
   /// Queues the event to the peer; false (and the event freed unless held) when this
   /// connection does not send events.
   bool postNetEvent(NetEvent* event);
   void sendConnectionMessage(U32 message, U32 sequence = 0, U32 ghostCount = 0);
   /// Events posted and not yet known delivered, in either send queue or in flight.
   bool hasUnackedSentEvents() const;

   // ---- Tagged strings (connectionStringTable.cpp) ----
   enum
   {
      StringArgumentSize = 1024, ///< buffer of one unpacked string, terminator included
   };
   /// Gives the connection its string table (once, when translate is true); packing string
   /// handles needs one.
   void setTranslatesStrings(bool translate);
   bool translatesStrings() const { return mStringTable != nullptr; }
   /// The string's slot in the string table (announcing it to the peer when new); 0 without
   /// a table.
   U32 checkString(const NetStringHandle& string, bool* received = nullptr);
   /// The slot holding the string, 0 when it is not in the table.
   U32 getNetSendId(const NetStringHandle& string) const;
   /// The peer's string for one of its slots (empty without a table).
   void mapString(U32 slot, const NetStringHandle& string);
   NetStringHandle lookupRemoteString(U32 slot) const;
   /// A tagged string is entered in the string table before anything that uses it is posted.
   void validateSendString(const char* text);
   /// A 2-bit kind, then: nothing (""), the text, a tagged string's slot (5 bits), or a
   /// decimal integer as sign, size flags and 7, 15 or 31 bits.
   void packString(BitStream* stream, const char* text);
   void unpackString(BitStream* stream, char buffer[StringArgumentSize]);
   /// A flag (not empty), then a flag (the peer has it) and its slot, or its whole text.
   void packStringHandle(BitStream* stream, const NetStringHandle& handle);
   NetStringHandle unpackStringHandle(BitStream* stream);

   // ---- Ghosting (netGhost.cpp) ----
   /// Makes this side one that ghosts to its peer (when enable is true). The server tables
   /// (some 400 KB) are allocated when ghosting is first activated, so a connection that its
   /// script has not taken into the game yet costs little.
   void setGhostFrom(bool enable);
   /// Allocates the client table once (when enable is true).
   void setGhostTo(bool enable);
   bool doesGhostFrom() const { return mGhostFrom; }
   bool doesGhostTo() const { return mLocalGhosts != nullptr; }
   bool isGhosting() const { return mGhosting; }
   bool isScoping() const { return mScoping; }
   U32 getGhostingSequence() const { return mGhostingSequence; }
   S32 getGhostsActive() const { return mGhostsActive; }

   /// Puts the object in scope for this connection for the packet being built. A scope
   /// function calls it for every object the client may see, every packet, mostly in the same
   /// order: the record found at the same call of the sweep before is tried first, which reads
   /// nothing of the object; else the lookup chains find it by the object's id.
   void objectInScope(NetObject* object)
   {
      if (!mScoping || !mGhostRefs)
         return;
      const U32 call = mGhostScopeCalls++;
      S32 found;
      if (call < U32(MaxGhostCount) && mGhostObjects[mGhostScopeOrder[call]] == object)
         found = mGhostScopeOrder[call];
      else
      {
         found = findGhost(object);
         if (found < 0)
            found = scopeNewObject(object);
         if (found < 0)
            return;
         if (call < U32(MaxGhostCount))
            mGhostScopeOrder[call] = U16(found);
      }
      mGhostScopedAt[found] = mGhostPacketCount;
   }
   /// A ghost-always object's whole state for the handshake (its event, or the local hand-over).
   /// Other ghost-always objects of the handshake have no index in it: the client may not hold
   /// them yet. What packUpdate keeps for later (a mount on such a ghost) joins the object's
   /// record and goes as an ordinary update once ghosting runs.
   void packGhostAlwaysObject(NetObject* object, U32 index, BitStream* stream);
   /// Puts a scope-always object in scope and keeps its record out of the scope sweep, also a
   /// record the object had from ordinary scoping before it became scope-always.
   void objectScopeAlways(NetObject* object);
   void objectLocalScopeAlways(NetObject* object);
   void objectLocalClearAlways(NetObject* object);
   /// Marks the record for deletion on the client and cuts it from its object.
   void detachObject(GhostInfo* info) { detachGhost(info->index); }
   /// The object's state bits changed: mask joins the record's update mask (which puts it
   /// among the ghosts with something to send).
   void addGhostUpdateBits(GhostInfo* info, U32 mask)
   {
      U32& pending = info->updateMask;
      if (!pending)
      {
         pending = mask;
         ghostPushNonZero(info->index);
      }
      else
         pending |= mask;
   }
   /// The bits leave the record's update mask (a record left with nothing to send leaves the
   /// next packet's sort).
   void clearGhostUpdateBits(GhostInfo* info, U32 bits)
   {
      U32& pending = info->updateMask;
      const U32 before = pending;
      pending &= ~bits;
      if (before && !pending)
         ghostPushToZero(info->index);
   }
   void setScopeObject(NetObject* object);
   NetObject* getScopeObject() const { return mScopeObject; }

   /// The object's ghost index on this connection, -1 when it has none (yet).
   S32 getGhostIndex(NetObject* object);
   /// Client: the ghost with that index, or null.
   NetObject* resolveGhost(S32 index) const;
   /// Server: the object ghosted under that index, or null.
   NetObject* resolveObjectFromGhostIndex(S32 index) const;

   /// Server: starts a ghosting cycle with the ghost-always objects (and takes the client
   /// into the game, markAccepted).
   void activateGhosting();
   /// Server: ends the cycle; the client deletes its ghosts.
   void resetGhosting();
   /// Client: takes a new ghost-always object; it is registered in order with the others.
   void setGhostAlwaysObject(NetObject* object, U32 index);
   /// Client: whether a download may still bring the files the ghost being registered misses
   /// (false once a download for it brought none).
   bool filesWereDownloaded() const { return mFilesWereDownloaded; }
   /// Client: reads one new ghost (class id, then its state) without registering it; null,
   /// with the last error set, when the class is no ghostable class or its data is bad.
   NetObject* createGhost(BitStream* stream, S32 index);

   /// Server: the number of ghost records in use (not free).
   S32 getGhostRecordsInUse() const { return mGhostFreeIndex; }

   // ---- File download (fileDownload.cpp) ----
   enum
   {
      MaxDownloadRequestFiles = 31,     // names in one request (5-bit count)
      MaxFileChunkSize = 63,            // bytes in one chunk (6-bit length)
      FileChunksInFlight = 32,          // chunks the server keeps unacknowledged
      MaxDownloadFileSize = 64 << 20,   // bytes; larger files are neither sent nor taken
   };
   /// Client: starts a download pass for the files the resource manager logged missing, or
   /// adds them to the pass that is running; false (nothing asked) when it logged none.
   bool requestMissingFiles();
   /// Client: drops the names found meanwhile and asks for the rest, or resumes loading when
   /// none is left.
   void sendNextFileDownloadRequest();
   /// Client: the names still to fetch; the first is the one being received.
   const Vector<char*>& getMissingFileList() const { return mMissingFileList; }
   U32 getDownloadedFileCount() const { return mNumDownloadedFiles; }
   /// Client: one chunk of the file being received; length 0 means the server has no such file.
   void chunkReceived(const U8* data, U32 length);
   /// Server: starts streaming one file (null: none); false when nothing starts.
   bool startSendingFile(const char* fileName);
   /// Server: posts the next chunk of the open file, or closes it once all were sent.
   void sendFileChunk();
   /// Whether a peer may fetch or deliver the file: a safe path under the working directory
   /// with an extension of a downloadable resource. False with the reason otherwise.
   static bool isDownloadableFile(const char* fileName, const char** reason);

   // ---- Demos (netDemo.cpp) ----
   enum DemoBlockType
   {
      DemoBlockPacket = 0,    // a received datagram, whole
      DemoBlockSendCheck = 1, // the connection found it was time to send
      DemoBlockTypeCount = 16,
      DemoBlockSizeLimit = 4096,
      DemoBlockSizeBits = 12,
   };
   /// Opens the file for writing and writes the protocol version and the start block.
   bool startDemoRecord(const char* fileName);
   void stopDemoRecord();
   bool isRecording() const { return mDemoWriteStream != nullptr; }
   /// Appends one block while recording (types below 16, sizes below 4096).
   void recordBlock(U32 type, U32 size, const void* data);
   /// Opens a recording and restores the connection from its start block.
   bool replayDemoRecord(const char* fileName);
   bool isPlayingBack() const { return mDemoReadStream != nullptr; }
   /// Plays one block; at the end of the file the playback completes and the connection is
   /// deleted (false).
   bool processNextBlock();
   /// The connection's part of the start block: protocol, timing, strings, notify records,
   /// events and ghosts.
   void writeDemoStartBlock(ResizeBitStream* stream) override;
   bool readDemoStartBlock(BitStream* stream) override;

protected:
   // ---- Events ----
   void eventWritePacket(BitStream* stream, PacketNotify* note);
   void eventReadPacket(BitStream* stream);
   void eventPacketReceived(PacketNotify* note);
   void eventPacketDropped(PacketNotify* note);
   /// Every queued event is told it was delivered and released.
   void releaseEvents();
   /// Whether the stream has reached the current packet size.
   bool isStreamFull(BitStream* stream) const;

   // ---- Ghosts ----
   void ghostWritePacket(BitStream* stream, PacketNotify* note);
   void ghostReadPacket(BitStream* stream);
   void ghostPacketReceived(PacketNotify* note);
   void ghostPacketDropped(PacketNotify* note);
   /// Server: forgets every ghost record (its packets count as delivered).
   void clearGhostState();
   /// Client: deletes every ghost and every pending ghost-always object.
   void clearClientGhosts();
   void detachGhost(U32 index);
   void freeGhost(U32 index);
   /// The server tables, once.
   void allocateGhostTables();
   void freeGhostTables();
   void loadNextGhostAlwaysObject(bool hadNewFiles);
   /// Client: whether missing files can be fetched from the peer (a remote connection that is
   /// no demo playback).
   bool canDownloadFiles() const;
   /// Client: a new ghost into the table and the connection's group.
   void installGhost(NetObject* ghost, U32 index);
   /// Client: registers a new ordinary ghost and installs it; one that misses files waits for
   /// them (true). False, the ghost deleted and the last error set, when it cannot load.
   bool loadGhost(NetObject* ghost, U32 index, bool hadNewFiles);
   /// Client: the position of the waiting ghost of the index, or -1.
   S32 findPendingGhost(U32 index) const;
   /// Client: after a download, every waiting ghost is tried again.
   void retryPendingGhosts(bool hadNewFiles);
   /// Hands a ghost-always object to a local client without a packet.
   void sendGhostAlwaysObjectLocally(U32 index);
   /// Client: the class id of a new ghost and the object, not yet unpacked or registered;
   /// null, with the last error set, when it names no ghostable class.
   NetObject* newGhostOfClass(BitStream* stream, S32 index);
   void writeGhostClassId(BitStream* stream, NetObject* object) const;
   /// Client demo section of the ghosts: every live ghost's class and whole state.
   void ghostWriteDemoStartBlock(ResizeBitStream* stream);
   bool ghostReadDemoStartBlock(BitStream* stream);
   /// Demo section of the events: the next receive sequence and the waiting ordered events.
   void eventWriteDemoStartBlock(ResizeBitStream* stream);
   bool eventReadDemoStartBlock(BitStream* stream);

   /// Adds what a packet's processing interned to the remote peer's count; past the limit of
   /// $Pref::Net::MaxPeerStrings strings or $Pref::Net::MaxPeerStringBytes bytes the packet
   /// fails and the peer is dropped. A local connection is not counted.
   void countPeerStrings(U32 strings, U64 bytes);

   // ---- File download ----
   void clearMissingFileList();
   /// Client: connection message 5 announced the size of the next file.
   void setFileDownloadSize(U32 size);
   /// Client: the announced file is complete: writes it and asks for the next.
   void saveDownloadedFile();
   void closeSentFile();
   /// Client: releases the receive buffer.
   void freeFileBuffer();

   // ---- Demos ----
   /// Reads the next block's header; false at the end of the recording.
   bool readDemoBlockHeader();
   void closeDemoPlayback();

   /// Calls visit(ghost index) once for every record of the non-zero range.
   template <class Visit> void forEachNonZeroGhost(Visit visit);
   static U32 ghostLookupSlot(const NetObject* object) { return object->getId() & (GhostLookupTableSize - 1); }
   /// The record of the object in the lookup chains (by its id's low 12 bits), or -1.
   S32 findGhost(const NetObject* object) const
   {
      for (U32 link = mGhostLookupHeads[ghostLookupSlot(object)]; link; link = mGhostLookupNext[link - 1])
         if (mGhostObjects[link - 1] == object)
            return S32(link - 1);
      return -1;
   }
   /// objectInScope for an object without a record here: a new one, unless the limit or the
   /// object's class stands in the way. Its ghost index, or -1.
   S32 scopeNewObject(NetObject* object);

   // The three ranges of the ghost order.
   /// Swaps the record into position to of the ghost order, keeping both positions right.
   void ghostSwapInto(U32 index, S32 to);
   void ghostPushNonZero(U32 index);
   void ghostPushToZero(U32 index);
   void ghostPushZeroToFree(U32 index);
   void ghostPushFreeToZero(U32 index);

   // ---- Rate blocks and the notify queue ----
   void writeRateBlocks(BitStream* stream, PacketNotify* note);
   void readRateBlocks(BitStream* stream);
   /// Sends a finished packet now, or after the simulated latency.
   void dispatchPacket(BitStream* stream);
   void unlinkEstablished();

   // Identity.
   U32 mTypeFlags = 0;
   bool mEstablished = false;
   NetConnection* mNextConnection = nullptr;
   NetConnection* mPrevConnection = nullptr;
   NetConnection* mNextTableHash = nullptr;
   bool mInAddressTable = false;
   NetAddress mNetAddress = {};
   U32 mNetClassGroup = 0;
   U32 mProtocolVersion = 0;

   // Rate control.
   U32 mLastUpdateTime;       // virtual ms of the last packet sent
   U32 mSendDelayCredit = 0;  // ms
   NetRate mCurRate = {102, 200, false};
   NetRate mMaxRate = {102, 200, false};
   F32 mRoundTripTime = 0;    // ms, running average
   F32 mPacketLoss = 0;
   U32 mSimulatedPing = 0;    // ms added to every sent data packet
   F32 mSimulatedPacketLoss = 0;
   U32 mPingSendCount = 0;
   U32 mPingRetryCount = DefaultPingRetryCount;
   U32 mLastPingSendTime;
   PacketNotify* mNotifyQueueHead = nullptr;
   PacketNotify* mNotifyQueueTail = nullptr;
   SimObjectPtr<NetConnection> mRemoteConnection;
   bool mSendingEvents = true;
   bool mMissionPathsSent = false;

   // Handshake.
   U32 mHandshakeSequence = 0;
   U32 mConnectSendCount = 0;
   U32 mConnectLastSendTime = 0;
   U32 mConnectionState = NotConnected;
   U32 mAddressDigest[4] = {};

   // Events.
   NetEventNote* mSendEventQueueHead = nullptr; // guaranteed ordered, in sequence order
   NetEventNote* mSendEventQueueTail = nullptr;
   NetEventNote* mUnorderedSendEventQueueHead = nullptr;
   NetEventNote* mUnorderedSendEventQueueTail = nullptr;
   NetEventNote* mWaitSeqEvents = nullptr;      // received, waiting for a lower sequence
   NetEventNote* mNotifyEventList = nullptr;    // delivered, waiting for a lower sequence
   S32 mNextSendEventSeq = 0;
   S32 mNextRecvEventSeq = 0;
   S32 mLastAckedEventSeq = -1;

   bool mAccepted = false;

   // Ghosting, server side.
   bool mGhostFrom = false;               // this side ghosts to its peer
   // The records by ghost index, from activateGhosting. A packet reads what it needs of every
   // ghost from these arrays, a few KB each, rather than from whole records.
   GhostInfo* mGhostRefs = nullptr;       // the links and update masks
   NetObject** mGhostObjects = nullptr;   // the object; null for a free or detached record
   // The packets since a ghost was last written, counted only while it had bits to send:
   // what it had counted when it last entered the non-zero range, and the packet count then.
   // So no packet has to count every ghost up.
   U32* mGhostSkipBase = nullptr;
   U32* mGhostEnteredAt = nullptr;
   U32* mGhostScopedAt = nullptr;         // the packet count when the ghost was last scoped
   // The record each call of the scope sweep found, by the call's number in its sweep: what the
   // same call of the next sweep tries first. Any index: a wrong one is a record of another
   // object (or none) and only sends the call to the lookup chains.
   U16* mGhostScopeOrder = nullptr;
   U32 mGhostScopeCalls = 0;              // calls of objectInScope since the sweep began
   U32 mGhostPacketCount = 0;             // packets that carried ghosts
   F32* mGhostPriorities = nullptr;       // computed each packet
   U32 mGhostSwaps = 0;                   // moves between the ranges, counted
   S32 mGhostUntaken = 0;                 // while a packet is written: positions not taken yet
   U16* mGhostFlags = nullptr;            // GhostInfo::Flags
   // The three ranges: the ghost indices in order of position, and each index's position.
   U16* mGhostOrder = nullptr;
   U16* mGhostPositions = nullptr;
   // Chains of the records by object id & 4095: index + 1, 0 ending a chain.
   U16* mGhostLookupHeads = nullptr;
   U16* mGhostLookupNext = nullptr;
   /// The keys of a packet's non-zero range (priority above ghost index): what it picks its
   /// ghosts from, and the heap of the rest when it takes more.
   U64* mGhostHeap = nullptr;
   S32 mGhostZeroUpdateIndex = 0;
   S32 mGhostFreeIndex = 0;
   bool mGhosting = false;
   bool mScoping = false;
   U32 mGhostingSequence = 0;
   bool mPackingGhostAlways = false; // packGhostAlwaysObject runs: ghost-always indices are not sent
   SimObjectPtr<NetObject> mScopeObject;

   // Ghosting, client side.
   NetObject** mLocalGhosts = nullptr;    // MaxGhostCount slots
   S32 mGhostsActive = 0;
   struct GhostSave
   {
      NetObject* object; // null marks the end of the ghost-always objects
      U32 index;
   };
   Vector<GhostSave> mGhostAlwaysSaveList;
   Vector<GhostSave> mPendingGhosts;  // ordinary ghosts waiting for the files they miss
   bool mFilesWereDownloaded = false; // the ghost being registered may still get missing files
   char mSavedFileError[ErrorBufferSize] = {}; // the load error that sent the client downloading

   // Names the remote peer had interned (not in the string table before), against the limit.
   U64 mPeerStrings = 0;
   U64 mPeerStringBytes = 0;

   // File download.
   Vector<char*> mMissingFileList;      // client: names to fetch (Memory::malloc'd)
   U8* mCurrentFileBuffer = nullptr;    // client: the file being received
   U32 mCurrentFileBufferSize = 0;      // both: bytes of the file being transferred
   U32 mCurrentFileBufferOffset = 0;    // both: bytes received or sent so far
   U32 mNumDownloadedFiles = 0;         // client: files saved in the current download pass
   Stream* mCurrentDownloadingFile = nullptr; // server: the file being sent

   // Demos.
   FileStream* mDemoWriteStream = nullptr;
   Stream* mDemoReadStream = nullptr;
   U32 mDemoNextBlockType = 0;
   U32 mDemoNextBlockSize = 0;

   // Tagged strings.
   ConnectionStringTable* mStringTable = nullptr;

   // Globals.
   static NetConnection* smConnectionList;
   static NetConnection* smHashTable[AddressTableSize];
   static SimObjectPtr<NetConnection> smLocalClientConnection;
   static char smErrorBuffer[ErrorBufferSize];
   static U32 smServerUpdateDelay;
};

/// The network statistics bound as $Stats::netBitsSent and $Stats::netGhostUpdates (the
/// protocol keeps $Stats::netBitsReceived).
namespace NetStats
{
extern S32 bitsSent;     // byte size the last sent packet's stream was made with
extern S32 ghostUpdates; // ghost updates read
} // namespace NetStats
