// The choreographer datablock: its fields, its network form and the client's script file.
#include "zph/zphChoreographer.h"

#include "console/compiler.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include <cstring>

// Carries a choreographer's datablock from its script fields to the client and there runs the one
// script file it names. packData and unpackData move the four fields in one fixed order after the
// base's own data, so the two must change together. On a client, preload hands a non-empty file
// name to the script step once the base preload has succeeded; the helpers above it, with the
// resource manager, decide whether that name may reach exec.
IMPLEMENT_CO_DATABLOCK(zphChoreographerData);
ConsoleDatablockType(zphChoreographerData)

namespace
{
/// Whether the path's first component is one of this program's mod folders.
bool isUnderModFolder(const char* path)
{
   const char* slash = std::strchr(path, '/');
   if (!slash || !ResourceManager)
      return false;
   // The whole first component must match, ignoring case. For "base/fx/a.cs" the length is 4, so a
   // mod folder "base2" is no match although its first four characters are equal.
   const size_t length = size_t(slash - path);
   for (const char* mods = ResourceManager->getModPaths(); *mods;)
   {
      const char* end = std::strchr(mods, ';');
      const size_t modLength = end ? size_t(end - mods) : std::strlen(mods);
      if (modLength == length && Platform::strnicmp(mods, path, length) == 0)
         return true;
      if (!end)
         break;
      mods = end + 1;
   }
   return false;
}

bool endsWithScriptExtension(const char* path)
{
   const size_t length = std::strlen(path);
   // The length test comes first so that the pointer never falls before the start of a short text.
   // It also demands a character before the extension: "a.cs" has length 4 and passes, ".cs" has 3
   // and fails.
   return length > 3 && Platform::stricmp(path + length - 3, ".cs") == 0;
}
} // namespace

zphChoreographerData::zphChoreographerData()
   : clientScriptFile(StringTable->insert("")), clientInitFunction(StringTable->insert(""))
{
}

zphChoreographerData::zphChoreographerData(const zphChoreographerData& source, bool clone)
   : GameBaseData(source, clone), execOnNewClients(source.execOnNewClients), echoPacketUsage(source.echoPacketUsage),
     clientScriptFile(source.clientScriptFile), clientInitFunction(source.clientInitFunction)
{
}

void zphChoreographerData::registerFields()
{
   Parent::registerFields();
   addField("execOnNewClients", TypeBool, Offset(execOnNewClients, zphChoreographerData));
   addField("echoPacketUsage", TypeS8, Offset(echoPacketUsage, zphChoreographerData));
   addField("clientScriptFile", TypeFilename, Offset(clientScriptFile, zphChoreographerData));
   addField("clientInitFunction", TypeString, Offset(clientInitFunction, zphChoreographerData));
}

void zphChoreographerData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(U8(execOnNewClients ? 1 : 0));
   stream->write(echoPacketUsage);
   stream->writeString(clientScriptFile, 255);
   stream->writeString(clientInitFunction, 255);
}

void zphChoreographerData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   U8 flag = 0;
   stream->read(&flag);
   execOnNewClients = flag != 0;
   stream->read(&echoPacketUsage);
   clientScriptFile = stream->readSTString();
   clientInitFunction = stream->readSTString();
}

bool zphChoreographerData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (!server && *clientScriptFile)
      execClientScriptFile();
   return true;
}

void zphChoreographerData::execClientScriptFile()
{
   const char* name = clientScriptFile;
   // The tests stop at the first failure, so the resource manager looks up only a name that
   // already passed the extension, path and folder tests.
   if (!endsWithScriptExtension(name) || !Platform::isSafePath(name) || !isUnderModFolder(name) ||
       !ResourceManager->find(name))
   {
      Con::errorf("zphChoreographerData: refused clientScriptFile \"%s\"", name);
      return;
   }
   const bool ran = Platform::atoi(Con::executef(2, "exec", name)) != 0;
   // A zero result is reported only when the compiler also holds a syntax error; any other zero
   // from exec gives no message here.
   if (!ran && Compiler::hasSyntaxError())
      Con::errorf("zphChoreographerData: failed to exec clientScriptFile \"%s\" -- syntax error", name);
}
