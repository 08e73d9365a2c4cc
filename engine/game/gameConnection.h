// GameConnection: the game's connection class. Every client's connection to its server and
// every server's connection to one client is one (the connection-to-server type flag tells the
// sides apart). On top of NetConnection it adds:
// - the game's connect data: game string, protocol version, join password and up to 16
//   connect arguments, checked by the server, which may also refuse through script;
// - the script callbacks of the connection's life (onConnect, onDrop and the rest);
// - the player's control object and camera object, first person and the field of view;
// - the game's own part of every data packet, written before the events and ghosts: the
//   client's moves and its control-object checksum one way; the move acknowledgement, the
//   selection, damage flash and white-out and the control object's state the other way;
// - the move queue (gameConnectionMoves.cpp): moves built each client tick, sent until the
//   server acknowledges them, and consumed by the server under a move credit;
// - the fade to black, the lag icon and the object targeting of the effects kit.
// The datablock transfer and cache, and the game's demo recording, fill the two sections at
// the end of the class (gameConnectionDataBlocks.cpp, gameConnectionDemos.cpp).
#pragma once

#include "core/bitStream.h"
#include "core/vector.h"
#include "game/moveManager.h"
#include "game/shapeBase.h"
#include "math/mMatrix.h"
#include "sim/netConnection.h"
#include <functional>
#include <memory>

class AudioProfile;
class SimDataBlock;

/// The game connection's packet record: the base record plus the field of view it carried.
struct GamePacketNotify : public PacketNotify
{
   /// Records come from a free list of their own, so a steady stream of packets allocates nothing.
   static void* operator new(size_t size);
   static void operator delete(void* record, size_t size);

   S32 cameraFov = 0; // server: the FOV sent, -1 when none
};

/// The ids of the objects that hold, in a datablock field, a mounted image or a sound, a
/// datablock for which `matches` is true; a walk of every object but those `skips` leaves out.
Vector<SimObjectId> findDataBlockUsers(const std::function<bool(SimObject*)>& skips,
                                       const std::function<bool(SimDataBlock*)>& matches);

class GameConnection : public NetConnection
{
   typedef NetConnection Parent;

public:
   enum
   {
      CurrentProtocolVersion = 12,
      MinRequiredProtocolVersion = 12,
      MaxConnectArgs = 16,
      DisconnectReasonSize = 256, // 255 characters and the terminator
      PacketStringBufferSize = 256,
      MaxMoveCount = 30,          // moves in one packet, and the server's move credit
      MaxMoveQueueSize = 45,      // a client builds no move while more than this many wait
      MoveCountBits = 5,
      MaxMoveSendCount = 4,       // a move sent this often is skipped unless it is the newest
      FovBits = 8,
      MinFov = 1,
      MaxFov = 179,
      DamageLevelBits = 7,
      ChecksumRequestInterval = 5000, // ms between full control-state requests while recording
   };

   /// The text every connect request carries and every server requires.
   static const char* const GameString;

   GameConnection();
   ~GameConnection() override;
   DECLARE_CONOBJECT(GameConnection);
   static void registerFields();

   void onRemove() override;
   void onDeleteNotify(SimObject* object) override;

   // ---- The connection's life ----
   bool canRemoteCreate() override { return true; }
   void onTimedOut() override;
   void onConnectTimedOut() override;
   void onDisconnect(const char* reason) override;
   void onConnectionRejected(const char* reason) override;
   void onConnectionEstablished(bool isInitiator) override;
   void handleStartupError(const char* errorString) override;
   void writeConnectRequest(BitStream* stream) override;
   bool readConnectRequest(BitStream* stream, const char** errorString) override;
   void writeConnectAccept(BitStream* stream) override;
   bool readConnectAccept(BitStream* stream, const char** errorString) override;
   void connectionError(const char* errorString) override;

   // ---- Packets ----
   PacketNotify* allocNotify() override;
   /// The game part first, then the base part.
   void readPacket(BitStream* stream) override;
   void writePacket(BitStream* stream, PacketNotify* note) override;
   void packetReceived(PacketNotify* note) override;
   void packetDropped(PacketNotify* note) override;

   // ---- Connect data ----
   /// Keeps copies of at most the first MaxConnectArgs texts.
   void setConnectArgs(U32 argc, const char** argv);
   U32 getConnectArgCount() const { return mConnectArgc; }
   const char* getConnectArg(U32 index) const { return mConnectArgv[index]; }
   void setJoinPassword(const char* password);
   /// Cut to 255 characters.
   void setDisconnectReason(const char* reason);
   const char* getDisconnectReason() const { return mDisconnectReason; }

   // ---- Control and camera ----
   void setControlObject(ShapeBase* object);
   ShapeBase* getControlObject() const { return mControlObject; }
   void setCameraObject(ShapeBase* object);
   ShapeBase* getCameraObject() const { return mCameraObject; }
   /// The camera object when there is no control object, or when one is set and first person
   /// is off; else the control object.
   ShapeBase* getViewObject() const;
   bool getControlCameraTransform(F32 dt, MatrixF* transform);
   bool getControlCameraFov(F32* fov);
   bool setControlCameraFov(F32 fov);
   bool isValidControlCameraFov(F32 fov);
   bool getControlCameraVelocity(Point3F* velocity);
   void setFirstPerson(bool firstPerson);
   bool isFirstPerson() const { return mCameraPos == 0.0f; }
   /// The view asked for last: first person (true) or third.
   bool wantsFirstPerson() const { return mFirstPerson; }
   F32 getCameraPosition() const { return mCameraPos; }
   /// Resizes the chase-camera ring; true when a ring of count > 0 was made.
   static bool setChaseCamCount(S32 count);

   // ---- Fade, lag and the view's levels ----
   void setBlackOut(bool toBlack, S32 durationMs);
   F32 getBlackOut();
   /// The client frame's check of the last acknowledgement against $Pref::Net::LagThreshold.
   void detectLag();
   F32 getDamageFlash() const { return mDamageFlash; }
   F32 getWhiteOut() const { return mWhiteOut; }
   bool isAIControlled() const { return mAIControlled; }
   void setAIControlled(bool controlled) { mAIControlled = controlled; }

   // ---- Object targeting ----
   void setSelectedObj(SceneObject* object, bool propagate);
   SceneObject* getSelectedObj() const { return mSelectedObj; }
   void setRolloverObj(SceneObject* object);
   SceneObject* getRolloverObj() const { return mRolloverObj; }
   void setPreSelectedObjFromRollover();
   void clearPreSelectedObj();
   void setSelectedObjFromPreSelected();

   // ---- The effects kit's zone-in ----
   /// Set once and never cleared: on a client when it announced itself to its server, on the
   /// server when the announcement arrived (or script named the connection).
   bool isZonedIn() const { return mZonedIn; }
   void setZonedIn() { mZonedIn = true; }

   // ---- Moves (gameConnectionMoves.cpp) ----
   /// Builds the next move from the script variables; false while the queue is full.
   bool getNextMove(Move& move);
   void pushMove(const Move& move);
   /// The client tick's move: built, queued and recorded.
   void collectMove();
   virtual void getMoveList(Move** moves, U32* count);
   virtual void clearMoves(U32 count);
   virtual bool areMovesPending();
   bool isBacklogged();
   void incMoveCredit(U32 ticks);
   void writeMovePacket(BitStream* stream);
   void readMovePacket(BitStream* stream);
   /// Server: the acknowledgement of the packet part, the first move not yet processed.
   void writeMoveAck(BitStream* stream);
   /// Client: takes the acknowledgement and drops the acknowledged moves.
   void readMoveAck(BitStream* stream);
   U32 getLastMoveAck() const { return mLastMoveAck; }
   U32 getLastClientMove() const { return mLastClientMove; }
   U32 getFirstMoveIndex() const { return mFirstMoveIndex; }
   U32 getMoveCredit() const { return mMoveCredit; }
   const Vector<Move>& getMoves() const { return mMoveList; }

   /// The client's connection to its server, when it is a game connection.
   static GameConnection* getServerConnection();

protected:
   // The game part of a packet, by direction.
   void writeClientPacketPart(BitStream* stream);
   void readClientPacketPart(BitStream* stream);
   void writeServerPacketPart(BitStream* stream, GamePacketNotify* note);
   void readServerPacketPart(BitStream* stream);
   /// The control object's checksum the client sends: 0 without one.
   U32 computeControlChecksum();
   /// The ghost index of an object whose ghost the client already holds, else -1. Ghost-always
   /// objects have their indices from the start of a ghosting cycle but reach the client as
   /// events it may still be loading, so none counts until the client has said it holds them
   /// all (normal ghosting is on); a normal ghost counts once its create was acknowledged.
   S32 getClientGhostIndex(NetObject* object);
   /// A ghost index read from a packet, resolved to a ghost of the class; null (with the last
   /// error set) when it names none.
   template <class T> T* readGhost(BitStream* stream);
   /// The innermost controlled object: the view object, then down its control chain.
   ShapeBase* getInnermostControlled() const;
   /// Puts object in the slot (the control or camera slot; other is the other one): the old
   /// object is released, the new one taken from whoever controlled it. False when unchanged.
   bool replaceControlled(SimObjectPtr<ShapeBase>& slot, ShapeBase* other, ShapeBase* object);

   SimObjectPtr<ShapeBase> mControlObject;
   SimObjectPtr<ShapeBase> mCameraObject;
   U32 mDataBlockSequence = 0;
   char mDisconnectReason[DisconnectReasonSize];
   S32 mMissionCRC = -1;
   U32 mLastControlRequestTime = 0; // virtual ms
   S32 mDataBlockModifiedKey = 0;
   S32 mMaxDataBlockModifiedKey = 0;
   bool mFirstPerson = false;
   bool mUpdateFirstPerson = false;
   bool mUpdateCameraFov = false;
   F32 mCameraFov = 90.0f; // degrees
   F32 mCameraPos = 0.0f;  // 0 first person .. 1 third person
   F32 mCameraSpeed = 10.0f; // per second
   U32 mConnectArgc = 0;
   char* mConnectArgv[MaxConnectArgs] = {};
   // The versions this side offers: the request's current and minimum, and the accept's.
   U32 mOfferedVersion = CurrentProtocolVersion;
   U32 mOfferedMinVersion = MinRequiredProtocolVersion;
   char* mJoinPassword = nullptr;

   // Moves.
   U32 mLastMoveAck = 0;
   U32 mLastClientMove = 0;
   U32 mFirstMoveIndex = 0;
   U32 mMoveCredit = MaxMoveCount;
   U32 mLastClientChecksum = 0;

   Vector<SimDataBlock*> mDataBlockLoadList; // a null entry marks the end
   Vector<Move> mMoveList;
   bool mAIControlled = false;
   U32 mLastPacketAckTime = 0; // sim ms
   bool mLagIconShown = false;
   F32 mDamageFlash = 0.0f;
   F32 mWhiteOut = 0.0f;
   F32 mBlackOut = 0.0f;
   S32 mBlackOutTimeMs = 0;
   U32 mBlackOutStartTimeMs = 0;
   bool mFadeToBlack = false;

   SimObjectPtr<SceneObject> mRolloverObj;
   SimObjectPtr<SceneObject> mPreSelectedObj;
   SimObjectPtr<SceneObject> mSelectedObj;
   bool mChangedSelectedObj = false;
   U32 mPreSelectTimestamp = 0; // real ms
   bool mZonedIn = false;

   InfiniteBitStream* mDataBlockCacheStream = nullptr;
   char* mPacketStringBuffer = nullptr; // the stream's string buffer while a packet is read or written
   S32 mDataBlockCacheCRC = -1;

   static SimObjectPtr<GameConnection> smServerConnection;

   // ---- Datablock transfer and cache (gameConnectionDataBlocks.cpp) ----
public:
   /// The connection messages of the datablock transfer, after the net connection's own.
   enum DataBlockMessage
   {
      DataBlocksDone = NumConnectionMessages, // server: every datablock of the transfer was sent
      DataBlocksDownloadDone,                 // client: every datablock is loaded
   };
   enum
   {
      DataBlockWindow = 16,           // datablock events in flight at once
      DataBlockCacheVersion = 0x48158E,
      DataBlockCacheHeaderSize = 16,  // bytes before a client cache file's data
      DataBlockCacheMinCrcFileSize = 128, // smallest client cache file whose CRC is read
      DataBlockCacheBatch = 16,       // entries one loadDatablockCache_Continue call loads
   };

   void handleConnectionMessage(U32 message, U32 sequence, U32 ghostCount) override;
   void resumeAfterDownloads() override;

   /// Server: starts sending every datablock newer than what this connection was sent.
   void transmitDataBlocks(S32 sequence);
   /// Server: the datablock event of that index and transfer was delivered.
   void dataBlockEventDelivered(U32 index, U32 sequence);
   /// Client: queues a received datablock for preload.
   void addDataBlockToLoadList(SimDataBlock* dataBlock);
   /// Client: preloads the queued datablocks in order until one fails or the end is reached.
   void loadNextDataBlock(bool newFiles);
   U32 getDataBlockSequence() const { return mDataBlockSequence; }
   S32 getDataBlockModifiedKey() const { return mDataBlockModifiedKey; }
   S32 getMaxDataBlockModifiedKey() const { return mMaxDataBlockModifiedKey; }
   void raiseMaxDataBlockModifiedKey(S32 key);
   U32 getDataBlockLoadListSize() const { return mDataBlockLoadList.size(); }
   /// The stream's prefix-string buffer while a packet is read or written, else null.
   char* getPacketStringBuffer() const { return mPacketStringBuffer; }

   /// Client: whether received datablock entries are appended to the cache stream now.
   bool isRecordingDataBlockCache() const;
   InfiniteBitStream* getDataBlockCacheStream() const { return mDataBlockCacheStream; }
   /// Client: drops a datablock that is being deleted from the load list.
   void forgetDataBlock(SimDataBlock* dataBlock);
   /// Writes the server file (server mode) or the client file from the recorded stream.
   void saveDatablockCache(bool serverMode);
   /// The script's server entry: writes the server file once, while the server cache is
   /// enabled, and takes its CRC.
   void saveServerDatablockCache();
   bool loadDatablockCache_Begin();
   bool loadDatablockCache_Continue();
   S32 getDataBlockCacheCRC() const { return mDataBlockCacheCRC; }
   void setDataBlockCacheCRC(S32 crc) { mDataBlockCacheCRC = crc; }
   /// The CRC word of a client cache file; -1, with a console error, when it is no valid one.
   static S32 extractDatablockCacheCRC(const char* fileName);
   /// The server's cache: saved flag and the server file's CRC (-1 when none).
   static bool isDatablockCacheSaved() { return smDataBlockCacheSaved; }
   static S32 getServerDatablockCacheCRC() { return smDataBlockCacheCRC; }
   static void resetDatablockCache();

   // ---- Game events (gameConnectionEvents.cpp) ----
   /// Plays the profile on the client without a position.
   void play2D(AudioProfile* profile);
   /// Plays the profile on the client at the transform, unless the control object is out of
   /// the sound's range; without a transform as play2D.
   void play3D(AudioProfile* profile, const MatrixF* transform);
   /// Server: sends the mission CRC (the text as an integer) to the client.
   void setMissionCRC(const char* crcText);
   S32 getMissionCRC() const { return mMissionCRC; }
   void storeMissionCRC(S32 crc) { mMissionCRC = crc; }

private:
   /// Client: deletes the objects outside this connection that hold one of the datablocks it
   /// received (emitters, debris and the other client-side effects), before the datablocks go
   /// with the connection and would leave them pointing at freed memory.
   void deleteUsersOfReceivedDataBlocks();
   /// Server: posts the datablock event of that group position.
   void postDataBlockEvent(U32 index, U32 total);
   /// Server connection to the local client: every datablock is prepared in place.
   void transmitDataBlocksLocally();
   /// A datablock's preload failed: the connection fails with its error, unless files it
   /// missed can be fetched (after files arrived, and not on a local connection).
   void failDataBlockLoad(const char* error, bool newFiles);
   /// Zeroes the recorded entries and starts recording from the beginning again.
   void clearDataBlockCacheStream();
   void freeLoadedDataBlockCache();
   /// Binds the four script globals of the cache (with the class's other globals).
   static void registerDataBlockCacheVariables();

   bool mDataBlockCacheSuspended = false; // loading the cache: its entries are not recorded again
   Vector<U8> mLoadedCacheData;            // the client cache being loaded, with its stream
   std::unique_ptr<BitStream> mLoadedCacheStream;
   static bool smDataBlockCacheSaved;
   static S32 smDataBlockCacheCRC;

   // ---- Demos (gameConnectionDemos.cpp) ----
public:
   void writeDemoStartBlock(ResizeBitStream* stream) override;
   bool readDemoStartBlock(BitStream* stream) override;
   void handleRecordedBlock(U32 type, U32 size, void* data) override;
   void demoPlaybackComplete() override;
   /// A demo is being played back on this connection: no moves are built.
   bool isDemoPlayingBack() const;
   /// A demo is being recorded on this connection.
   bool isDemoRecording() const;
   /// Records the move as a demo block while recording.
   void recordMoveBlock(const Move& move);
   /// The client tick of a playback: the recorded blocks up to and including the next move;
   /// the connection is deleted when the recording ends.
   void playDemoTick();
   /// Plays the recording (its name expanded) on this connection, which has no server; false,
   /// with the connection deleted, when the file cannot be opened.
   bool playDemo(const char* fileName);
   /// Records this connection into the file (its name expanded).
   bool startRecording(const char* fileName);

   enum
   {
      DemoBlockMove = DemoBlockSendCheck + 1, // a move the client built, 64 bytes
   };

private:
   /// Start-block readers: the datablocks (registered and loaded), and a control or camera
   /// object with its control data.
   bool readDemoDataBlocks(BitStream* stream);
   bool readDemoControlObject(BitStream* stream, S32 index, bool control);

   bool mDemoMovePlayed = false; // the playback tick reached its move
};

