// The game connection: connect data, the connection's life, control and camera objects, the
// field of view, the fade, the lag icon, object targeting and the game part of each packet.
#include "game/gameConnection.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simDatablock.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "game/gameCameraFov.h"
#include "game/processList.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"
#include "platform/platformNet.h"
#include "sim/netInterface.h"

IMPLEMENT_CONOBJECT(GameConnection);

// Both ends must hold the same string: writeConnectRequest sends it first and readConnectRequest
// answers any difference with CHR_GAME before it looks at versions or passwords.
const char* const GameConnection::GameString = "Velmar Game Engine Demo";
// Set in onConnectionEstablished on the initiating side only, so it stays null on a connection
// that was accepted from a client.
SimObjectPtr<GameConnection> GameConnection::smServerConnection;

namespace
{
/// $Pref::Net::LagThreshold: ms without an acknowledgement before the lag icon shows.
S32 sLagThreshold = 0;
/// $pref::ZPH::targetSelectionTimeoutMS: how long a pre-selection stays selectable.
S32 sTargetSelectionTimeoutMs = 500;

/// The chase camera: a ring of the last transforms, shown count - 1 frames late.
struct ChaseCamRing
{
   // Zero turns the ring off: transforms is then null and getControlCameraTransform asks the
   // object directly.
   U32 count = 0;
   MatrixF* transforms = nullptr;
   // Once the ring has filled, readIndex stays one slot ahead of writeIndex, which is the oldest
   // transform held.
   U32 writeIndex = 0;
   U32 readIndex = 0;
} sChaseCam;

/// The reason a script's onConnectRequest refused a client, kept for the reject packet.
char sConnectRejectReason[GameConnection::DisconnectReasonSize];

// Whole degrees are what the packets carry, so this conversion is also used to decide whether a
// change is worth sending. The fraction is cut off, not rounded: 90.9 becomes 90.
S32 clampFov(F32 fov)
{
   // Float-to-integer of out-of-range values must not trap: clamp first.
   const F32 clamped = mClampF(fov, F32(GameConnection::MinFov), F32(GameConnection::MaxFov));
   return S32(clamped);
}

/// A free list of game packet records, linked through their first bytes.
struct FreeGameNotify
{
   // Overlays the start of a freed record, so the list needs no memory of its own. It means
   // something only while the record is on the list.
   FreeGameNotify* next;
};
// Last in, first out. Records put here are kept for the next packet and are not returned to the
// heap.
FreeGameNotify* sFreeGameNotifies = nullptr;
} // namespace

void* GamePacketNotify::operator new(size_t size)
{
   // A derived class inherits this operator with a larger size, and a recycled record would be too
   // small for it, so any other size goes to the global heap.
   if (size == sizeof(GamePacketNotify) && sFreeGameNotifies)
   {
      FreeGameNotify* record = sFreeGameNotifies;
      sFreeGameNotifies = record->next;
      return record;
   }
   return ::operator new(size);
}

void GamePacketNotify::operator delete(void* record, size_t size)
{
   // Must mirror the size test in operator new. A block of another size on the list would later be
   // handed out as a GamePacketNotify.
   if (size != sizeof(GamePacketNotify))
   {
      ::operator delete(record);
      return;
   }
   FreeGameNotify* freed = static_cast<FreeGameNotify*>(record);
   freed->next = sFreeGameNotifies;
   sFreeGameNotifies = freed;
}

GameConnection::GameConnection()
{
   // An empty reason is what onRemove sends and passes to onDrop when nothing has called
   // setDisconnectReason.
   mDisconnectReason[0] = 0;
   mDataBlockCacheStream = new InfiniteBitStream;
}

GameConnection::~GameConnection()
{
   // The arguments and the password are this object's own copies, made with Platform::strdup in
   // the two setters below.
   for (U32 i = 0; i < mConnectArgc; i++)
      Memory::free(mConnectArgv[i]);
   if (mJoinPassword)
      Memory::free(mJoinPassword);
   delete mDataBlockCacheStream;
}

void GameConnection::registerFields()
{
   Parent::registerFields();
   Con::addVariable("Pref::Net::LagThreshold", TypeS32, &sLagThreshold);
   Con::addVariable("pref::ZPH::targetSelectionTimeoutMS", TypeS32, &sTargetSelectionTimeoutMs);
   registerDataBlockCacheVariables();
}

GameConnection* GameConnection::getServerConnection()
{
   return smServerConnection;
}

// ---- Connect data ----

void GameConnection::setConnectArgs(U32 argc, const char** argv)
{
   // The old copies are freed before the new ones are made, so argv must not point into this
   // connection's own arguments.
   for (U32 i = 0; i < mConnectArgc; i++)
   {
      Memory::free(mConnectArgv[i]);
      mConnectArgv[i] = nullptr;
   }
   // Arguments beyond MaxConnectArgs are dropped without an error. The cap also keeps
   // writeConnectRequest from sending a count that readConnectRequest would refuse.
   mConnectArgc = argc > U32(MaxConnectArgs) ? U32(MaxConnectArgs) : argc;
   for (U32 i = 0; i < mConnectArgc; i++)
      mConnectArgv[i] = Platform::strdup(argv[i]);
}

void GameConnection::setJoinPassword(const char* password)
{
   if (mJoinPassword)
      Memory::free(mJoinPassword);
   mJoinPassword = Platform::strdup(password);
}

void GameConnection::setDisconnectReason(const char* reason)
{
   Platform::strncpy(mDisconnectReason, reason, DisconnectReasonSize - 1);
   // strncpy writes no terminator when the reason fills the buffer, so the last byte is always set
   // here and a long reason is cut.
   mDisconnectReason[DisconnectReasonSize - 1] = 0;
}

void GameConnection::writeConnectRequest(BitStream* stream)
{
   // The order of the fields is a contract with readConnectRequest: game string, version, minimum
   // version, password, argument count, arguments. An unset password travels as an empty string,
   // so the field is always present.
   Parent::writeConnectRequest(stream);
   stream->writeString(GameString);
   stream->write(mOfferedVersion);
   stream->write(mOfferedMinVersion);
   stream->writeString(mJoinPassword ? mJoinPassword : "");
   stream->write(mConnectArgc);
   for (U32 i = 0; i < mConnectArgc; i++)
      stream->writeString(mConnectArgv[i]);
}

bool GameConnection::readConnectRequest(BitStream* stream, const char** errorString)
{
   // Each test that fails sets errorString and stops, so nothing after it is read or changed. The
   // string must outlive this call, which is why it points at a literal or at the static reject
   // buffer and not at a local one.
   if (!Parent::readConnectRequest(stream, errorString))
      return false;

   char text[BitStream::StringBufferSize];
   stream->readString(text);
   if (!stream->isValid() || Platform::strcmp(text, GameString) != 0)
   {
      *errorString = "CHR_GAME";
      return false;
   }

   U32 peerVersion = 0;
   U32 peerMinVersion = 0;
   stream->read(&peerVersion);
   stream->read(&peerMinVersion);
   char password[BitStream::StringBufferSize];
   stream->readString(password);
   if (!stream->isValid())
   {
      *errorString = "CHR_INVALID";
      return false;
   }
   // The two version ranges have to overlap. If this side accepted 10 to 12, a peer offering at
   // most 9 would fail here, and a peer needing at least 13 would fail the next test.
   if (peerVersion < U32(MinRequiredProtocolVersion))
   {
      *errorString = "CHR_PROTOCOL_LESS";
      return false;
   }
   if (peerMinVersion > U32(CurrentProtocolVersion))
   {
      *errorString = "CHR_PROTOCOL_GREATER";
      return false;
   }
   setProtocolVersion(CurrentProtocolVersion);

   const char* serverPassword = Con::getVariable("Pref::Server::Password");
   // An empty server password turns the check off, and whatever the client sent is then accepted.
   if (serverPassword[0] && Platform::strcmp(password, serverPassword) != 0)
   {
      *errorString = "CHR_PASSWORD";
      return false;
   }

   U32 argc = 0;
   stream->read(&argc);
   // The count comes from the peer and sizes the loop below, so it is checked against the fixed
   // arrays before any argument is read.
   if (!stream->isValid() || argc > U32(MaxConnectArgs))
   {
      *errorString = "CR_INVALID_ARGS";
      return false;
   }
   char args[MaxConnectArgs][BitStream::StringBufferSize];
   // The first three slots are kept for the callback's name, the connection's id and the address.
   // The arguments start at index 3, so the same array serves setConnectArgs, as argv + 3, and the
   // script call.
   const char* argv[MaxConnectArgs + 3];
   for (U32 i = 0; i < argc; i++)
   {
      stream->readString(args[i]);
      argv[i + 3] = args[i];
   }
   if (!stream->isValid())
   {
      *errorString = "CR_INVALID_ARGS";
      return false;
   }
   setConnectArgs(argc, argv + 3);

   char address[256];
   Net::addressToString(getNetAddress(), address);
   argv[0] = "onConnectRequest";
   argv[1] = nullptr; // the connection's id
   argv[2] = address;
   const char* result = Con::execute(this, S32(argc + 3), argv);
   // An empty result accepts the client. Any other text is the refusal, copied to the static
   // buffer and cut to fit it.
   if (result[0])
   {
      Platform::strncpy(sConnectRejectReason, result, sizeof(sConnectRejectReason) - 1);
      sConnectRejectReason[sizeof(sConnectRejectReason) - 1] = 0;
      *errorString = sConnectRejectReason;
      return false;
   }
   return true;
}

void GameConnection::writeConnectAccept(BitStream* stream)
{
   Parent::writeConnectAccept(stream);
   stream->write(mOfferedVersion);
}

bool GameConnection::readConnectAccept(BitStream* stream, const char** errorString)
{
   if (!Parent::readConnectAccept(stream, errorString))
      return false;
   U32 version = 0;
   stream->read(&version);
   // The version chosen by the server must lie within this side's own range. It is stored only
   // after that test, so a refused accept leaves the protocol version as it was.
   if (!stream->isValid() || version < U32(MinRequiredProtocolVersion) || version > U32(CurrentProtocolVersion))
   {
      *errorString = "CHR_PROTOCOL";
      return false;
   }
   setProtocolVersion(version);
   return true;
}

// ---- The connection's life ----

void GameConnection::onConnectionEstablished(bool isInitiator)
{
   // Both ends send events and translate strings, but the ghost direction differs: the initiator
   // calls setGhostTo and becomes the connection to the server, while the accepting side calls
   // setGhostFrom.
   setSendingEvents(true);
   setTranslatesStrings(true);
   if (isInitiator)
   {
      setGhostTo(true);
      setIsConnectionToServer();
      smServerConnection = this;
      Con::printf("Connection established %d", getId());
      Con::executef(this, 1, "onConnectionAccepted");
      return;
   }
   setGhostFrom(true);
   // The client joins the group before onConnect runs, so the script callback already finds it
   // among the clients.
   Sim::getClientGroup()->addObject(this);
   const char* argv[MaxConnectArgs + 2];
   argv[0] = "onConnect";
   argv[1] = nullptr;
   for (U32 i = 0; i < mConnectArgc; i++)
      argv[i + 2] = mConnectArgv[i];
   Con::execute(this, S32(mConnectArgc + 2), argv);
}

void GameConnection::onConnectTimedOut()
{
   Con::executef(this, 1, "onConnectRequestTimedOut");
}

void GameConnection::onConnectionRejected(const char* reason)
{
   Con::executef(this, 2, "onConnectRequestRejected", reason);
}

void GameConnection::handleStartupError(const char* errorString)
{
   onConnectionRejected(errorString);
}

void GameConnection::onTimedOut()
{
   if (isConnectionToServer())
   {
      Con::printf("Connection to server timed out");
      Con::executef(this, 1, "onConnectionTimedOut");
   }
   else
   {
      Con::printf("Client %d timed out.", getId());
      // Only the server side keeps a reason. onRemove later sends it in the disconnect packet and
      // hands it to the script's onDrop.
      setDisconnectReason("TimedOut");
   }
}

void GameConnection::onDisconnect(const char* reason)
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

void GameConnection::connectionError(const char* errorString)
{
   if (isConnectionToServer())
   {
      Con::printf("Connection error: %s.", errorString);
      Con::executef(this, 2, "onConnectionError", errorString);
   }
   else
   {
      Con::printf("Client %d packet error: %s.", getId(), errorString);
      setDisconnectReason("Packet Error.");
   }
   // The script callback above may already have deleted the connection, so it is deleted only
   // while still registered.
   if (isRegistered())
      deleteObject();
}

Vector<SimObjectId> findDataBlockUsers(const std::function<bool(SimObject*)>& skips,
                                       const std::function<bool(SimDataBlock*)>& matches)
{
   struct Search
   {
      const std::function<bool(SimObject*)>& skips;
      const std::function<bool(SimDataBlock*)>& matches;
      bool uses;
      Vector<SimObjectId> users;
   };
   // The lambdas capture nothing, so the filters, the flag and the result reach them through the
   // context pointer. The search lives on this stack frame and is not needed after the walk.
   Search search = {skips, matches, false, {}};
   Sim::getIdDictionary()->findFirst(
      [](SimObject* object, void* context) {
         Search& search = *static_cast<Search*>(context);
         if (search.skips(object))
            return false;
         // Reset for each object, then set by the inner visitor as soon as one of its datablocks
         // matches. An object with several matching datablocks is therefore listed once.
         search.uses = false;
         object->visitDataBlocks(
            [](SimDataBlock* dataBlock, void* inner) {
               Search& s = *static_cast<Search*>(inner);
               s.uses = s.uses || (dataBlock && s.matches(dataBlock));
            },
            &search);
         if (search.uses)
            search.users.push_back(object->getId());
         // False means no match, so findFirst keeps going and visits the whole dictionary instead
         // of stopping at the first user.
         return false;
      },
      &search);
   return search.users;
}

void GameConnection::deleteUsersOfReceivedDataBlocks()
{
   // Looks for objects outside this connection's group that use a datablock inside it. Datablocks
   // themselves are skipped, even when they refer to one of the received ones.
   const Vector<SimObjectId> users = findDataBlockUsers(
      [this](SimObject* object) { return object->getGroup() == this || dynamic_cast<SimDataBlock*>(object); },
      [this](SimDataBlock* dataBlock) { return dataBlock->getGroup() == this; });
   // Deleted by id after the walk: deleting one may delete others (an emitter's node).
   for (SimObjectId id : users)
      if (SimObject* user = Sim::findObject(id))
         user->deleteObject();
}

void GameConnection::onRemove()
{
   // The packet goes out and onDrop runs before Parent::onRemove, while the connection is still
   // intact and the script can still use it.
   if (isNetworkConnection())
      GNet->sendDisconnectPacket(this, mDisconnectReason);
   if (!isConnectionToServer())
      Con::executef(this, 2, "onDrop", mDisconnectReason);
   // The controlled object outlives the connection, so its link back is cut here.
   if (ShapeBase* control = mControlObject)
      control->setControllingClient(nullptr);
   Parent::onRemove();
   // After the ghosts are gone: what is left holding the received datablocks is client-side.
   if (isConnectionToServer())
      deleteUsersOfReceivedDataBlocks();
}

void GameConnection::onDeleteNotify(SimObject* object)
{
   // Reached because setSelectedObj asked for a delete notification. Passing false for propagate
   // means that the loss of the object does not by itself mark the selection for sending.
   if (object == mSelectedObj.getObject())
      setSelectedObj(nullptr, false);
   Parent::onDeleteNotify(object);
}

// ---- Control and camera ----

bool GameConnection::replaceControlled(SimObjectPtr<ShapeBase>& slot, ShapeBase* other, ShapeBase* object)
{
   // False tells the callers that the slot already held this object, so they leave the scope
   // object and the field of view alone.
   ShapeBase* const old = slot;
   if (old == object)
      return false;
   // The old object stays controlled while it fills the other slot too.
   if (old && old != other)
      old->setControllingClient(nullptr);
   if (object)
   {
      // An object has one controller at a time. It is first taken from an object that controls it,
      // then from another client, and only then given to this connection.
      if (ShapeBase* controller = object->getControllingObject())
         controller->setControlObject(nullptr);
      GameConnection* client = object->getControllingClient();
      if (client && client != this)
      {
         // The other client holds the object in its control slot or its camera slot. Going through
         // its setter also updates that client's scope object.
         if (client->getControlObject() == object)
            client->setControlObject(nullptr);
         else
            client->setCameraObject(nullptr);
      }
      object->setControllingClient(this);
   }
   slot = object;
   return true;
}

void GameConnection::setControlObject(ShapeBase* object)
{
   // A camera object decides the scope while there is one, so a new control object becomes the
   // scope only when the camera slot is empty.
   if (replaceControlled(mControlObject, mCameraObject, object) && mCameraObject.isNull())
      setScopeObject(object);
}

void GameConnection::setCameraObject(ShapeBase* object)
{
   if (!replaceControlled(mCameraObject, mControlObject, object))
      return;
   if (!object)
   {
      // Without a camera the scope falls back to the control object, which may be null.
      setScopeObject(mControlObject);
      return;
   }
   setScopeObject(object);
   if (isConnectionToServer())
      GameSetCameraFov(object->getDefaultCameraFov());
}

ShapeBase* GameConnection::getViewObject() const
{
   // The camera is the view when nothing is controlled, or in third person when a camera is set.
   // In first person the control object wins even if a camera exists. The result is null only when
   // both slots are empty.
   if (mControlObject.isNull() || (!mCameraObject.isNull() && !mFirstPerson))
      return mCameraObject;
   return mControlObject;
}

ShapeBase* GameConnection::getInnermostControlled() const
{
   // Follows the control links from the view object to the last one. The three field-of-view
   // methods below all start here, so they test, set and read the same object.
   ShapeBase* object = getViewObject();
   if (!object)
      return nullptr;
   // A control chain is short; the bound keeps a chain that loops from hanging the frame.
   for (U32 depth = 0; depth < 64 && object->getControlObject(); depth++)
      object = object->getControlObject();
   return object;
}

void GameConnection::setFirstPerson(bool firstPerson)
{
   mFirstPerson = firstPerson;
   // Marks the change for the next packet. The packet readers clear the flag right after calling
   // this, so a mode that came from the peer is not echoed back.
   mUpdateFirstPerson = true;
}

bool GameConnection::getControlCameraFov(F32* fov)
{
   ShapeBase* object = getInnermostControlled();
   if (!object)
      return false;
   *fov = object->getCameraFov();
   return true;
}

bool GameConnection::isValidControlCameraFov(F32 fov)
{
   ShapeBase* object = getInnermostControlled();
   return object && object->isValidCameraFov(fov);
}

bool GameConnection::setControlCameraFov(F32 fov)
{
   ShapeBase* object = getInnermostControlled();
   if (!object)
      return false;
   fov = mClampF(fov, F32(MinFov), F32(MaxFov));
   object->setCameraFov(fov);
   // The object may narrow the value further, so what it reports is kept, not what was asked for.
   const F32 applied = object->getCameraFov();
   // Compared in whole degrees, as sent: going from 90.2 to 90.7 queues nothing, going from 90.7
   // to 91.1 queues 91.
   if (clampFov(applied) != clampFov(mCameraFov))
      mUpdateCameraFov = true;
   mCameraFov = applied;
   return true;
}

bool GameConnection::getControlCameraVelocity(Point3F* velocity)
{
   ShapeBase* object = getViewObject();
   if (!object)
      return false;
   *velocity = object->getVelocity();
   return true;
}

bool GameConnection::setChaseCamCount(S32 count)
{
   // A negative count is taken as zero. True is returned only when a new ring was allocated; an
   // unchanged count and switching the ring off both return false. A changed count discards the
   // stored transforms and starts both indices again.
   const U32 wanted = count > 0 ? U32(count) : 0;
   if (wanted == sChaseCam.count)
      return false;
   delete[] sChaseCam.transforms;
   sChaseCam.transforms = nullptr;
   sChaseCam.count = wanted;
   sChaseCam.writeIndex = sChaseCam.readIndex = 0;
   if (wanted == 0)
      return false;
   sChaseCam.transforms = new MatrixF[wanted];
   for (U32 i = 0; i < wanted; i++)
      sChaseCam.transforms[i].identity();
   return true;
}

bool GameConnection::getControlCameraTransform(F32 dt, MatrixF* transform)
{
   ShapeBase* object = getViewObject();
   if (!object)
      return false;
   // Walks down the control chain and ends with the deepest object that uses its eye point. If
   // none does, the view object itself supplies the transform.
   for (ShapeBase* walk = object->getControlObject(); walk; walk = walk->getControlObject())
   {
      if (walk->usesEyePoint())
         object = walk;
      if (walk == getViewObject())
         break; // a chain that loops back ends here
   }

   const bool firstPersonOnly = object->isFirstPersonOnly();
   // A dt of zero only asks for the transform: neither the camera position nor the ring moves on.
   if (dt != 0.0f)
   {
      if (!mFirstPerson && !firstPersonOnly)
      {
         // mCameraPos runs from 0 in first person to 1 in third person and stops exactly at the
         // ends. With speed 4 and dt 0.1, 0.8 would become 1.2 and is held at 1. The exact 0
         // matters, because writeClientPacketPart tests for it.
         if (mCameraPos < 1.0f)
            mCameraPos = mCameraPos + mCameraSpeed * dt > 1.0f ? 1.0f : mCameraPos + mCameraSpeed * dt;
      }
      else if (mCameraPos > 0.0f)
         mCameraPos = mCameraPos - mCameraSpeed * dt < 0.0f ? 0.0f : mCameraPos - mCameraSpeed * dt;
   }

   if (sChaseCam.count != 0 && !mFirstPerson && !firstPersonOnly)
   {
      // The write comes before the read, so the first frame, with both indices at 0, shows the
      // transform just stored and not an unset one.
      object->getCameraTransform(&mCameraPos, &sChaseCam.transforms[sChaseCam.writeIndex]);
      *transform = sChaseCam.transforms[sChaseCam.readIndex];
      if (dt != 0.0f)
      {
         // With a count of 3, frames 1 to 3 fill slots 0, 1 and 2 and all show slot 0. The write
         // index then wraps onto the read index and pushes it to 1, so frame 4 shows frame 2, two
         // frames late.
         sChaseCam.writeIndex = (sChaseCam.writeIndex + 1) % sChaseCam.count;
         if (sChaseCam.writeIndex == sChaseCam.readIndex)
            sChaseCam.readIndex = (sChaseCam.readIndex + 1) % sChaseCam.count;
      }
      return true;
   }
   object->getCameraTransform(&mCameraPos, transform);
   return true;
}

// ---- Fade and lag ----

void GameConnection::setBlackOut(bool toBlack, S32 durationMs)
{
   mFadeToBlack = toBlack;
   mBlackOutStartTimeMs = Sim::getCurrentTime();
   mBlackOutTimeMs = durationMs;
   // Without a duration there is no fade, so the final level is set at once.
   if (durationMs <= 0)
      mBlackOut = toBlack ? 1.0f : 0.0f;
}

F32 GameConnection::getBlackOut()
{
   const U32 now = Sim::getCurrentTime();
   // Unsigned subtraction keeps the elapsed time right across a wrap of the clock.
   const S32 elapsed = S32(now - mBlackOutStartTimeMs);
   if (mBlackOutTimeMs > 0 && elapsed < mBlackOutTimeMs)
   {
      // In a fade of 1000 ms, 250 ms in gives 0.25 toward black and 0.75 away from it. Once the
      // time is up, the other branch gives exactly 1 or 0.
      const F32 fraction = F32(elapsed) / F32(mBlackOutTimeMs);
      mBlackOut = mFadeToBlack ? fraction : 1.0f - fraction;
   }
   else
      mBlackOut = mFadeToBlack ? 1.0f : 0.0f;
   return mBlackOut;
}

void GameConnection::detectLag()
{
   // The time must exceed the threshold, so with 500 an age of exactly 500 ms is not lag.
   // mLagIconShown remembers the last state, so script is called only when it changes.
   const bool lagging = S32(Sim::getCurrentTime() - mLastPacketAckTime) > sLagThreshold;
   if (lagging && !mLagIconShown)
   {
      mLagIconShown = true;
      Con::executef(this, 2, "setLagIcon", "true");
   }
   else if (!lagging && mLagIconShown)
   {
      mLagIconShown = false;
      Con::executef(this, 2, "setLagIcon", "false");
   }
}

// ---- Object targeting ----

void GameConnection::setSelectedObj(SceneObject* object, bool propagate)
{
   // The server side only records the selection and, if asked, marks it for sending. The client
   // side updates the objects and tells script, and it ignores propagate.
   if (!isConnectionToServer())
   {
      if (SceneObject* old = mSelectedObj)
         clearNotify(old);
      mSelectedObj = object;
      if (object)
         deleteNotify(object);
      if (propagate)
         mChangedSelectedObj = true;
      return;
   }
   // There is no test for an unchanged object, so selecting the same one again on the client runs
   // both the deselect and the select callback.
   if (SceneObject* old = mSelectedObj)
   {
      old->setSelected(false);
      clearNotify(old);
      Con::executef(this, 2, "onObjectDeselected", old->scriptThis());
   }
   mSelectedObj = object;
   if (object && object->isRegistered())
   {
      object->setSelected(true);
      deleteNotify(object);
      Con::executef(this, 2, "onObjectSelected", object->scriptThis());
   }
}

void GameConnection::setRolloverObj(SceneObject* object)
{
   mRolloverObj = object;
   // Script gets an empty string when the pointer is over no object.
   Con::executef(this, 2, "onObjectRollover", object ? object->scriptThis() : "");
}

void GameConnection::setPreSelectedObjFromRollover()
{
   mPreSelectedObj = mRolloverObj;
   mPreSelectTimestamp = Platform::getRealMilliseconds();
}

void GameConnection::clearPreSelectedObj()
{
   mPreSelectedObj = nullptr;
   mPreSelectTimestamp = 0;
}

void GameConnection::setSelectedObjFromPreSelected()
{
   // With the initial 500 ms, a pre-selection 499 ms old is taken and one 500 ms old is not. A
   // late one leaves the current selection alone; a null one taken in time clears it. Either way
   // the pre-selection is used up.
   if (S32(Platform::getRealMilliseconds() - mPreSelectTimestamp) < sTargetSelectionTimeoutMs)
      setSelectedObj(mPreSelectedObj, false);
   clearPreSelectedObj();
}

// ---- Packets ----

PacketNotify* GameConnection::allocNotify()
{
   // The casts to GamePacketNotify in packetDropped and writePacket rely on every record coming
   // from here.
   return new GamePacketNotify;
}

void GameConnection::packetReceived(PacketNotify* note)
{
   // detectLag measures from this time.
   mLastPacketAckTime = Sim::getCurrentTime();
   Parent::packetReceived(note);
}

void GameConnection::packetDropped(PacketNotify* note)
{
   Parent::packetDropped(note);
   // Only marks the field of view as changed, so the next packet carries the value current by
   // then, not the one that was lost.
   if (static_cast<GamePacketNotify*>(note)->cameraFov != -1)
      mUpdateCameraFov = true;
}

void GameConnection::writePacket(BitStream* stream, PacketNotify* note)
{
   // The buffer is on the stack, so the stream and the member must both let go of it before this
   // returns. readPacket sets up the same state, and the two must stay alike.
   char stringBuffer[PacketStringBufferSize] = {};
   stream->setStringBuffer(stringBuffer);
   mPacketStringBuffer = stringBuffer;
   // Starts without a reference position left from another packet. One set in the game part stays
   // in force while the parent writes its part, and is cleared again at the end.
   stream->clearCompressionPoint();

   if (isConnectionToServer())
      writeClientPacketPart(stream);
   else
      writeServerPacketPart(stream, static_cast<GamePacketNotify*>(note));
   Parent::writePacket(stream, note);

   stream->clearCompressionPoint();
   stream->setStringBuffer(nullptr);
   mPacketStringBuffer = nullptr;
}

void GameConnection::readPacket(BitStream* stream)
{
   char stringBuffer[PacketStringBufferSize] = {};
   stream->setStringBuffer(stringBuffer);
   mPacketStringBuffer = stringBuffer;
   stream->clearCompressionPoint();

   if (isConnectionToServer())
      readServerPacketPart(stream);
   else
      readClientPacketPart(stream);
   // A reader that failed, or script that deleted the connection, ends the packet here.
   if (!hasLastError() && stream->isValid() && isRegistered())
      Parent::readPacket(stream);

   stream->clearCompressionPoint();
   stream->setStringBuffer(nullptr);
   mPacketStringBuffer = nullptr;
}

U32 GameConnection::computeControlChecksum()
{
   ShapeBase* control = mControlObject;
   if (!control)
      return 0;
   if (isDemoRecording())
   {
      // A zero asks the server for the full control state, so recordings hold it regularly.
      const U32 now = Platform::getVirtualMilliseconds();
      if (S32(now - mLastControlRequestTime) > S32(ChecksumRequestInterval))
      {
         mLastControlRequestTime = now;
         return 0;
      }
   }
   // The checksum is taken with the interpolation at zero, so the in-between state drawn this
   // frame does not enter it. The last delta is then put back for the view.
   control->interpolateBetweenTicks(0.0f);
   const U32 checksum = control->getPacketDataChecksum(this);
   control->interpolateBetweenTicks(gClientProcessList.getLastInterpDelta());
   return checksum;
}

void GameConnection::writeClientPacketPart(BitStream* stream)
{
   // The order here must match readClientPacketPart. The server learns only whether the camera is
   // fully in first person: 0 arrives as 0, anything else as 1.
   stream->writeFlag(mCameraPos == 0.0f);
   stream->write(computeControlChecksum());
   writeMovePacket(stream);
   if (stream->writeFlag(mUpdateFirstPerson))
   {
      stream->writeFlag(mFirstPerson);
      mUpdateFirstPerson = false;
   }
   if (stream->writeFlag(mUpdateCameraFov))
   {
      stream->writeInt(U32(clampFov(mCameraFov)), FovBits);
      mUpdateCameraFov = false;
   }
}

void GameConnection::readClientPacketPart(BitStream* stream)
{
   mCameraPos = stream->readFlag() ? 0.0f : 1.0f;
   stream->read(&mLastClientChecksum);
   readMovePacket(stream);
   // After a failed move packet the remaining bits have no known meaning, so nothing more is taken
   // from them.
   if (hasLastError() || !stream->isValid())
      return;
   if (stream->readFlag())
   {
      setFirstPerson(stream->readFlag());
      mUpdateFirstPerson = false;
   }
   if (stream->readFlag())
   {
      // FovBits can hold numbers outside the limits, so the peer's value is clamped before it is
      // used.
      const S32 fov = clampFov(F32(stream->readInt(FovBits)));
      if (!stream->isValid())
         return;
      setControlCameraFov(F32(fov));
      F32 applied = 0.0f;
      // If the object took the value, the client already knows it. If the client asks for 120, the
      // server stood at 90 and the object stops at 100, the flag stays set and 100 goes back to
      // the client.
      if (getControlCameraFov(&applied) && S32(applied) == fov)
         mUpdateCameraFov = false;
   }
}

S32 GameConnection::getClientGhostIndex(NetObject* object)
{
   // A result of -1 means that the client has no ghost by which the object could be named yet.
   return isGhosting() ? getGhostIndex(object) : -1;
}

void GameConnection::writeServerPacketPart(BitStream* stream, GamePacketNotify* note)
{
   writeMoveAck(stream);

   // The selection, held back until its object has a ghost.
   SceneObject* selected = mSelectedObj;
   const S32 selectedIndex = selected ? getClientGhostIndex(selected) : -1;
   // While the selected object has no ghost, false is written and mChangedSelectedObj stays set,
   // so each later packet tries again. Clearing the selection needs no ghost and goes out at once.
   if (stream->writeFlag(mChangedSelectedObj && (!selected || selectedIndex != -1)))
   {
      if (stream->writeFlag(selected != nullptr))
      {
         stream->writeInt(U32(selectedIndex), GhostIdBitSize);
         Con::printf("SEND OBJECT SELECTION");
      }
      mChangedSelectedObj = false;
   }

   ShapeBase* control = mControlObject;
   if (!control)
      stream->writeFlag(false);
   else
   {
      const F32 flash = control->getDamageFlash();
      const F32 whiteOut = control->getWhiteOut();
      if (stream->writeFlag(flash != 0.0f || whiteOut != 0.0f))
      {
         if (stream->writeFlag(flash != 0.0f))
            stream->writeFloat(flash, DamageLevelBits);
         // Scaled to fit the 0 to 1 range of writeFloat and multiplied back by the reader: 0.75 is
         // sent as 0.5.
         if (stream->writeFlag(whiteOut != 0.0f))
            stream->writeFloat(whiteOut / 1.5f, DamageLevelBits);
      }
   }

   const S32 controlIndex = control ? getClientGhostIndex(control) : -1;
   if (stream->writeFlag(controlIndex != -1))
   {
      // Equal checksums mean that the client's prediction agrees with the server, so the full
      // state is left out and only the position follows.
      if (stream->writeFlag(control->getPacketDataChecksum(this) != mLastClientChecksum))
      {
         stream->writeInt(U32(controlIndex), GhostIdBitSize);
         const BitStream::WriterScope writer(stream, control->getClassName(), "writePacketData");
         control->writePacketData(this, stream);
      }
      else
      {
         const Point3F position = control->getPosition();
         stream->write(position.x);
         stream->write(position.y);
         stream->write(position.z);
         // Positions later in the packet are written relative to this point, so the reader must
         // set the same one from the three floats.
         stream->setCompressionPoint(position);
      }
   }

   ShapeBase* camera = mCameraObject;
   // A camera that is also the control object is not sent twice. The false flag then makes the
   // client clear its camera slot.
   const S32 cameraIndex = camera && camera != control ? getClientGhostIndex(camera) : -1;
   if (stream->writeFlag(cameraIndex != -1))
   {
      stream->writeInt(U32(cameraIndex), GhostIdBitSize);
      const BitStream::WriterScope writer(stream, camera->getClassName(), "writePacketData");
      camera->writePacketData(this, stream);
   }

   if (stream->writeFlag(mUpdateFirstPerson))
   {
      stream->writeFlag(mFirstPerson);
      mUpdateFirstPerson = false;
   }

   // Set in every packet, so that packetDropped can tell a packet without a field of view from one
   // that carried it.
   note->cameraFov = -1;
   if (stream->writeFlag(mUpdateCameraFov))
   {
      const S32 fov = clampFov(mCameraFov);
      stream->writeInt(U32(fov), FovBits);
      note->cameraFov = fov;
      mUpdateCameraFov = false;
   }
}

template <class T> T* GameConnection::readGhost(BitStream* stream)
{
   const S32 index = S32(stream->readInt(GhostIdBitSize));
   // An unreadable index, a missing ghost and a ghost of the wrong type all end the same way: null
   // and the connection's last error set, on which the callers stop reading.
   T* object = stream->isValid() ? dynamic_cast<T*>(resolveGhost(index)) : nullptr;
   if (!object)
      setLastError("Invalid packet.");
   return object;
}

void GameConnection::readServerPacketPart(BitStream* stream)
{
   readMoveAck(stream);

   if (stream->readFlag())
   {
      SceneObject* selected = stream->readFlag() ? readGhost<SceneObject>(stream) : nullptr;
      if (hasLastError())
         return;
      setSelectedObj(selected, false);
      // Selecting runs script callbacks, which may have deleted this connection.
      if (!isRegistered())
         return;
   }

   // The server sends these levels only when they are not zero, so both are cleared first and a
   // missing flag means none.
   mDamageFlash = 0.0f;
   mWhiteOut = 0.0f;
   if (stream->readFlag())
   {
      if (stream->readFlag())
         mDamageFlash = stream->readFloat(DamageLevelBits);
      if (stream->readFlag())
         mWhiteOut = stream->readFloat(DamageLevelBits) * 1.5f;
   }

   if (stream->readFlag())
   {
      if (stream->readFlag())
      {
         // The server's state replaces the prediction: the moves it has not run yet run again.
         mLastClientMove = mLastMoveAck;
         ShapeBase* object = readGhost<ShapeBase>(stream);
         if (!object)
            return;
         // Remembered before the slot changes, so that initialControlSet runs only when there was
         // no control object before, and after its state has been read.
         ShapeBase* const previous = mControlObject;
         if (object != previous)
            setControlObject(object);
         object->readPacketData(this, stream);
         if (!previous && stream->isValid())
            Con::executef(this, 1, "initialControlSet");
         if (!isRegistered())
            return;
      }
      else
      {
         // The prediction was right, so the position does not move the object; it only becomes the
         // reference point for the rest of the packet.
         Point3F position;
         stream->read(&position.x);
         stream->read(&position.y);
         stream->read(&position.z);
         stream->setCompressionPoint(position);
      }
   }

   if (stream->readFlag())
   {
      ShapeBase* camera = readGhost<ShapeBase>(stream);
      if (!camera)
         return;
      // Called for every packet with a camera. When the object is the same, replaceControlled
      // returns false, so the field of view is not reset to the camera's default each time.
      setCameraObject(camera);
      camera->readPacketData(this, stream);
   }
   else
      setCameraObject(nullptr);

   if (stream->readFlag())
   {
      setFirstPerson(stream->readFlag());
      mUpdateFirstPerson = false;
   }

   if (stream->readFlag())
   {
      const S32 fov = S32(stream->readInt(FovBits));
      if (!stream->isValid())
         return;
      setControlCameraFov(F32(fov));
      F32 applied = 0.0f;
      if (getControlCameraFov(&applied) && S32(applied) == fov)
         mUpdateCameraFov = false;
      // Sets the zoom target as well, which ends a zoom under way. It comes after the camera
      // object is set, so a field of view in the same packet wins over that camera's default.
      GameSetCameraFov(F32(fov));
   }
}
