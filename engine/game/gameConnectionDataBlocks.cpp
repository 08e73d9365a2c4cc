// The game connection's datablock transfer and datablock cache.
//
// Transfer: the server posts one SimDataBlockEvent per datablock of "DataBlockGroup", sixteen
// in flight; each delivery posts the next, and the delivery of the last sends DataBlocksDone.
// The client registers each datablock as it arrives and preloads them in arrival order; the
// end marker of DataBlocksDone answers DataBlocksDownloadDone once everything before it loaded.
//
// Cache: while $pref::Client::EnableDatablockCache is set, the client appends every received
// datablock entry to a bit stream and writes it to $pref::Client::DatablockCacheFilename once
// the transfer is loaded. A later connection may load that file instead of waiting for the
// transfer. Client file (little-endian): U32 version, U32 data size n, U32 CRC, U32 version,
// n data bytes, zero bytes to a multiple of 4. The data are the entries, each the wire form of
// one SimDataBlockEvent carrying a datablock, then 1 to 8 zero bits to the byte boundary (a 0
// where an entry's first bit would be ends the data). The server writes the same entries,
// without the header, to $Pref::Server::DatablockCacheFilename and keeps that file's CRC.
#include "game/gameConnection.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simDatablock.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "game/gameConnectionEvents.h"
#include "platform/platform.h"

bool GameConnection::smDataBlockCacheSaved = false;
S32 GameConnection::smDataBlockCacheCRC = -1;

namespace
{
const char* sServerCacheFileName = "";
const char* sClientCacheFileName = "";
bool sServerCacheEnabled = false;
bool sClientCacheEnabled = false;

/// The datablock at a group position, null when the member there is no datablock.
SimDataBlock* dataBlockAt(SimGroup* group, U32 index)
{
   return dynamic_cast<SimDataBlock*>(group->at(index));
}

/// The group position of the first datablock newer than key; the group size when none is.
U32 firstNewerDataBlock(SimGroup* group, S32 key)
{
   for (U32 i = 0; i < group->size(); i++)
      if (SimDataBlock* dataBlock = dataBlockAt(group, i))
         if (dataBlock->getModifiedKey() > key)
            return i;
   return group->size();
}

/// Ends the stream on a byte boundary with 1 to 8 zero bits.
void terminateCacheData(BitStream* stream)
{
   const S32 used = stream->getBitPosition() & 7;
   stream->writeInt(0, used ? 8 - used : 8);
}

/// Writes the cache data, and before it the client header, followed by zero bytes to a
/// multiple of 4.
bool writeCacheFile(const char* fileName, const U8* data, U32 size, bool withHeader, S32 crc)
{
   FileStream file;
   if (!ResourceManager || !ResourceManager->openFileForWrite(file, fileName))
   {
      Con::errorf("Failed to open file '%s'.", fileName);
      return false;
   }
   if (withHeader)
   {
      file.write(U32(GameConnection::DataBlockCacheVersion));
      file.write(size);
      file.write(U32(crc));
      file.write(U32(GameConnection::DataBlockCacheVersion));
   }
   file.write(size, data);
   const U8 zeros[4] = {};
   if (size % 4)
      file.write(4 - size % 4, zeros);
   file.close();
   return true;
}

/// Opens a client cache file and reads its header; the file's size comes back too.
bool readCacheHeader(FileStream& file, const char* fileName, U32 header[4], U32& fileSize, U32 minimumSize,
                     const char* tooSmallMessage)
{
   if (!fileName || !*fileName || !file.open(fileName, FileStream::Read))
   {
      Con::errorf("Failed to open file '%s'.", fileName ? fileName : "");
      return false;
   }
   fileSize = file.getStreamSize();
   if (fileSize < minimumSize)
   {
      Con::errorf(tooSmallMessage, fileName);
      return false;
   }
   for (U32 i = 0; i < 4; i++)
      file.read(&header[i]);
   if (header[0] != header[3])
   {
      Con::errorf("File '%s' is not a valid datablock cache.", fileName);
      return false;
   }
   if (header[0] != U32(GameConnection::DataBlockCacheVersion))
   {
      Con::errorf("Version of datablock cache file '%s' does not match version of running software.", fileName);
      return false;
   }
   return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Sending

void GameConnection::raiseMaxDataBlockModifiedKey(S32 key)
{
   if (key > mMaxDataBlockModifiedKey)
      mMaxDataBlockModifiedKey = key;
}

void GameConnection::transmitDataBlocks(S32 sequence)
{
   markAccepted();
   mDataBlockSequence = U32(sequence);
   SimGroup* group = Sim::getDataBlockGroup();
   if (!group)
      return;
   if (isLocalConnection() && !isConnectionToServer())
   {
      transmitDataBlocksLocally();
      return;
   }
   const U32 count = group->size();
   const U32 first = firstNewerDataBlock(group, mDataBlockModifiedKey);
   if (first == count)
   {
      sendConnectionMessage(DataBlocksDone, mDataBlockSequence);
      return;
   }
   mMaxDataBlockModifiedKey = mDataBlockModifiedKey;
   const U32 end = first + DataBlockWindow < count ? first + DataBlockWindow : count;
   for (U32 i = first; i < end; i++)
      postDataBlockEvent(i, count);
}

void GameConnection::transmitDataBlocksLocally()
{
   // The local client shares these very objects: each is run through its network form in
   // place and prepared as a client would prepare it.
   SimGroup* group = Sim::getDataBlockGroup();
   const U32 count = group->size();
   mMaxDataBlockModifiedKey = mDataBlockModifiedKey;
   for (U32 i = 0; i < count; i++)
   {
      SimDataBlock* dataBlock = dataBlockAt(group, i);
      if (!dataBlock)
         continue;
      raiseMaxDataBlockModifiedKey(dataBlock->getModifiedKey());
      U8 buffer[4096];
      BitStream stream(buffer, sizeof(buffer));
      dataBlock->packData(&stream);
      stream.setBitPosition(0);
      dataBlock->unpackData(&stream);
      // The statements are the server's own, not a peer's.
      dataBlock->clearPeerMarks();
      if (Con::isFunction("onDataBlockObjectReceived"))
      {
         char index[16], total[16];
         Platform::sprintf(index, sizeof(index), "%u", i);
         Platform::sprintf(total, sizeof(total), "%u", count);
         Con::executef(3, "onDataBlockObjectReceived", index, total);
      }
      char error[NetConnection::ErrorBufferSize] = "";
      dataBlock->preload(false, error);
   }
   mDataBlockModifiedKey = mMaxDataBlockModifiedKey;
   sendConnectionMessage(DataBlocksDone, mDataBlockSequence);
}

void GameConnection::postDataBlockEvent(U32 index, U32 total)
{
   SimDataBlock* dataBlock = dataBlockAt(Sim::getDataBlockGroup(), index);
   postNetEvent(new SimDataBlockEvent(dataBlock, index, total, mDataBlockSequence));
}

void GameConnection::dataBlockEventDelivered(U32 index, U32 sequence)
{
   SimGroup* group = Sim::getDataBlockGroup();
   if (!isRegistered() || sequence != mDataBlockSequence || !group)
      return;
   const U32 count = group->size();
   if (index + 1 == count)
   {
      mDataBlockModifiedKey = mMaxDataBlockModifiedKey;
      sendConnectionMessage(DataBlocksDone, mDataBlockSequence);
   }
   if (index + DataBlockWindow < count)
      postDataBlockEvent(index + DataBlockWindow, count);
}

// ---------------------------------------------------------------------------------------------
// Loading on the client

void GameConnection::addDataBlockToLoadList(SimDataBlock* dataBlock)
{
   mDataBlockLoadList.push_back(dataBlock);
   if (mDataBlockLoadList.size() == 1)
      loadNextDataBlock(true);
}

void GameConnection::forgetDataBlock(SimDataBlock* dataBlock)
{
   for (U32 i = mDataBlockLoadList.size(); i-- > 0;)
      if (mDataBlockLoadList[i] == dataBlock)
         mDataBlockLoadList.erase(i);
}

void GameConnection::handleConnectionMessage(U32 message, U32 sequence, U32 ghostCount)
{
   if (message == DataBlocksDone)
   {
      // Only a server ends a transfer.
      if (!isConnectionToServer())
      {
         setLastError("Invalid packet.");
         return;
      }
      mDataBlockLoadList.push_back(nullptr);
      mDataBlockSequence = sequence;
      if (mDataBlockLoadList.size() == 1)
         loadNextDataBlock(true);
      return;
   }
   if (message == DataBlocksDownloadDone)
   {
      if (isConnectionToServer())
      {
         setLastError("Invalid packet.");
         return;
      }
      if (sequence == mDataBlockSequence && isMethod("onDataBlocksDone"))
      {
         char text[16];
         Platform::sprintf(text, sizeof(text), "%u", sequence);
         Con::executef(this, 2, "onDataBlocksDone", text);
      }
      return;
   }
   Parent::handleConnectionMessage(message, sequence, ghostCount);
}

void GameConnection::resumeAfterDownloads()
{
   if (!mDataBlockLoadList.empty())
      loadNextDataBlock(mNumDownloadedFiles != 0);
   Parent::resumeAfterDownloads();
}

void GameConnection::loadNextDataBlock(bool newFiles)
{
   const auto logMissing = [](bool on) {
      if (ResourceManager)
         ResourceManager->setMissingFileLogging(on);
   };
   while (!mDataBlockLoadList.empty())
   {
      if (newFiles)
         logMissing(true);
      if (ResourceManager)
         ResourceManager->clearMissingFileList();

      SimDataBlock* dataBlock = mDataBlockLoadList[0];
      if (!dataBlock)
      {
         mDataBlockLoadList.erase(U32(0));
         sendConnectionMessage(DataBlocksDownloadDone, mDataBlockSequence);
         logMissing(false);
         if (sClientCacheEnabled)
            saveDatablockCache(false);
         return;
      }

      char error[NetConnection::ErrorBufferSize] = "";
      SimDataBlock::setLoadingAfterDownload(newFiles);
      const bool loaded = dataBlock->preload(false, error);
      SimDataBlock::setLoadingAfterDownload(false);
      if (!loaded)
      {
         failDataBlockLoad(error, newFiles);
         logMissing(false);
         return;
      }
      logMissing(false);
      mDataBlockLoadList.erase(U32(0));
      newFiles = true;
   }
}

void GameConnection::failDataBlockLoad(const char* error, bool newFiles)
{
   setLastError("%s", error[0] ? error : "Invalid packet.");
   if (!newFiles)
   {
      // A download brought nothing new: the error of the first failure stands.
      if (mSavedFileError[0])
         setLastError("%s", mSavedFileError);
      return;
   }
   if (isLocalConnection())
      return;
   // The files the preload looked for in vain are fetched from the server; the datablock is
   // tried again when they are in (resumeAfterDownloads).
   Platform::strncpy(mSavedFileError, getLastError(), ErrorBufferSize - 1);
   clearLastError();
   if (!requestMissingFiles())
      setLastError("%s", mSavedFileError);
}

// ---------------------------------------------------------------------------------------------
// The cache

bool GameConnection::isRecordingDataBlockCache() const
{
   return sClientCacheEnabled && mDataBlockCacheStream && !mDataBlockCacheSuspended;
}

void GameConnection::resetDatablockCache()
{
   smDataBlockCacheSaved = false;
   smDataBlockCacheCRC = -1;
}

void GameConnection::saveDatablockCache(bool serverMode)
{
   InfiniteBitStream serverStream;
   InfiniteBitStream* stream = serverMode ? &serverStream : mDataBlockCacheStream;
   if (!stream)
      return;
   if (serverMode)
   {
      SimGroup* group = Sim::getDataBlockGroup();
      if (!group)
         return;
      const U32 count = group->size();
      for (U32 i = firstNewerDataBlock(group, mDataBlockModifiedKey); i < count; i++)
         if (SimDataBlock* dataBlock = dataBlockAt(group, i))
            SimDataBlockEvent::packDataBlock(this, stream, dataBlock, i, count);
   }
   if (stream->getPosition() == 0)
      return;
   terminateCacheData(stream);

   const char* fileName = serverMode ? sServerCacheFileName : sClientCacheFileName;
   const U32 size = stream->getPosition();
   if (!fileName || !*fileName)
   {
      if (!serverMode)
         clearDataBlockCacheStream();
      return;
   }
   if (!writeCacheFile(fileName, stream->getBuffer(), size, !serverMode, mDataBlockCacheCRC))
      return;
   if (!serverMode)
      clearDataBlockCacheStream();
}

void GameConnection::clearDataBlockCacheStream()
{
   // One transfer's entries per file: the next transfer records from the start again.
   Platform::memset(mDataBlockCacheStream->getBuffer(), 0, mDataBlockCacheStream->getPosition());
   mDataBlockCacheStream->rewind();
}

void GameConnection::saveServerDatablockCache()
{
   if (!sServerCacheEnabled || smDataBlockCacheSaved)
      return;
   saveDatablockCache(true);
   smDataBlockCacheSaved = true;
   smDataBlockCacheCRC = -1;
   if (!*sServerCacheFileName)
      return;
   U32 crc = 0;
   if (ResourceManager && ResourceManager->getCrc(sServerCacheFileName, crc))
      smDataBlockCacheCRC = S32(crc);
   else
      Con::errorf("saveDatablockCache() failed to get CRC for file '%s'.", sServerCacheFileName);
}

bool GameConnection::loadDatablockCache_Begin()
{
   if (!sClientCacheEnabled)
      return false;
   if (!*sClientCacheFileName)
   {
      Con::errorf("No filename was specified for the client datablock cache.");
      return false;
   }
   FileStream file;
   U32 header[4];
   U32 fileSize = 0;
   if (!readCacheHeader(file, sClientCacheFileName, header, fileSize, DataBlockCacheHeaderSize + 1,
                        "File '%s' is too small to be a valid datablock cache."))
      return false;
   freeLoadedDataBlockCache();
   const U32 size = fileSize - DataBlockCacheHeaderSize;
   mLoadedCacheData.setSize(size);
   if (!file.read(size, mLoadedCacheData.address()))
   {
      Con::errorf("Failed to read data from file '%s'.", sClientCacheFileName);
      freeLoadedDataBlockCache();
      return false;
   }
   mLoadedCacheStream = std::make_unique<BitStream>(mLoadedCacheData.address(), S32(size));
   return true;
}

bool GameConnection::loadDatablockCache_Continue()
{
   if (!sClientCacheEnabled || !mLoadedCacheStream)
      return false;
   mDataBlockCacheSuspended = true;
   bool more = true;
   for (U32 i = 0; i < DataBlockCacheBatch && more; i++)
   {
      BitStream* stream = mLoadedCacheStream.get();
      const S32 start = stream->getBitPosition();
      if (!stream->readFlag() || !stream->isValid())
      {
         more = false;
         break;
      }
      stream->setBitPosition(start);
      SimDataBlockEvent* event = new SimDataBlockEvent;
      event->incRef();
      event->unpack(this, stream);
      if (!hasLastError())
         event->process(this);
      event->decRef();
      if (hasLastError())
      {
         // A damaged file loads no further; what loaded stays, and the connection goes on.
         Con::errorf("GameConnection::loadDatablockCache_Continue - %s in file '%s'.", getLastError(),
                     sClientCacheFileName);
         clearLastError();
         more = false;
      }
   }
   mDataBlockCacheSuspended = false;
   if (!more)
      freeLoadedDataBlockCache();
   return more;
}

void GameConnection::freeLoadedDataBlockCache()
{
   mLoadedCacheStream.reset();
   mLoadedCacheData.clear();
}

S32 GameConnection::extractDatablockCacheCRC(const char* fileName)
{
   FileStream file;
   U32 header[4];
   U32 fileSize = 0;
   if (!readCacheHeader(file, fileName, header, fileSize, DataBlockCacheMinCrcFileSize,
                        "File '%s' is not a valid datablock cache."))
      return -1;
   return S32(header[2]);
}

// ---------------------------------------------------------------------------------------------
// Script interface

void GameConnection::registerDataBlockCacheVariables()
{
   Con::addVariable("Pref::Server::DatablockCacheFilename", TypeString, &sServerCacheFileName);
   Con::addVariable("pref::Client::DatablockCacheFilename", TypeString, &sClientCacheFileName);
   Con::addVariable("Pref::Server::EnableDatablockCache", TypeBool, &sServerCacheEnabled);
   Con::addVariable("pref::Client::EnableDatablockCache", TypeBool, &sClientCacheEnabled);
}

ConsoleMethod(GameConnection, transmitDataBlocks, void, 3, 3)
{
   object->transmitDataBlocks(Platform::atoi(argv[2]));
}

ConsoleMethod(GameConnection, saveDatablockCache, void, 2, 2)
{
   object->saveServerDatablockCache();
}

ConsoleMethod(GameConnection, loadDatablockCache, void, 2, 2)
{
   if (sClientCacheEnabled && object->loadDatablockCache_Begin())
      while (object->loadDatablockCache_Continue())
         ;
}

ConsoleMethod(GameConnection, loadDatablockCache_Begin, bool, 2, 2)
{
   return object->loadDatablockCache_Begin();
}

ConsoleMethod(GameConnection, loadDatablockCache_Continue, bool, 2, 2)
{
   return object->loadDatablockCache_Continue();
}

ConsoleFunction(resetDatablockCache, void, 1, 1)
{
   GameConnection::resetDatablockCache();
}

ConsoleFunction(isDatablockCacheSaved, bool, 1, 1)
{
   return GameConnection::isDatablockCacheSaved();
}

ConsoleFunction(getDatablockCacheCRC, S32, 1, 1)
{
   return GameConnection::getServerDatablockCacheCRC();
}

ConsoleFunction(extractDatablockCacheCRC, S32, 2, 2)
{
   return GameConnection::extractDatablockCacheCRC(argv[1]);
}

ConsoleFunction(setDatablockCacheCRC, void, 2, 2)
{
   if (GameConnection* connection = GameConnection::getServerConnection())
      connection->setDataBlockCacheCRC(Platform::atoi(argv[1]));
}
