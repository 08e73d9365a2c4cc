// FilterStream: forwarding to the inner stream.
#include "core/filterStream.h"

bool FilterStream::_read(U32 n, void* dst)
{
   Stream* stream = getStream();
   if (!stream)
   {
      setStatus(StreamClosed);
      return false;
   }
   const bool ok = stream->read(n, dst);
   // Copied after failures too, because callers ask this stream, not the inner one, whether the
   // end was reached.
   setStatus(stream->getStatus());
   return ok;
}

bool FilterStream::_write(U32, const void*)
{
   return false;
}

bool FilterStream::hasCapability(Capability cap) const
{
   Stream* stream = inner();
   return stream && stream->hasCapability(cap);
}

U32 FilterStream::getPosition() const
{
   // Without an inner stream the position and the size are 0, and setPosition fails.
   Stream* stream = inner();
   return stream ? stream->getPosition() : 0;
}

bool FilterStream::setPosition(U32 position)
{
   Stream* stream = getStream();
   return stream && stream->setPosition(position);
}

U32 FilterStream::getStreamSize()
{
   Stream* stream = getStream();
   return stream ? stream->getStreamSize() : 0;
}
