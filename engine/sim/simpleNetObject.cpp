/*
 * Mirrors one text to ghosts: setMessage marks it dirty, packUpdate writes it whole whatever the
 * mask, and unpackUpdate stores and prints it.
 */
#include "sim/simpleNetObject.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "platform/platform.h"

IMPLEMENT_CO_NETOBJECT(SimpleNetObject);

SimpleNetObject::SimpleNetObject()
{
   mNetFlags = Ghostable | ScopeAlways;
   Platform::strcpy(mMessage, "Hello World!");
}

void SimpleNetObject::setMessage(const char* message)
{
   setMaskBits(MessageMask);
   Platform::strncpy(mMessage, message, sizeof(mMessage) - 1);
   // strncpy writes no terminator when the text fills the space, so the last byte is set here.
   mMessage[sizeof(mMessage) - 1] = 0;
}

U32 SimpleNetObject::packUpdate(NetConnection*, U32, BitStream* stream)
{
   stream->writeString(mMessage);
   // No state bits stay pending.
   return 0;
}

void SimpleNetObject::unpackUpdate(NetConnection*, BitStream* stream)
{
   stream->readString(mMessage);
   Con::printf("Got message: %s", mMessage);
}

ConsoleMethod(SimpleNetObject, setMessage, void, 3, 3)
{
   object->setMessage(argv[2]);
}
