// Host-name look-ups of the address texts, off the main thread. A name is looked up on a thread
// of its own; until that thread ends, Net::lookUpAddress answers "pending" and the caller asks
// again later, so a slow name service never holds up a frame. Results are kept for later
// calls: a name found answers at once for a minute, then is looked up again in the background
// while the old address still answers; a name not found answers "failed" for a few seconds
// before it is tried again.
//
// The main thread writes a record's host before its thread starts and reads the result only
// after the thread has ended. At most MaxRunning look-ups run at once; more wait their turn.
// While a journal records or plays, names are looked up at once, as the frames of a replay
// must see every result where the recording saw it.
#include "platformLinux/linuxNet.h"
#include "console/console.h"
#include "core/vector.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformThread.h"
#include <netdb.h>
#include <netinet/in.h>

namespace
{
enum
{
   MaxRunning = 8,          ///< look-up threads at once
   MaxRecords = 64,         ///< names kept; the oldest finished one makes room
   FoundLifetime = 60000,   ///< real ms a found address answers before it is looked up again
   FailedLifetime = 5000,   ///< real ms a failed name answers "failed" before it is tried again
};

struct NameLookup
{
   char host[256];
   Net::HostResolver resolver; ///< fixed when the thread starts
   bool found;                 ///< written by the thread
   U32 result;                 ///< written by the thread: IPv4 address, network byte order
   Thread* thread;             ///< the running look-up, or null
   bool queued;                ///< waits for a free thread
   bool done;                  ///< a look-up has ended
   bool hasAddress;            ///< a look-up found address, which answers
   U32 address;
   U32 doneTime;               ///< real ms when the last look-up ended
};

// Never destroyed, so that its records stay reachable through the program's exit while their
// threads may still run.
Vector<NameLookup*>& sLookups = *new Vector<NameLookup*>;
Net::HostResolver sResolver = nullptr;
// Look-ups still running at shutdown, which their threads write into and so are never freed:
// held in a plain array (which no destructor empties) so that they stay reachable.
NameLookup* sAbandoned[4 * MaxRecords];
U32 sAbandonedCount = 0;

bool systemResolve(const char* host, U32* address)
{
   addrinfo hints = {};
   hints.ai_family = AF_INET;
   addrinfo* found = nullptr;
   const bool ok = getaddrinfo(host, nullptr, &hints, &found) == 0 && found;
   if (ok)
      *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
   if (found)
      freeaddrinfo(found);
   return ok;
}

bool resolveWith(Net::HostResolver resolver, const char* host, U32* address)
{
   return resolver ? resolver(host, address) : systemResolve(host, address);
}

void lookUpThread(void* arg)
{
   NameLookup* lookup = static_cast<NameLookup*>(arg);
   lookup->found = resolveWith(lookup->resolver, lookup->host, &lookup->result);
}

bool isBusy(const NameLookup& lookup)
{
   return lookup.thread || lookup.queued;
}

/// Takes the results of ended threads and starts waiting look-ups while threads are free.
void advanceLookups()
{
   U32 running = 0;
   for (NameLookup* lookup : sLookups)
   {
      if (lookup->thread && !lookup->thread->isAlive())
      {
         delete lookup->thread;
         lookup->thread = nullptr;
         lookup->done = true;
         lookup->doneTime = Platform::getRealMilliseconds();
         // A look-up again that finds nothing keeps the address found before.
         if (lookup->found)
         {
            lookup->hasAddress = true;
            lookup->address = lookup->result;
         }
      }
      running += lookup->thread ? 1 : 0;
   }
   for (NameLookup* lookup : sLookups)
   {
      if (running >= MaxRunning)
         break;
      if (!lookup->queued)
         continue;
      lookup->queued = false;
      lookup->resolver = sResolver;
      lookup->found = false;
      lookup->thread = new Thread(lookUpThread, lookup);
      running++;
   }
}

NameLookup* findLookup(const char* host)
{
   for (NameLookup* lookup : sLookups)
      if (!Platform::stricmp(lookup->host, host))
         return lookup;
   return nullptr;
}

/// A new record for the host, making room by dropping the oldest finished one; null when every
/// record is busy.
NameLookup* addLookup(const char* host)
{
   if (sLookups.size() >= MaxRecords)
   {
      S32 oldest = -1;
      for (U32 i = 0; i < sLookups.size(); i++)
         if (!isBusy(*sLookups[i]) && (oldest < 0 || S32(sLookups[i]->doneTime - sLookups[U32(oldest)]->doneTime) < 0))
            oldest = S32(i);
      if (oldest < 0)
         return nullptr;
      Memory::free(sLookups[U32(oldest)]);
      sLookups.erase(U32(oldest));
   }
   NameLookup* lookup = static_cast<NameLookup*>(Memory::malloc(sizeof(NameLookup)));
   *lookup = {};
   Platform::strncpy(lookup->host, host, sizeof(lookup->host) - 1);
   sLookups.push_back(lookup);
   return lookup;
}
} // namespace

namespace LinuxNet
{
Net::LookupResult lookUpHostName(const char* host, U32* address)
{
   if (Game && Game->journalMode != GameInterface::JournalOff)
      return resolveWith(sResolver, host, address) ? Net::LookupDone : Net::LookupFailed;

   advanceLookups();
   NameLookup* lookup = findLookup(host);
   if (!lookup)
   {
      lookup = addLookup(host);
      if (!lookup)
      {
         Con::errorf("Net::lookUpAddress - %d host names are being looked up already; %s waits", S32(MaxRecords), host);
         return Net::LookupPending;
      }
   }
   const U32 now = Platform::getRealMilliseconds();
   const U32 age = now - lookup->doneTime;
   if (!isBusy(*lookup) && (!lookup->done || age > (lookup->hasAddress ? U32(FoundLifetime) : U32(FailedLifetime))))
   {
      lookup->queued = true;
      advanceLookups();
   }
   if (lookup->hasAddress)
   {
      *address = lookup->address;
      return Net::LookupDone;
   }
   return isBusy(*lookup) ? Net::LookupPending : Net::LookupFailed;
}

void processNameLookups()
{
   if (!sLookups.empty())
      advanceLookups();
}

void shutdownNameLookups()
{
   // A look-up still running is left to end on its own (its record and thread are not freed,
   // since the thread writes into the record): the program does not wait for a slow name
   // service to let it quit.
   advanceLookups();
   for (NameLookup* lookup : sLookups)
      if (!lookup->thread)
         Memory::free(lookup);
      else if (sAbandonedCount < sizeof(sAbandoned) / sizeof(sAbandoned[0]))
         sAbandoned[sAbandonedCount++] = lookup;
   sLookups.clear();
}
} // namespace LinuxNet

namespace Net
{
void setHostResolver(HostResolver resolver)
{
   sResolver = resolver;
}

void forgetHostNames()
{
   advanceLookups();
   for (U32 i = 0; i < sLookups.size();)
   {
      if (isBusy(*sLookups[i]))
      {
         i++;
         continue;
      }
      Memory::free(sLookups[i]);
      sLookups.erase(i);
   }
}
} // namespace Net
