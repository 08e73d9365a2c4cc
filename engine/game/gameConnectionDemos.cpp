// The game connection's part of demos: its section of the start block (datablocks, camera and
// move state, the mission file, the "demo" fields of the connection object, the control and
// camera objects), the move block, the playback tick and the script entry points. A demo is
// recorded on a client's connection to its server and played back through a game connection
// that has no server: the recorded packets are fed to it and the recorded moves drive its
// control object.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simEvents.h"
#include "console/simFieldDictionary.h"
#include "console/simManager.h"
#include "core/littleEndian.h"
#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "game/gameConnectionEvents.h"
#include "lightingSystem/sceneLighting.h"
#include "platform/platform.h"

namespace
{
/// The demo block of one move: the Move record's 64-byte little-endian form.
constexpr U32 MoveBlockSize = 64;
/// More moves than a client ever keeps; a start block claiming more is corrupt.
constexpr U32 MaxDemoMoves = 1024;
/// Dynamic fields whose names begin with this (without case) travel in the start block.
const char DemoFieldPrefix[] = "demo";
constexpr U32 DemoFieldPrefixLength = 4;

/// Offsets: px py pz 0-11, pyaw ppitch proll 12-23, x y z 24-35, yaw pitch roll 36-47, id 48,
/// sendCount 52, freeLook 56, trigger 57-62, 63 reserved (0).
void writeMoveRecord(const Move& move, U8 record[MoveBlockSize])
{
   writeU32LE(record + 0, U32(move.px));
   writeU32LE(record + 4, U32(move.py));
   writeU32LE(record + 8, U32(move.pz));
   writeU32LE(record + 12, move.pyaw);
   writeU32LE(record + 16, move.ppitch);
   writeU32LE(record + 20, move.proll);
   writeF32LE(record + 24, move.x);
   writeF32LE(record + 28, move.y);
   writeF32LE(record + 32, move.z);
   writeF32LE(record + 36, move.yaw);
   writeF32LE(record + 40, move.pitch);
   writeF32LE(record + 44, move.roll);
   writeU32LE(record + 48, move.id);
   writeU32LE(record + 52, move.sendCount);
   record[56] = move.freeLook ? 1 : 0;
   for (U32 i = 0; i < Move::MaxTriggerKeys; i++)
      record[57 + i] = move.trigger[i] ? 1 : 0;
   record[63] = 0;
}

Move readMoveRecord(const U8* record)
{
   Move move;
   move.px = S32(readU32LE(record + 0));
   move.py = S32(readU32LE(record + 4));
   move.pz = S32(readU32LE(record + 8));
   move.pyaw = readU32LE(record + 12);
   move.ppitch = readU32LE(record + 16);
   move.proll = readU32LE(record + 20);
   move.x = readF32LE(record + 24);
   move.y = readF32LE(record + 28);
   move.z = readF32LE(record + 32);
   move.yaw = readF32LE(record + 36);
   move.pitch = readF32LE(record + 40);
   move.roll = readF32LE(record + 44);
   move.id = readU32LE(record + 48);
   move.sendCount = readU32LE(record + 52);
   move.freeLook = record[56] != 0;
   for (U32 i = 0; i < Move::MaxTriggerKeys; i++)
      move.trigger[i] = record[57 + i] != 0;
   return move;
}
} // namespace

// ---- The start block ----

void GameConnection::writeDemoStartBlock(ResizeBitStream* stream)
{
   for (SimObjectId id = DataBlockObjectIdFirst; id <= DataBlockObjectIdLast; id++)
   {
      SimDataBlock* dataBlock = dynamic_cast<SimDataBlock*>(Sim::findObject(id));
      if (!dataBlock)
         continue;
      stream->writeFlag(true);
      SimDataBlockEvent* event = new SimDataBlockEvent(dataBlock, 0, 0, 0);
      event->incRef();
      event->pack(this, stream);
      event->decRef();
      stream->validate();
   }
   stream->writeFlag(false);

   stream->write(U8(mFirstPerson ? 1 : 0));
   stream->write(mCameraPos);
   stream->write(mCameraSpeed);
   stream->write(mLastMoveAck);
   stream->write(mLastClientMove);
   stream->write(mFirstMoveIndex);
   stream->writeString(Con::getVariable("$Client::MissionFile"));
   stream->write(U32(mMoveList.size()));
   for (const Move& move : mMoveList)
      move.pack(stream);

   if (SimFieldDictionary* fields = getFieldDictionary())
   {
      for (SimFieldDictionary::Iterator walk(*fields); *walk; ++walk)
      {
         if (Platform::strnicmp(walk->slotName, DemoFieldPrefix, DemoFieldPrefixLength) != 0)
            continue;
         stream->writeFlag(true);
         stream->writeString(walk->slotName + DemoFieldPrefixLength);
         stream->writeString(walk->text());
         stream->validate();
      }
   }
   stream->writeFlag(false);

   Parent::writeDemoStartBlock(stream);
   stream->validate();

   const S32 controlIndex = mControlObject ? getGhostIndex(mControlObject) : -1;
   stream->write(controlIndex);
   if (controlIndex != -1)
      mControlObject->writePacketData(this, stream);
   const S32 cameraIndex = mCameraObject ? getGhostIndex(mCameraObject) : -1;
   stream->write(cameraIndex);
   if (cameraIndex != -1 && mCameraObject != mControlObject)
      mCameraObject->writePacketData(this, stream);

   mLastControlRequestTime = Platform::getVirtualMilliseconds();
}

bool GameConnection::readDemoDataBlocks(BitStream* stream)
{
   while (stream->readFlag())
   {
      SimDataBlockEvent* event = new SimDataBlockEvent;
      event->incRef();
      event->unpack(this, stream);
      if (!hasLastError() && stream->isValid())
         event->process(this);
      event->decRef();
      if (hasLastError() || !stream->isValid())
         return false;
   }
   while (getDataBlockLoadListSize() != 0 && !hasLastError())
      loadNextDataBlock(false);
   return stream->isValid() && !hasLastError();
}

bool GameConnection::readDemoControlObject(BitStream* stream, S32 index, bool control)
{
   ShapeBase* object = dynamic_cast<ShapeBase*>(resolveGhost(index));
   if (!object)
   {
      setLastError("Invalid packet.");
      return false;
   }
   if (control)
      setControlObject(object);
   else
      setCameraObject(object);
   object->readPacketData(this, stream);
   return stream->isValid() && !hasLastError();
}

bool GameConnection::readDemoStartBlock(BitStream* stream)
{
   if (!readDemoDataBlocks(stream))
      return false;

   U8 firstPerson = 0;
   if (stream->read(&firstPerson))
      mFirstPerson = firstPerson != 0;
   stream->read(&mCameraPos);
   stream->read(&mCameraSpeed);
   stream->read(&mLastMoveAck);
   stream->read(&mLastClientMove);
   stream->read(&mFirstMoveIndex);

   char text[BitStream::StringBufferSize];
   stream->readString(text);
   Con::setVariable("$Client::MissionFile", text);

   U32 moveCount = 0;
   stream->read(&moveCount);
   if (!stream->isValid() || moveCount > MaxDemoMoves)
   {
      setLastError("Invalid packet.");
      return false;
   }
   mMoveList.clear();
   for (U32 i = 0; i < moveCount && stream->isValid(); i++)
   {
      Move move;
      move.unpack(stream);
      pushMove(move);
   }

   StringTableEntry demoField = StringTable->insert(DemoFieldPrefix);
   while (stream->isValid() && stream->readFlag())
   {
      char value[BitStream::StringBufferSize];
      stream->readString(text);
      stream->readString(value);
      if (stream->isValid())
         setDataField(demoField, text, value);
   }
   if (!stream->isValid())
   {
      setLastError("Invalid packet.");
      return false;
   }

   if (!Parent::readDemoStartBlock(stream))
      return false;

   S32 controlIndex = -1;
   stream->read(&controlIndex);
   if (controlIndex != -1 && !readDemoControlObject(stream, controlIndex, true))
      return false;
   S32 cameraIndex = -1;
   stream->read(&cameraIndex);
   if (cameraIndex != -1 && cameraIndex != controlIndex && !readDemoControlObject(stream, cameraIndex, false))
      return false;
   if (!stream->isValid())
      setLastError("Invalid packet.");
   return !hasLastError();
}

// ---- Moves and playback ----

void GameConnection::recordMoveBlock(const Move& move)
{
   if (!isRecording())
      return;
   U8 record[MoveBlockSize];
   writeMoveRecord(move, record);
   recordBlock(DemoBlockMove, MoveBlockSize, record);
}

void GameConnection::handleRecordedBlock(U32 type, U32 size, void* data)
{
   if (type != DemoBlockMove)
   {
      Parent::handleRecordedBlock(type, size, data);
      return;
   }
   if (size != MoveBlockSize)
   {
      Con::errorf("GameConnection::handleRecordedBlock - a move block of %u bytes is skipped", size);
      return;
   }
   pushMove(readMoveRecord(static_cast<const U8*>(data)));
   // A demo played while another is recorded copies its moves into the new recording.
   recordBlock(DemoBlockMove, MoveBlockSize, data);
   mDemoMovePlayed = true;
}

void GameConnection::playDemoTick()
{
   // One client tick of the recording: its blocks up to and including its move.
   mDemoMovePlayed = false;
   while (processNextBlock())
      if (mDemoMovePlayed)
         return;
}

void GameConnection::demoPlaybackComplete()
{
   const char* argv[] = {"demoPlaybackComplete"};
   Sim::postEvent(Sim::getRootGroup(), new SimConsoleEvent(1, argv, false), Sim::getCurrentTime());
   Parent::demoPlaybackComplete();
}

bool GameConnection::isDemoPlayingBack() const
{
   return isPlayingBack();
}

bool GameConnection::isDemoRecording() const
{
   return isRecording();
}

bool GameConnection::playDemo(const char* fileName)
{
   char expanded[1024];
   Con::expandScriptFilename(expanded, sizeof(expanded), fileName);
   onConnectionEstablished(true);
   setEstablished();
   if (!replayDemoRecord(expanded))
   {
      Con::printf("Unable to open demo file %s.", expanded);
      deleteObject();
      return false;
   }
   // The demo's world is lit like a joined one: from its cache when valid.
   SceneLighting::lightScene(nullptr, SceneLighting::Normal);
   return true;
}

bool GameConnection::startRecording(const char* fileName)
{
   char expanded[1024];
   Con::expandScriptFilename(expanded, sizeof(expanded), fileName);
   return startDemoRecord(expanded);
}

// ---- Script methods ----

ConsoleMethod(GameConnection, playDemo, bool, 3, 3)
{
   return object->playDemo(argv[2]);
}

ConsoleMethod(GameConnection, startRecording, void, 3, 3)
{
   object->startRecording(argv[2]);
}

ConsoleMethod(GameConnection, stopRecording, void, 2, 2)
{
   object->stopDemoRecord();
}

ConsoleMethod(GameConnection, isDemoRecording, bool, 2, 2)
{
   return object->isDemoRecording();
}

ConsoleMethod(GameConnection, isDemoPlaying, bool, 2, 2)
{
   return object->isDemoPlayingBack();
}
