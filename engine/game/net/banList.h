// The server's list of banned players. Server scripts ban a player by unique id (and note the
// transport address) for a number of seconds or for good, ask whether an id is banned when a
// connection is requested, lift bans, and export the list as a script of BanList::addAbsolute
// calls that restores it when executed.
//
// Bans end at a calendar time in seconds since 1970 (0: never). Times are 64-bit inside, so a
// ban ending past 2038 keeps its time; the exported text of a time that fits 32 bits is the
// same as ever, and a later one is written as its plain positive number. The script reads such
// a number as a negative 32-bit literal, which addAbsolute takes back as the unsigned seconds
// it was (no ban ends before 1970). Only the id is compared: the address is kept for the server's operator, with
// the port of an "ip:" address replaced by "*".
//
// One global list, gBanList, made at start-up, serves the script functions of the namespace
// BanList. It is never registered in the simulation.
#pragma once

#include "console/simObject.h"
#include "core/vector.h"
#include "platform/types.h"

class BanList : public SimObject
{
   typedef SimObject Parent;

public:
   enum
   {
      MaxAddressLength = 127,
   };

   struct Entry
   {
      S32 uniqueId;
      char transportAddress[MaxAddressLength + 1];
      S64 bannedUntil; ///< seconds since 1970; 0 = permanent
   };

   DECLARE_CONOBJECT(BanList);

   static void create();
   static void destroy();

   /// Adds a ban ending at an absolute time, or moves the end of the id's ban there; a time
   /// already past adds nothing.
   void addBanAbsolute(S32 uniqueId, const char* transportAddress, S64 bannedUntil);
   /// A ban of that many seconds from now; -1 is permanent.
   void addBanRelative(S32 uniqueId, const char* transportAddress, S64 seconds);
   void removeBan(S32 uniqueId);
   /// Whether the id is banned now; drops the ended bans it passes on the way.
   bool isBanned(S32 uniqueId);
   /// Writes the list as a script; false (with an error line) when the file cannot be opened.
   bool exportToFile(const char* fileName) const;

   const Vector<Entry>& getEntries() const { return mEntries; }

private:
   Vector<Entry> mEntries;
};

extern BanList* gBanList;
