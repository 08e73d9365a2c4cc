// TestFileGhost: a scope-always ghost that needs one resource file on the client, as a shape or
// a texture of a real object does. Its registration there fails while the file is missing (the
// resource manager logs the name), which sends the client's connection downloading it; once the
// file is there it registers and prints "TestFileGhost loaded NAME (N bytes)" for each.
#pragma once

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"
#include <sstream>
#include <string>

class TestFileGhost : public NetObject
{
   typedef NetObject Parent;

public:
   DECLARE_CONOBJECT(TestFileGhost);

   TestFileGhost() { mNetFlags = Ghostable | ScopeAlways; }

   static void registerFields()
   {
      Parent::registerFields();
      addField("fileName", TypeString, Offset(mFileName, TestFileGhost));
   }

   /// A ghost looks up every file of its list (names separated by spaces), so that all the
   /// missing ones are logged, and fails naming the first.
   bool onAdd() override
   {
      if (isGhost())
      {
         std::string missing;
         std::istringstream names(mFileName);
         for (std::string name; names >> name;)
         {
            if (ResourceManager && ResourceManager->find(name.c_str()))
               Con::printf("TestFileGhost loaded %s (%u bytes)", name.c_str(), ResourceManager->getSize(name.c_str()));
            else if (missing.empty())
               missing = name;
         }
         if (!missing.empty())
         {
            NetConnection::setLastError("TestFileGhost is missing %s.", missing.c_str());
            return false;
         }
      }
      return Parent::onAdd();
   }

   U32 packUpdate(NetConnection*, U32, BitStream* stream) override
   {
      stream->writeString(mFileName);
      return 0;
   }

   void unpackUpdate(NetConnection*, BitStream* stream) override
   {
      char name[BitStream::StringBufferSize];
      stream->readString(name);
      mFileName = StringTable->insert(name);
   }

   StringTableEntry mFileName = StringTable->insert("");
};
