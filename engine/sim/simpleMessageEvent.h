// SimpleMessageEvent: a guaranteed-ordered event that carries one text to the peer, which
// prints it. Script sends one with msg(connection, text); it exercises the event machinery.
#pragma once

#include "sim/netEvent.h"

class SimpleMessageEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   /// Keeps a copy of the text (none for an event the class registry makes).
   explicit SimpleMessageEvent(const char* message = nullptr);
   ~SimpleMessageEvent() override;
   DECLARE_CONOBJECT(SimpleMessageEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;

   const char* getMessage() const { return mMessage ? mMessage : ""; }

private:
   char* mMessage;
};
