// File download: a client that cannot load an object because resource files are missing asks
// its server for them, and the server streams each one back in small guaranteed-ordered chunks
// that the client writes to disk before it retries the load.
//
// The client keeps the missing-file list; FileDownloadRequestEvent asks for up to 31 of its
// names. The server answers each name it cannot send with an empty FileChunkEvent (the client
// drops that name), announces the one it sends with connection message 5 (the size), and keeps
// 32 chunks in flight: each delivered chunk sends the next. Connection message 4 tells the
// client to ask again. NetConnection's side of the exchange lives in fileDownload.cpp too.
//
// Peers are untrusted: only files of the downloadable resource kinds (NetConnection::
// isDownloadableFile), below the working directory and at most 64 MiB, are sent or written,
// and the client never overwrites a file it already has.
#pragma once

#include "sim/netConnection.h"
#include "sim/netEvent.h"

/// Client to server: the names of up to 31 missing files, in the order to try them.
class FileDownloadRequestEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   enum
   {
      CountBits = 5,
      MaxNameLength = 255,
   };

   /// Copies the first 31 names of the list.
   explicit FileDownloadRequestEvent(const Vector<char*>* names = nullptr);
   DECLARE_CONOBJECT(FileDownloadRequestEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;

   U32 getFileCount() const { return mFileCount; }
   const char* getFileName(U32 index) const { return mFileNames[index]; }

private:
   U32 mFileCount = 0;
   char mFileNames[NetConnection::MaxDownloadRequestFiles][MaxNameLength + 1];
};

/// Server to client: up to 63 bytes of the file being sent; none when the server has no such
/// file.
class FileChunkEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   enum
   {
      LengthBits = 6,
   };

   FileChunkEvent(const U8* data = nullptr, U32 length = 0);
   DECLARE_CONOBJECT(FileChunkEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;
   /// A delivered chunk sends the next one, so a fixed number stay in flight.
   void notifyDelivered(NetConnection* connection, bool madeIt) override;

private:
   U32 mChunkLength;
   U8 mData[NetConnection::MaxFileChunkSize];
};
