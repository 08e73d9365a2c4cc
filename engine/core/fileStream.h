// FileStream: a Stream over a system File with one 8192-byte block of the file in memory, so
// the many small reads and writes of the file formats (bytes, words, short strings) cost no
// system call. The buffer always mirrors part of one block-aligned block: the byte at file
// position p sits at index p % BufferSize. A transfer that would run past the end of the
// current block goes straight to the file instead.
//
// End of data: a read that wants bytes beyond the end delivers what exists, returns true and
// sets StreamEOS; reads in StreamEOS return false. Write-append mode opens at position 0;
// callers that append set the position to getStreamSize() themselves.
#pragma once

#include "core/stream.h"
#include "platform/platformFile.h"

class FileStream : public Stream
{
public:
   enum AccessMode
   {
      Read = File::Read,
      Write = File::Write,
      ReadWrite = File::ReadWrite,
      WriteAppend = File::WriteAppend,
   };

   enum
   {
      BufferSize = 8 * 1024,
      BufferInvalid = 0xFFFFFFFF, // buffer head while nothing is buffered
   };

   FileStream();
   ~FileStream() override;

   /// Discards any buffered data unwritten, then opens. False with the file's status on failure.
   /// Without followLink a path whose last part is a symbolic link is refused.
   bool open(const char* path, AccessMode mode, bool followLink = true);
   /// Writes a dirty buffer back and closes; nothing when already closed.
   void close();
   /// Writes the dirty buffered bytes back to the file.
   bool flush();

   bool hasCapability(Capability cap) const override;
   U32 getPosition() const override;
   bool setPosition(U32 position) override;
   /// The file size; while the buffer is dirty the larger of that and the buffered end.
   U32 getStreamSize() override;

protected:
   bool _read(U32 n, void* dst) override;
   bool _write(U32 n, const void* src) override;

private:
   FileStream(const FileStream&) = delete;
   FileStream& operator=(const FileStream&) = delete;

   bool isBuffered() const { return mBufferHead != U32(BufferInvalid); }
   void clearBuffer();
   static U32 blockStart(U32 position) { return position - position % BufferSize; }
   static U32 blockLast(U32 position) { return blockStart(position) + BufferSize - 1; }
   /// The file's status as this stream's.
   void takeFileStatus(File::Status status) { setStatus(StreamStatus(status)); }
   bool fillBuffer(U32 position);

   File mFile;
   U32 mCapabilities;
   U32 mBufferHead;     // file position of the first valid buffered byte, or BufferInvalid
   U32 mBufferPosition; // the logical position while something is buffered
   U32 mBufferTail;     // file position of the last valid buffered byte, inclusive
   bool mDirty;
   bool mEOF;           // the end of the file was met while filling
   U8 mBuffer[BufferSize];
};
