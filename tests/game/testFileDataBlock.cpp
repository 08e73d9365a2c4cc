/*
 * The file list travels as one string: packData writes it after the parent's data, unpackData
 * reads it back in the same order and interns it in the string table, and the client's preload
 * then splits it at white space and looks up each name.
 */
#include "testFileDataBlock.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "platform/platform.h"
#include <sstream>
#include <string>

IMPLEMENT_CO_DATABLOCK(TestFileDataBlock);

void TestFileDataBlock::registerFields()
{
   Parent::registerFields();
   addField("fileName", TypeString, Offset(mFileName, TestFileDataBlock));
}

void TestFileDataBlock::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeString(mFileName);
}

void TestFileDataBlock::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   char name[BitStream::StringBufferSize];
   stream->readString(name);
   mFileName = StringTable->insert(name);
}

bool TestFileDataBlock::preload(bool server, char errorBuffer[256])
{
   if (server)
      return true;
   std::string missing;
   std::istringstream names(mFileName);
   // The lookup stands before the missing.empty() test, so names after the first missing one are
   // still looked up. An empty list makes no pass and succeeds.
   for (std::string name; names >> name;)
      if (!(ResourceManager && ResourceManager->find(name.c_str())) && missing.empty())
         missing = name;
   if (!missing.empty())
   {
      Platform::sprintf(errorBuffer, 256, "TestFileDataBlock %d is missing %s.", S32(getId()), missing.c_str());
      return false;
   }
   Con::printf("TestFileDataBlock preloaded %d", S32(getId()));
   return true;
}
