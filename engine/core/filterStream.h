// FilterStream: a stream that reads through another one (the inner stream), for windows onto
// a part of a stream and for decompressing zip members. Every operation but write forwards to
// getStream(); filter streams are read-only unless a kind overrides _write.
#pragma once

#include "core/stream.h"

class FilterStream : public Stream
{
public:
   ~FilterStream() override {}

   virtual bool attachStream(Stream* stream) = 0;
   virtual void detachStream() = 0;
   virtual Stream* getStream() = 0;

   bool hasCapability(Capability cap) const override;
   U32 getPosition() const override;
   bool setPosition(U32 position) override;
   U32 getStreamSize() override;

protected:
   /// The inner stream's read; its status becomes this stream's.
   bool _read(U32 n, void* dst) override;
   bool _write(U32 n, const void* src) override;

private:
   Stream* inner() const { return const_cast<FilterStream*>(this)->getStream(); }
};
