// The console-message and script-event datablocks: fields and network form.
#include "zph/ce/zphEventData.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"

IMPLEMENT_CO_DATABLOCK(zphConsoleMessageData);
ConsoleDatablockType(zphConsoleMessageData)
IMPLEMENT_CO_DATABLOCK(zphScriptEventData);
ConsoleDatablockType(zphScriptEventData)

zphConsoleMessageData::zphConsoleMessageData() : message(StringTable->insert("")) {}

zphConsoleMessageData::zphConsoleMessageData(const zphConsoleMessageData& source, bool clone)
   : GameBaseData(source, clone), message(source.message)
{
}

void zphConsoleMessageData::registerFields()
{
   Parent::registerFields();
   addField("message", TypeString, Offset(message, zphConsoleMessageData));
}

void zphConsoleMessageData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeString(message, 255);
}

void zphConsoleMessageData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   message = stream->readSTString(true);
}

zphScriptEventData::zphScriptEventData()
   : methodName(StringTable->insert("")), scriptData(StringTable->insert(""))
{
}

zphScriptEventData::zphScriptEventData(const zphScriptEventData& source, bool clone)
   : GameBaseData(source, clone), methodName(source.methodName), scriptData(source.scriptData)
{
}

void zphScriptEventData::registerFields()
{
   Parent::registerFields();
   addField("methodName", TypeString, Offset(methodName, zphScriptEventData));
   addField("scriptData", TypeString, Offset(scriptData, zphScriptEventData));
}

void zphScriptEventData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeString(methodName, 255);
   stream->writeString(scriptData, 255);
}

void zphScriptEventData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   methodName = stream->readSTString(true);
   scriptData = stream->readSTString(true);
}
