/*
 * Carries one heap-held text across a connection: msg posts an event, pack writes its text, unpack
 * replaces the receiver's text with the one read, and process prints that with the source id.
 */
#include "sim/simpleMessageEvent.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "platform/platform.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_NETEVENT(SimpleMessageEvent, NetEvent::DirAny);

namespace
{
char* copyText(const char* text)
{
   const size_t length = Platform::strlen(text);
   // One extra byte takes the terminator; the caller owns the copy and frees it with delete[].
   char* copy = new char[length + 1];
   Platform::memcpy(copy, text, length + 1);
   return copy;
}
} // namespace

SimpleMessageEvent::SimpleMessageEvent(const char* message) : mMessage(message ? copyText(message) : nullptr)
{
}

SimpleMessageEvent::~SimpleMessageEvent()
{
   delete[] mMessage;
}

void SimpleMessageEvent::pack(NetConnection*, BitStream* stream)
{
   stream->writeString(getMessage());
}

void SimpleMessageEvent::unpack(NetConnection*, BitStream* stream)
{
   char buffer[BitStream::StringBufferSize];
   stream->readString(buffer);
   // An event made without a text holds null here, which delete[] accepts.
   delete[] mMessage;
   mMessage = copyText(buffer);
}

void SimpleMessageEvent::process(NetConnection*)
{
   Con::printf("RMSG %d  %s", S32(getSourceId()), getMessage());
}

ConsoleFunction(msg, void, 3, 3)
{
   NetConnection* connection = nullptr;
   // Nothing is created or posted when argv[1] finds no connection.
   if (Sim::findObject(argv[1], connection))
      connection->postNetEvent(new SimpleMessageEvent(argv[2]));
}
