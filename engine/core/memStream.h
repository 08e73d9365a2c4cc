// MemStream: a Stream over a caller-owned block of memory of fixed size. Transfers never leave
// the block. End of data: a short read or write returns false with StreamEOS; a read that ends
// exactly at the end leaves StreamOk (the next read sets StreamEOS), a write that ends there
// sets StreamEOS at once.
#pragma once

#include "core/stream.h"

class MemStream : public Stream
{
public:
   MemStream(U32 size, void* buffer, bool allowRead = true, bool allowWrite = true);
   ~MemStream() override;

   bool hasCapability(Capability cap) const override;
   U32 getPosition() const override { return mPosition; }
   /// A position beyond the size is refused (false, StreamUnknownError) but still reported by
   /// getPosition; transfers from there move nothing.
   bool setPosition(U32 position) override;
   U32 getStreamSize() override { return mBufferSize; }

   void* getBuffer() const { return mBuffer; }

protected:
   bool _read(U32 n, void* dst) override;
   bool _write(U32 n, const void* src) override;

private:
   /// Bytes between the position and the end (0 when the position lies beyond it).
   U32 bytesLeft() const { return mPosition < mBufferSize ? mBufferSize - mPosition : 0; }

   U32 mBufferSize;
   U8* mBuffer;
   U32 mCapabilities;
   U32 mPosition;
};
