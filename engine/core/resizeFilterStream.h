// ResizeFilterStream: a window [start, start + size) of an inner stream, read as a stream of
// its own (stored zip members). Each read seeks the inner stream, reads and puts the inner
// position back, so several windows can share one inner stream.
//
// End of data: a read is cut at the end of the window; a read with nothing left returns false
// with StreamEOS.
#pragma once

#include "core/filterStream.h"

class ResizeFilterStream : public FilterStream
{
public:
   ResizeFilterStream();
   ~ResizeFilterStream() override;

   /// The whole inner stream as the window; status StreamEOS until data is read. Always true.
   bool attachStream(Stream* stream) override;
   void detachStream() override;
   Stream* getStream() override { return mStream; }

   /// Refused unless the window lies inside the inner stream and starts before its end.
   bool setStreamOffset(U32 startOffset, U32 streamSize);

   bool hasCapability(Capability cap) const override;
   U32 getPosition() const override { return mCurrOffset; }
   /// Past the window: position = size and false.
   bool setPosition(U32 position) override;
   U32 getStreamSize() override { return mStreamLength; }

protected:
   bool _read(U32 n, void* dst) override;

private:
   Stream* mStream;
   U32 mStartOffset;
   U32 mStreamLength;
   U32 mCurrOffset;
};
