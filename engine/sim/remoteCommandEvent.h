// Remote commands: a script on one end of a connection calls a script function of the other.
// commandToServer('Name', ...) runs serverCmdName(client, ...) on the server, commandToClient
// (client, 'Name', ...) runs clientCmdName(...) on that client. The command name and any other
// tagged-string argument travel as the slot of the connection's string table; on arrival a
// tagged argument is expanded with the arguments after it as its %1..%9 values.
//
// The script functions that make, read, release and format tagged strings live here too.
#pragma once

#include "sim/netEvent.h"
#include "sim/netStringTable.h"

class RemoteCommandEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   enum
   {
      MaxRemoteCommandArgs = 20,
      CommandArgsBits = 5,
   };

   /// The arguments as posted: tagged ones become the tag byte and their slot on the
   /// connection, holding a handle to their string meanwhile.
   RemoteCommandEvent(NetConnection* connection = nullptr, S32 argc = 0, const char** argv = nullptr);
   ~RemoteCommandEvent() override;
   DECLARE_CONOBJECT(RemoteCommandEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   /// At most MaxRemoteCommandArgs arguments, the first a tag or a text with a space.
   void unpack(NetConnection* connection, BitStream* stream) override;
   /// Expands the tagged arguments and calls clientCmd... (on a connection to the server) or
   /// serverCmd... with the connection's id first.
   void process(NetConnection* connection) override;

   /// Sends the command on the connection: the first argument must be a tag; trailing empty
   /// arguments are dropped; new tagged strings are announced first. False, with a console
   /// error, when nothing was sent.
   static bool send(NetConnection* connection, S32 argc, const char** argv);

private:
   void setArgument(S32 index, const char* text);

   S32 mArgc = 0;
   char* mArgv[MaxRemoteCommandArgs] = {};
   NetStringHandle mTags[MaxRemoteCommandArgs];
};

/// Binds the script global $MasterServerAddress (default "").
void registerMasterServerAddress();
