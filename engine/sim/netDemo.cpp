// NetConnection's demos: recording everything a connection receives, and every moment it
// decided to send, into a file, and playing that file back through a connection that never
// touches the network.
//
// File: U32 protocol version, U32 start block size n, n bytes of start block (a bit stream),
// then blocks, each a U16 header (type << 12 | size) and size bytes. Playback restores the
// connection from the start block and then feeds it the blocks in order: received packets are
// processed again, and each send check rebuilds the packet the recording connection sent then,
// so the sequence numbers and acknowledgements come out exactly as recorded.
#include "console/console.h"
#include "core/bitStream.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "platform/platform.h"
#include "sim/connectionStringTable.h"
#include "sim/netConnection.h"
#include "sim/pathManager.h"

namespace
{
/// Free space kept after the position while the start block is written.
constexpr U32 StartBlockMinSpace = 1500;
} // namespace

bool NetConnection::startDemoRecord(const char* fileName)
{
   stopDemoRecord();
   FileStream* file = new FileStream;
   if (!ResourceManager || !ResourceManager->openFileForWrite(*file, fileName))
   {
      // A path outside the game's tree, one without a folder, or one that cannot be created.
      Con::errorf("NetConnection::startDemoRecord - cannot record to '%s'", fileName);
      delete file;
      return false;
   }
   ResizeBitStream block(StartBlockMinSpace);
   writeDemoStartBlock(&block);
   block.validate();
   if (!block.isValid())
   {
      Con::errorf("NetConnection::startDemoRecord - the start block of '%s' could not be written", fileName);
      delete file;
      return false;
   }
   // One byte more than the written bytes, as the reader expects.
   const U32 size = block.getPosition() + 1;
   file->write(mProtocolVersion);
   file->write(size);
   file->write(size, block.getBuffer());
   mDemoWriteStream = file;
   return file->getStatus() == StreamOk;
}

void NetConnection::stopDemoRecord()
{
   if (!mDemoWriteStream)
      return;
   mDemoWriteStream->close();
   delete mDemoWriteStream;
   mDemoWriteStream = nullptr;
}

void NetConnection::recordBlock(U32 type, U32 size, const void* data)
{
   if (!mDemoWriteStream || type >= DemoBlockTypeCount || size >= DemoBlockSizeLimit)
      return;
   mDemoWriteStream->write(U16(type << DemoBlockSizeBits | size));
   if (size)
      mDemoWriteStream->write(size, data);
}

void NetConnection::closeDemoPlayback()
{
   if (!mDemoReadStream)
      return;
   if (ResourceManager)
      ResourceManager->closeStream(mDemoReadStream);
   else
      delete mDemoReadStream;
   mDemoReadStream = nullptr;
}

bool NetConnection::readDemoBlockHeader()
{
   U16 header = 0;
   mDemoReadStream->read(&header);
   mDemoNextBlockType = U32(header) >> DemoBlockSizeBits;
   mDemoNextBlockSize = header & (DemoBlockSizeLimit - 1);
   return mDemoReadStream->getStatus() == StreamOk;
}

bool NetConnection::replayDemoRecord(const char* fileName)
{
   closeDemoPlayback();
   mDemoReadStream = ResourceManager ? ResourceManager->openStream(fileName) : nullptr;
   if (!mDemoReadStream)
      return false;

   U32 version = 0;
   U32 size = 0;
   mDemoReadStream->read(&version);
   mDemoReadStream->read(&size);
   const U32 left = mDemoReadStream->getStreamSize() - mDemoReadStream->getPosition();
   if (mDemoReadStream->getStatus() != StreamOk || size == 0 || size > left)
   {
      Con::errorf("NetConnection::replayDemoRecord - '%s' is no demo: its start block is cut short", fileName);
      closeDemoPlayback();
      return false;
   }
   mProtocolVersion = version;

   Vector<U8> bytes;
   bytes.setSize(size);
   mDemoReadStream->read(size, bytes.address());
   BitStream block(bytes.address(), S32(size));
   clearLastError();
   if (mDemoReadStream->getStatus() != StreamOk || !readDemoStartBlock(&block))
   {
      Con::errorf("NetConnection::replayDemoRecord - the start block of '%s' is invalid: %s", fileName,
                  hasLastError() ? getLastError() : "it could not be read");
      clearLastError();
      closeDemoPlayback();
      return false;
   }
   // A recording without blocks ends at the first block played.
   readDemoBlockHeader();
   return mDemoReadStream->getStatus() != StreamIOError;
}

bool NetConnection::processNextBlock()
{
   if (!mDemoReadStream)
      return false;
   SimObjectUse use(this);
   bool more = mDemoReadStream->getStatus() == StreamOk;
   if (more && mDemoNextBlockSize > BitStream::MaxPacketSize)
   {
      // The recorder writes packets only, at most 1500 bytes: this file is corrupt.
      Con::errorf("NetConnection::processNextBlock - a demo block of %u bytes is larger than a packet; playback ends",
                  mDemoNextBlockSize);
      more = false;
   }
   if (more)
   {
      U8 buffer[BitStream::MaxPacketSize];
      const U32 type = mDemoNextBlockType;
      const U32 size = mDemoNextBlockSize;
      if (mDemoReadStream->read(size, buffer) && mDemoReadStream->getStatus() == StreamOk)
      {
         clearLastError();
         handleRecordedBlock(type, size, buffer);
      }
      // A block's handling may end the connection (a packet error drops the peer).
      if (!isRegistered() || !mDemoReadStream)
         return false;
      more = readDemoBlockHeader();
   }
   if (more)
      return true;
   closeDemoPlayback();
   demoPlaybackComplete();
   if (isRegistered())
      deleteObject();
   return false;
}

void NetConnection::writeDemoStartBlock(ResizeBitStream* stream)
{
   ConnectionProtocol::writeDemoStartBlock(stream);
   stream->write(mRoundTripTime);
   stream->write(mPacketLoss);
   if (gClientPathManager)
      gClientPathManager->writeDemoState(stream);
   else
      PathManager(false).writeDemoState(stream);
   stream->validate();
   for (U32 slot = 0; slot < ConnectionStringTable::EntryCount; slot++)
   {
      const NetStringHandle string = lookupRemoteString(slot);
      if (stream->writeFlag(!string.isNull()))
         stream->writeString(string.getString());
   }
   U32 notifies = 0;
   for (PacketNotify* walk = mNotifyQueueHead; walk; walk = walk->nextPacket)
      notifies++;
   stream->write(notifies);
   stream->validate();
   eventWriteDemoStartBlock(stream);
   stream->validate();
   ghostWriteDemoStartBlock(stream);
   stream->validate();
}

bool NetConnection::readDemoStartBlock(BitStream* stream)
{
   ConnectionProtocol::readDemoStartBlock(stream);
   stream->read(&mRoundTripTime);
   stream->read(&mPacketLoss);
   PathManager scratch(false);
   if (!(gClientPathManager ? gClientPathManager : &scratch)->readDemoState(stream))
   {
      setLastError("Invalid packet.");
      return false;
   }
   for (U32 slot = 0; slot < ConnectionStringTable::EntryCount && stream->isValid(); slot++)
   {
      if (stream->readFlag())
      {
         char text[BitStream::StringBufferSize];
         stream->readString(text);
         mapString(slot, NetStringHandle(text));
      }
   }

   // Packets sent before recording began are still owed a notice: each finds an empty record.
   U32 notifies = 0;
   stream->read(&notifies);
   if (!stream->isValid() || notifies > NotifyWindow)
   {
      setLastError("Invalid packet.");
      return false;
   }
   for (U32 i = 0; i < notifies; i++)
   {
      PacketNotify* note = allocNotify();
      note->sendTime = Platform::getVirtualMilliseconds();
      if (mNotifyQueueTail)
         mNotifyQueueTail->nextPacket = note;
      else
         mNotifyQueueHead = note;
      mNotifyQueueTail = note;
   }
   return eventReadDemoStartBlock(stream) && ghostReadDemoStartBlock(stream);
}
