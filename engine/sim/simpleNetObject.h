// SimpleNetObject: a scope-always ghosted object whose whole state is one message text. Every
// client that ghosts it prints the text each time an update of it arrives; script changes it
// with setMessage. It exercises the ghosting machinery.
#pragma once

#include "core/bitStream.h"
#include "sim/netObject.h"

class SimpleNetObject : public NetObject
{
   typedef NetObject Parent;

public:
   enum
   {
      MessageMask = 1, // the state bit of the message
   };

   SimpleNetObject();
   DECLARE_CONOBJECT(SimpleNetObject);

   /// Keeps at most 255 characters and marks the message dirty.
   void setMessage(const char* message);
   const char* getMessage() const { return mMessage; }

   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;

private:
   char mMessage[BitStream::StringBufferSize];
};
