// The file download's events and NetConnection's two halves of it: the client's missing-file
// list, requests and saving, and the server's streaming of one file at a time.
#include "sim/fileDownload.h"

#include "console/console.h"
#include "console/namespace.h"
#include "core/stringTable.h"
#include "core/bitStream.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "platform/platformMemory.h"
#include <algorithm>

IMPLEMENT_CO_NETEVENT(FileDownloadRequestEvent, NetEvent::DirClientToServer);
IMPLEMENT_CO_NETEVENT(FileChunkEvent, NetEvent::DirServerToClient);

namespace
{
/// The resource kinds a server may hand out: images, shapes, animation sequences and frame
/// lists, interiors (and their map files), terrains, sounds, material lists and font caches. Never scripts, compiled scripts, GUI or
/// preference files, which would run on the client.
const char* const DownloadableExtensions[] = {
   ".png", ".jpg", ".gif", ".bmp", ".bm8", ".dbm", ".dts", ".dsq", ".ifl", ".dif", ".map",
   ".ter", ".wav", ".ogg", ".dml", ".uft",
};

const char* const InvalidChunkError = "Invalid file chunk from server.";
const char* const SaveError = "Couldn't open file downloaded by server.";
} // namespace

// ---- FileDownloadRequestEvent ----

FileDownloadRequestEvent::FileDownloadRequestEvent(const Vector<char*>* names)
{
   if (!names)
      return;
   mFileCount = std::min(names->size(), U32(NetConnection::MaxDownloadRequestFiles));
   for (U32 i = 0; i < mFileCount; i++)
   {
      Platform::strncpy(mFileNames[i], (*names)[i], MaxNameLength);
      mFileNames[i][MaxNameLength] = 0;
   }
}

void FileDownloadRequestEvent::pack(NetConnection*, BitStream* stream)
{
   stream->writeInt(mFileCount, CountBits);
   for (U32 i = 0; i < mFileCount; i++)
      stream->writeString(mFileNames[i], MaxNameLength);
}

void FileDownloadRequestEvent::unpack(NetConnection*, BitStream* stream)
{
   mFileCount = stream->readInt(CountBits);
   for (U32 i = 0; i < mFileCount && stream->isValid(); i++)
      stream->readString(mFileNames[i]);
}

void FileDownloadRequestEvent::process(NetConnection* connection)
{
   for (U32 i = 0; i < mFileCount; i++)
      if (connection->startSendingFile(mFileNames[i]))
         return;
   connection->startSendingFile(nullptr);
}

// ---- FileChunkEvent ----

FileChunkEvent::FileChunkEvent(const U8* data, U32 length) : mChunkLength(std::min(length, U32(NetConnection::MaxFileChunkSize)))
{
   if (data && mChunkLength)
      Platform::memcpy(mData, data, mChunkLength);
}

void FileChunkEvent::pack(NetConnection*, BitStream* stream)
{
   stream->writeInt(mChunkLength, LengthBits);
   stream->write(mChunkLength, mData);
}

void FileChunkEvent::unpack(NetConnection*, BitStream* stream)
{
   mChunkLength = stream->readInt(LengthBits);
   stream->read(mChunkLength, mData);
}

void FileChunkEvent::process(NetConnection* connection)
{
   connection->chunkReceived(mData, mChunkLength);
}

void FileChunkEvent::notifyDelivered(NetConnection* connection, bool madeIt)
{
   // A connection being deleted releases its events as delivered: nothing more is sent.
   if (madeIt && connection->isRegistered())
      connection->sendFileChunk();
}

// ---- Both sides ----

bool NetConnection::isDownloadableFile(const char* fileName, const char** reason)
{
   if (const char* unsafe = Platform::unsafePathReason(fileName))
   {
      *reason = unsafe;
      return false;
   }
   const char* dot = Platform::strrchr(fileName, '.');
   for (const char* extension : DownloadableExtensions)
      if (dot && !Platform::stricmp(dot, extension))
         return true;
   *reason = "files of its kind are never downloaded";
   return false;
}

// ---- Client ----

void NetConnection::clearMissingFileList()
{
   for (char* name : mMissingFileList)
      Memory::free(name);
   mMissingFileList.clear();
}

void NetConnection::freeFileBuffer()
{
   Memory::free(mCurrentFileBuffer);
   mCurrentFileBuffer = nullptr;
   mCurrentFileBufferSize = 0;
   mCurrentFileBufferOffset = 0;
}

bool NetConnection::requestMissingFiles()
{
   // While a pass runs its list holds the file being received: new names wait behind it.
   const bool running = !mMissingFileList.empty();
   if (!ResourceManager || !ResourceManager->getMissingFileList(mMissingFileList))
      return false;
   if (running)
      return true;
   mNumDownloadedFiles = 0;
   sendNextFileDownloadRequest();
   return true;
}

void NetConnection::sendNextFileDownloadRequest()
{
   const bool neverDownload = Con::getBoolVariable("$NetConnection::neverDownloadFiles");
   // Names found meanwhile, names a download may not create, and every name when this client
   // never downloads, are dropped from the front.
   while (!mMissingFileList.empty())
   {
      const char* name = mMissingFileList[0];
      const char* reason = nullptr;
      bool fetch = false;
      if (!neverDownload)
      {
         if (isDownloadableFile(name, &reason))
            fetch = !(ResourceManager && ResourceManager->find(name)) && !Platform::isFile(name);
         else
            Con::errorf("NetConnection::sendNextFileDownloadRequest - not asking for '%s': %s", name, reason);
      }
      if (fetch)
         break;
      Memory::free(mMissingFileList[0]);
      mMissingFileList.erase(U32(0));
   }
   if (mMissingFileList.empty())
   {
      resumeAfterDownloads();
      return;
   }
   FileDownloadRequestEvent* request = new FileDownloadRequestEvent(&mMissingFileList);
   for (U32 i = 0; i < request->getFileCount(); i++)
      Con::printf("Sending request for file %s", request->getFileName(i));
   postNetEvent(request);
}

void NetConnection::setFileDownloadSize(U32 size)
{
   if (mMissingFileList.empty() || size > U32(MaxDownloadFileSize))
   {
      setLastError("%s", InvalidChunkError);
      return;
   }
   freeFileBuffer();
   mCurrentFileBuffer = static_cast<U8*>(Memory::malloc(size));
   mCurrentFileBufferSize = size;
   Con::printf("Downloading file %s (%u bytes).", mMissingFileList[0], size);
   // An empty file is complete at once: no chunk will come for it.
   if (size == 0)
      saveDownloadedFile();
}

void NetConnection::chunkReceived(const U8* data, U32 length)
{
   if (mMissingFileList.empty())
   {
      setLastError("%s", InvalidChunkError);
      return;
   }
   if (length == 0)
   {
      // The server has no such file: it is skipped.
      freeFileBuffer();
      Memory::free(mMissingFileList[0]);
      mMissingFileList.erase(U32(0));
      return;
   }
   if (!mCurrentFileBuffer || length > mCurrentFileBufferSize - mCurrentFileBufferOffset)
   {
      setLastError("%s", InvalidChunkError);
      return;
   }
   Platform::memcpy(mCurrentFileBuffer + mCurrentFileBufferOffset, data, length);
   const U32 tenthsBefore = U32(U64(mCurrentFileBufferOffset) * 10 / mCurrentFileBufferSize);
   mCurrentFileBufferOffset += length;
   if (mCurrentFileBufferOffset == mCurrentFileBufferSize)
   {
      saveDownloadedFile();
      return;
   }
   // A line for every tenth of the file, so a long download shows that it is coming.
   const U32 tenths = U32(U64(mCurrentFileBufferOffset) * 10 / mCurrentFileBufferSize);
   if (tenths > tenthsBefore)
      Con::printf("Downloading file %s: %u%% (%u of %u bytes).", mMissingFileList[0], tenths * 10,
                  mCurrentFileBufferOffset, mCurrentFileBufferSize);
   char offset[16];
   char size[16];
   Platform::sprintf(offset, sizeof(offset), "%u", mCurrentFileBufferOffset);
   Platform::sprintf(size, sizeof(size), "%u", mCurrentFileBufferSize);
   if (Namespace::global()->lookup(StringTable->insert("onFileChunkReceived")))
      Con::executef(4, "onFileChunkReceived", mMissingFileList[0], offset, size);
}

void NetConnection::saveDownloadedFile()
{
   const char* name = mMissingFileList[0];
   Con::printf("Saving file %s.", name);
   // The name is the client's own, but the file must still be one a download may create.
   const char* reason = nullptr;
   FileStream stream;
   if (!isDownloadableFile(name, &reason) || Platform::isFile(name) || !ResourceManager ||
       !ResourceManager->openFileForWrite(stream, name))
   {
      setLastError("%s", SaveError);
      return;
   }
   const bool written = stream.write(mCurrentFileBufferSize, mCurrentFileBuffer);
   stream.close();
   if (!written)
   {
      setLastError("%s", SaveError);
      return;
   }
   // Registered again now that it is whole, so its size is known.
   ResourceManager->addCreatedPath(name);
   Memory::free(mMissingFileList[0]);
   mMissingFileList.erase(U32(0));
   mNumDownloadedFiles++;
   freeFileBuffer();
   sendNextFileDownloadRequest();
}

// ---- Server ----

void NetConnection::closeSentFile()
{
   if (mCurrentDownloadingFile && ResourceManager)
      ResourceManager->closeStream(mCurrentDownloadingFile);
   else
      delete mCurrentDownloadingFile;
   mCurrentDownloadingFile = nullptr;
}

bool NetConnection::startSendingFile(const char* fileName)
{
   if (!fileName)
   {
      sendConnectionMessage(SendNextDownloadRequest);
      return false;
   }
   closeSentFile();

   // Every name not sent is answered with an empty chunk, so the client drops it and moves
   // on; without one it would ask for the same names again and again.
   Stream* stream = nullptr;
   const char* reason = nullptr;
   if (Con::getBoolVariable("$NetConnection::neverUploadFiles"))
      Con::printf("Not sending '%s': $NetConnection::neverUploadFiles is set.", fileName);
   else if (!isDownloadableFile(fileName, &reason))
      Con::errorf("NetConnection::startSendingFile - refusing to send '%s': %s", fileName, reason);
   else if (!ResourceManager || !(stream = ResourceManager->openStream(fileName)))
      Con::printf("No such file '%s'.", fileName);
   else if (stream->getStreamSize() > U32(MaxDownloadFileSize))
   {
      Con::errorf("NetConnection::startSendingFile - refusing to send '%s': it is larger than %d bytes", fileName,
                  S32(MaxDownloadFileSize));
      ResourceManager->closeStream(stream);
      stream = nullptr;
   }
   if (!stream)
   {
      postNetEvent(new FileChunkEvent);
      return false;
   }

   Con::printf("Sending file '%s'.", fileName);
   mCurrentDownloadingFile = stream;
   mCurrentFileBufferSize = stream->getStreamSize();
   mCurrentFileBufferOffset = 0;
   sendConnectionMessage(FileDownloadSizeMessage, mCurrentFileBufferSize);
   for (U32 i = 0; i < FileChunksInFlight && mCurrentDownloadingFile; i++)
      sendFileChunk();
   return true;
}

void NetConnection::sendFileChunk()
{
   if (!mCurrentDownloadingFile)
      return;
   U32 length = MaxFileChunkSize;
   if (mCurrentFileBufferOffset + length > mCurrentFileBufferSize)
   {
      if (mCurrentFileBufferOffset == mCurrentFileBufferSize)
      {
         closeSentFile();
         return;
      }
      length = mCurrentFileBufferSize - mCurrentFileBufferOffset;
   }
   U8 data[MaxFileChunkSize];
   if (!mCurrentDownloadingFile->read(length, data) || mCurrentDownloadingFile->getStatus() != StreamOk)
   {
      // The client drops the file with the empty chunk and asks for the next.
      Con::errorf("NetConnection::sendFileChunk - could not read the file being sent");
      closeSentFile();
      postNetEvent(new FileChunkEvent);
      sendConnectionMessage(SendNextDownloadRequest);
      return;
   }
   mCurrentFileBufferOffset += length;
   postNetEvent(new FileChunkEvent(data, length));
}
