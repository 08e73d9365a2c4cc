/*
 * Turns a script call on one end of a connection into a script call on the other. The send path
 * goes from the console functions through send, which checks the command tag, trims the arguments
 * and lets the connection validate each string before it builds and posts the event. The
 * constructor copies every argument and replaces table ids with the connection's slots, because
 * the two ends number their strings separately. On arrival unpack fills the same argument array,
 * and process expands the tags in place and executes the resulting function.
 */
#include "sim/remoteCommandEvent.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "platform/platform.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_NETEVENT(RemoteCommandEvent, NetEvent::DirAny);

namespace
{
bool isTag(const char* text)
{
   return text[0] == StringTagPrefixByte;
}

// Accepts an id with or without the prefix byte, so the script functions below take both forms.
U32 tagId(const char* text)
{
   return U32(Platform::atoi(isTag(text) ? text + 1 : text));
}

/// The established connection this side started, or null.
NetConnection* findServerConnection()
{
   for (NetConnection* walk = NetConnection::getConnectionList(); walk; walk = walk->getNext())
      if (walk->isConnectionToServer())
         return walk;
   return nullptr;
}

/// Bound for scripts; nothing compiled reads it (the server query takes its masters from
/// $Pref::Master0..9).
StringTableEntry sMasterServerAddress = "";
} // namespace

RemoteCommandEvent::RemoteCommandEvent(NetConnection* connection, S32 argc, const char** argv)
{
   mGuaranteeType = GuaranteedOrdered;
   // The clamp keeps the loop inside the fixed arrays. A default-constructed event has a count of
   // 0 and touches neither argv nor the null connection.
   mArgc = argc < 0 ? 0 : (argc > MaxRemoteCommandArgs ? MaxRemoteCommandArgs : argc);
   for (S32 i = 0; i < mArgc; i++)
   {
      if (isTag(argv[i]))
      {
         // The handle member refers to the string while the event waits, since the copied argument
         // holds only a slot number.
         mTags[i] = NetStringHandle::fromId(tagId(argv[i]));
         char slot[16];
         Platform::sprintf(slot, sizeof(slot), "%c%u", StringTagPrefixByte, connection->getNetSendId(mTags[i]));
         setArgument(i, slot);
      }
      else
         setArgument(i, argv[i]);
   }
}

RemoteCommandEvent::~RemoteCommandEvent()
{
   for (char* argument : mArgv)
      delete[] argument;
}

void RemoteCommandEvent::setArgument(S32 index, const char* text)
{
   const size_t length = Platform::strlen(text);
   char* copy = new char[length + 1];
   Platform::memcpy(copy, text, length + 1);
   // The old text is freed only after the copy is made, so text may point into the argument it
   // replaces.
   delete[] mArgv[index];
   mArgv[index] = copy;
}

bool RemoteCommandEvent::send(NetConnection* connection, S32 argc, const char** argv)
{
   // The count is tested first because argv[0] is read straight after it.
   if (argc < 1 || !isTag(argv[0]) || !gNetStringTable || !gNetStringTable->lookupString(tagId(argv[0])))
   {
      Con::errorf(ConsoleLogEntry::Script, "Remote Command Error - command must be a tag.");
      return false;
   }
   if (!connection->translatesStrings())
   {
      Con::errorf(ConsoleLogEntry::Script, "Remote Command Error - connection %d does not carry tagged strings.",
                  S32(connection->getId()));
      return false;
   }
   if (argc > MaxRemoteCommandArgs)
      argc = MaxRemoteCommandArgs;
   // Only the tail is trimmed, and never the command itself: (tag, "a", "", "") sends 2 arguments,
   // while (tag, "", "b") keeps all 3.
   while (argc > 1 && !argv[argc - 1][0])
      argc--;
   // A tag no string answers to travels as an empty argument.
   const char* arguments[MaxRemoteCommandArgs];
   for (S32 i = 0; i < argc; i++)
   {
      arguments[i] = argv[i];
      if (isTag(argv[i]) && !gNetStringTable->lookupString(tagId(argv[i])))
         arguments[i] = "";
      // Must run before the event is constructed, because the constructor asks the connection for
      // each string's slot.
      connection->validateSendString(arguments[i]);
   }
   return connection->postNetEvent(new RemoteCommandEvent(connection, argc, arguments));
}

void RemoteCommandEvent::pack(NetConnection* connection, BitStream* stream)
{
   stream->writeInt(U32(mArgc), CommandArgsBits);
   for (S32 i = 0; i < mArgc; i++)
      connection->packString(stream, mArgv[i]);
}

void RemoteCommandEvent::unpack(NetConnection* connection, BitStream* stream)
{
   const S32 count = S32(stream->readInt(CommandArgsBits));
   // The 5-bit count can hold 0 to 31, so 0 and 21 to 31 have to be refused before the 20-entry
   // array is filled.
   if (count < 1 || count > MaxRemoteCommandArgs)
   {
      NetConnection::setLastError("Invalid packet.");
      return;
   }
   char buffer[NetConnection::StringArgumentSize];
   for (mArgc = 0; mArgc < count && stream->isValid(); mArgc++)
   {
      connection->unpackString(stream, buffer);
      setArgument(mArgc, buffer);
   }
   if (!isTag(mArgv[0]) && !Platform::strchr(mArgv[0], ' '))
      NetConnection::setLastError("Invalid packet.");
}

void RemoteCommandEvent::process(NetConnection* connection)
{
   if (!gNetStringTable || mArgc < 1)
      return;
   // Backwards, so that a format's values are already expanded when it is substituted.
   char buffer[NetConnection::StringArgumentSize];
   for (S32 i = mArgc - 1; i >= 0; i--)
   {
      if (!isTag(mArgv[i]))
         continue;
      const NetStringHandle string = connection->lookupRemoteString(tagId(mArgv[i]));
      // The values offered to a format are the arguments after it: with 3 arguments, the one at
      // index 0 gets 2 values, starting at index 1.
      gNetStringTable->expandString(string.getIndex(), buffer, sizeof(buffer), U32(mArgc - i - 1),
                                    const_cast<const char**>(mArgv + i + 1));
      setArgument(i, buffer);
   }

   // Whatever precedes the first space is dropped: "12 Say" arriving on the server calls
   // serverCmdSay.
   const char* space = Platform::strchr(mArgv[0], ' ');
   char function[NetConnection::StringArgumentSize + 16];
   const bool toClient = connection->isConnectionToServer();
   Platform::sprintf(function, sizeof(function), "%s%s", toClient ? "clientCmd" : "serverCmd", space ? space + 1 : "");

   // The extra entry is for the client id: function name, id and 19 remaining arguments make 21.
   const char* argv[MaxRemoteCommandArgs + 1];
   char id[16];
   S32 argc = 0;
   argv[argc++] = function;
   if (!toClient)
   {
      Platform::sprintf(id, sizeof(id), "%d", S32(connection->getId()));
      argv[argc++] = id;
   }
   for (S32 i = 1; i < mArgc; i++)
      argv[argc++] = mArgv[i];
   Con::execute(argc, argv);
}

// ---- Script functions ----

ConsoleFunction(commandToServer, void, 2, RemoteCommandEvent::MaxRemoteCommandArgs + 1)
{
   if (NetConnection* connection = findServerConnection())
      RemoteCommandEvent::send(connection, argc - 1, argv + 1);
}

ConsoleFunction(commandToClient, void, 3, RemoteCommandEvent::MaxRemoteCommandArgs + 2)
{
   NetConnection* connection = nullptr;
   if (Sim::findObject(argv[1], connection))
      RemoteCommandEvent::send(connection, argc - 2, argv + 2);
}

ConsoleFunction(addTaggedString, const char*, 2, 2)
{
   if (!gNetStringTable)
      NetStringTable::create();
   const U32 id = gNetStringTable->addString(argv[1]);
   gNetStringTable->incScriptRef(id);
   gNetStringTable->removeString(id); // the script reference alone holds it
   char* result = Con::getReturnBuffer(11);
   Platform::sprintf(result, 11, "%c%u", StringTagPrefixByte, id);
   return result;
}

ConsoleFunction(removeTaggedString, void, 2, 2)
{
   if (gNetStringTable)
      gNetStringTable->removeString(tagId(argv[1]), true);
}

ConsoleFunction(getTaggedString, const char*, 2, 2)
{
   const char* text = gNetStringTable ? gNetStringTable->lookupString(tagId(argv[1])) : nullptr;
   return text ? text : "";
}

ConsoleFunction(buildTaggedString, const char*, 2, 11)
{
   enum
   {
      ResultSize = 512,
   };
   const char* text = gNetStringTable ? gNetStringTable->lookupString(tagId(argv[1])) : nullptr;
   char* result = Con::getReturnBuffer(ResultSize);
   U32 pos = 0;
   for (; text && *text && pos < ResultSize - 1; text++)
   {
      if (text[0] == '%' && text[1] >= '1' && text[1] <= '9')
      {
         // The digit maps past the function name and the format: %1 becomes index 2, the first
         // value.
         const S32 index = text[1] - '0' + 1;
         if (index >= argc)
            break;
         const U32 length = U32(Platform::strlen(argv[index]));
         // A value that does not fit whole ends the text there instead of being cut, as does a
         // missing value. One byte stays reserved for the terminator.
         if (pos + length > ResultSize - 1)
            break;
         Platform::memcpy(result + pos, argv[index], length);
         pos += length;
         // Steps over the digit's partner; the loop's own increment takes the other character.
         text++;
      }
      else
         result[pos++] = *text;
   }
   result[pos] = 0;
   return result;
}

void registerMasterServerAddress()
{
   Con::addVariable("MasterServerAddress", TypeString, &sMasterServerAddress);
}
