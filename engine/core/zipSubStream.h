// The deflate filter streams of zip volumes. ZipSubRStream inflates a member on demand from
// the volume's stream, positioned at the member's compressed data, through a 4096-byte input
// buffer; it never holds the whole member. Seeking backwards restarts the member, so readers
// should read front to back. ZipSubWStream deflates everything written to it into its inner
// stream, buffering up to 2 MB of compressed output; detaching finishes the deflate stream.
// Both use raw deflate (no zlib or gzip header), the form zip members store.
//
// How the end shows: a read that reaches the end of the member delivers what is left and
// returns true with the status still Ok; the next read returns true with end-of-stream; reads
// after that fail. Corrupt or truncated data, and data that inflates to another size than the
// member's given one, end the read with an I/O error; no read delivers bytes beyond that size.
#pragma once

#include "core/filterStream.h"

struct z_stream_s;

class ZipSubRStream : public FilterStream
{
public:
   static constexpr U32 InputBufferSize = 4096;

   ZipSubRStream();
   ~ZipSubRStream() override;

   /// Starts inflating at the inner stream's current position.
   bool attachStream(Stream* stream) override;
   void detachStream() override;
   Stream* getStream() override { return mStream; }

   void setUncompressedSize(U32 size) { mUncompressedSize = size; }

   bool hasCapability(Capability capability) const override;
   U32 getPosition() const override { return mDelivered; }
   bool setPosition(U32 position) override;
   U32 getStreamSize() override { return mUncompressedSize; }

protected:
   bool _read(U32 size, void* dst) override;
   bool _write(U32 size, const void* src) override;

private:
   /// Reads the next block of compressed input; the count read, 0 at the end or on failure.
   U32 fillInput();
   /// Inflates up to size bytes into dst; ended tells whether the deflate data ended. False,
   /// with an error, for corrupt or truncated data.
   bool inflateInto(U8* dst, U32 size, bool& ended);
   /// Back to the first byte of the member.
   bool restart();
   /// Reads and drops n bytes.
   bool skip(U32 n);

   Stream* mStream = nullptr;
   U32 mUncompressedSize = 0;
   U32 mDelivered = 0;
   U32 mStart = 0; // position of the compressed data in the inner stream
   bool mEnd = false;
   z_stream_s* mZ = nullptr;
   U8* mInput = nullptr;
};

class ZipSubWStream : public FilterStream
{
public:
   static constexpr U32 OutputBufferSize = 0x200000;

   ZipSubWStream();
   ~ZipSubWStream() override;

   bool attachStream(Stream* stream) override;
   /// Finishes the deflate stream and writes what remains to the inner stream.
   void detachStream() override;
   Stream* getStream() override { return mStream; }

   bool hasCapability(Capability capability) const override;
   bool setPosition(U32 position) override { return false; }
   U32 getStreamSize() override { return 0; }

protected:
   bool _read(U32 size, void* dst) override;
   bool _write(U32 size, const void* src) override;

private:
   /// Writes the used part of the output buffer to the inner stream and empties it.
   bool flushOutput();

   Stream* mStream = nullptr;
   z_stream_s* mZ = nullptr;
   U8* mOutput = nullptr;
};
