#include "game/net/banList.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/stringEscape.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

IMPLEMENT_CONOBJECT(BanList);

BanList* gBanList = nullptr;

namespace
{
S64 now()
{
   return S64(Platform::getTime());
}

/// The address as kept: cut to the limit, and for "ip:host:port" the port replaced by "*".
void keepAddress(char out[BanList::MaxAddressLength + 1], const char* address)
{
   Platform::sprintf(out, BanList::MaxAddressLength + 1, "%s", address);
   if (Platform::strnicmp(out, "ip:", 3))
      return;
   char* colon = Platform::strchr(out + 3, ':');
   if (!colon)
      return;
   const U32 at = U32(colon - out) + 1;
   if (at < BanList::MaxAddressLength)
   {
      out[at] = '*';
      out[at + 1] = 0;
   }
   else
      out[at] = 0;
}

/// The script's integer text as 64 bits: a leading number, else 0.
S64 readInteger(const char* text)
{
   long long value = 0;
   return Platform::sscanf(text, "%lld", &value) == 1 ? S64(value) : 0;
}

/// A calendar time from the script's text. The script's integer literals are 32-bit and
/// signed, so a time past 2038 written as a literal arrives negative; as no ban ends before
/// 1970, a negative 32-bit value is read as the unsigned seconds it was.
S64 readTime(const char* text)
{
   const S64 value = readInteger(text);
   return value < 0 && value >= -0x80000000ll ? value + 0x100000000ll : value;
}
} // namespace

void BanList::create()
{
   if (!gBanList)
      gBanList = new BanList;
}

void BanList::destroy()
{
   delete gBanList;
   gBanList = nullptr;
}

void BanList::addBanAbsolute(S32 uniqueId, const char* transportAddress, S64 bannedUntil)
{
   if (bannedUntil != 0 && bannedUntil < now())
      return;
   for (Entry& entry : mEntries)
      if (entry.uniqueId == uniqueId)
      {
         entry.bannedUntil = bannedUntil;
         return;
      }
   Entry entry;
   entry.uniqueId = uniqueId;
   keepAddress(entry.transportAddress, transportAddress);
   entry.bannedUntil = bannedUntil;
   mEntries.push_back(entry);
}

void BanList::addBanRelative(S32 uniqueId, const char* transportAddress, S64 seconds)
{
   addBanAbsolute(uniqueId, transportAddress, seconds == -1 ? 0 : now() + seconds);
}

void BanList::removeBan(S32 uniqueId)
{
   for (U32 i = 0; i < mEntries.size(); i++)
      if (mEntries[i].uniqueId == uniqueId)
      {
         mEntries.erase(i);
         return;
      }
}

bool BanList::isBanned(S32 uniqueId)
{
   const S64 current = now();
   for (U32 i = 0; i < mEntries.size();)
   {
      if (mEntries[i].bannedUntil != 0 && mEntries[i].bannedUntil < current)
      {
         mEntries.erase(i);
         continue;
      }
      if (mEntries[i].uniqueId == uniqueId)
         return true;
      i++;
   }
   return false;
}

bool BanList::exportToFile(const char* fileName) const
{
   char expanded[Platform::MaxPathLength];
   FileStream stream;
   if (!Con::expandScriptFilename(expanded, sizeof(expanded), fileName) || !ResourceManager ||
       !ResourceManager->openFileForWrite(stream, expanded))
   {
      Con::errorf("BanList::export - unable to open %s for writing", fileName);
      return false;
   }
   // Escaped, a byte takes at most 4; the rest of the line is short.
   char address[(MaxAddressLength + 1) * 4];
   char line[sizeof(address) + 96];
   for (const Entry& entry : mEntries)
   {
      expandEscape(address, entry.transportAddress);
      const S32 length = Platform::sprintf(line, sizeof(line), "BanList::addAbsolute(%d, \"%s\", %lld);\r\n",
                                           entry.uniqueId, address, static_cast<long long>(entry.bannedUntil));
      stream.write(U32(length), line);
   }
   stream.close();
   return true;
}

// ---------------------------------------------------------------------------------------------
// Script functions of the namespace BanList, each on the global list.

namespace
{
void addAbsolute(SimObject*, S32, const char** argv)
{
   gBanList->addBanAbsolute(Platform::atoi(argv[1]), argv[2], readTime(argv[3]));
}

void add(SimObject*, S32, const char** argv)
{
   gBanList->addBanRelative(Platform::atoi(argv[1]), argv[2], readInteger(argv[3]));
}

void removeBan(SimObject*, S32, const char** argv)
{
   gBanList->removeBan(Platform::atoi(argv[1]));
}

bool isBanned(SimObject*, S32, const char** argv)
{
   return gBanList->isBanned(Platform::atoi(argv[1]));
}

void exportList(SimObject*, S32, const char** argv)
{
   gBanList->exportToFile(argv[1]);
}

ConsoleFunctionRegistration sAddAbsolute("BanList", "addAbsolute", addAbsolute, "", 4, 4);
ConsoleFunctionRegistration sAdd("BanList", "add", add, "", 4, 4);
ConsoleFunctionRegistration sRemoveBan("BanList", "removeBan", removeBan, "", 3, 3);
ConsoleFunctionRegistration sIsBanned("BanList", "isBanned", isBanned, "", 3, 3);
ConsoleFunctionRegistration sExport("BanList", "export", exportList, "", 2, 2);
} // namespace
