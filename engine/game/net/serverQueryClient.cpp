// The client side of the server query: the master, packet and ping steps on the sim event
// queue, the answers' handlers, and the server list read by script.
#include "game/net/serverQuery.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "platform/platform.h"
#include "platform/platformNet.h"

namespace
{
enum
{
   // Retries are timed in virtual milliseconds. A silent master is asked at about 0, 2000 and 4000
   // ms, and given up at about 6000 ms, one more interval after its last try.
   MasterRetryTime = 2000,  // ms before a list request goes again
   MasterTries = 3,
   // These tries count repeat requests, since the first list request already asked for the packet.
   // With 1000 ms and 4 tries, a missing packet is dropped about 5000 ms after the first list
   // packet arrived.
   PacketRetryTime = 1000,  // ms before a missing list packet is asked for again
   PacketTries = 4,
   // A silent server is pinged at about 0, 800, 1600 and 2400 ms, then counts as failed at about
   // 3200 ms. Info queries use the same interval.
   PingRetryTime = 800,     // ms before a ping or query goes again
   PingTries = 4,
   QueryTries = 4,
   // The step functions look at just this many entries from the front of their list. Entries
   // further back have no running timeout yet; they move into the window as earlier ones are
   // erased.
   MaxConcurrentPings = 10,
   MaxConcurrentQueries = 2,
   PacketStepInterval = 30, // ms of sim time

   // The client's own states take the top bits of ServerInfo::status, so they can share the word
   // with the status byte from the server's info answer, whose bit 0 means dedicated and bit 1
   // password.
   StatusQuerying = 0x10000000,
   StatusRefreshing = 0x20000000,
   StatusResponded = 0x40000000,
   StatusFailed = 0x80000000,

   // Bits of QueryState::filterFlags. They are sent to the master with the first list request and
   // tested again here against what each server answers itself.
   FilterDedicated = 1,
   FilterNoPassword = 2,
   FilterCurrentVersion = 0x80,

   // TextSize matches the 256-byte buffer that readCString requires, so an array passed to it may
   // not be made smaller.
   TextSize = 256,
   StateSize = 2032,
};

// The kind decides two things: a MasterQuery applies the player's filters to answers and holds
// back info queries until the master's list has come. The other kinds skip both.
enum QueryKind
{
   MasterQuery = 0,
   BuddyQuery = 1,
   LanQuery = 2,
};

// One outstanding ping or info query. The address finds the entry when an answer arrives, and the
// key must match the latest send, so a late answer to an earlier try is ignored.
struct PingEntry
{
   NetAddress address;
   U32 generation;
   U32 key;
   U32 time; // virtual ms of the last send
   U32 tries;
   // A broadcast entry is sent once, is left out of the progress counts and times out without a
   // message.
   bool broadcast;
   bool sent = false; // a first send is due at once, whatever the clock reads
};

// A list packet that the master announced but that has not arrived. The key starts as that of the
// original list request and changes when the packet is asked for by itself.
struct PacketStatus
{
   U8 index;
   U32 key;
   U32 time;
   U32 tries;
};

// One row of the server list. The has... flags tell a field that was never filled from one that
// holds an empty text, so that a first answer is stored even when it equals the default.
struct ServerInfo
{
   U8 numPlayers = 0;
   U8 maxPlayers = 0;
   U8 numBots = 0;
   char name[DemoNetInterface::MaxServerNameLength + 1] = "";
   char gameType[TextSize] = "";
   char missionName[TextSize] = "";
   char missionType[TextSize] = "";
   char state[StateSize] = "";
   char info[TextSize] = "";
   NetAddress address = {};
   U32 version = 0;
   U32 ping = 0;
   U32 cpuSpeed = 0;
   bool favorite = false;
   // Client state in the top bits, the server's status byte in the low ones. An info answer
   // overwrites the whole word, so state needed later must be read before that.
   U32 status = 0;
   bool hasName = false;
   bool hasGameType = false;
   bool hasMissionName = false;
   bool hasMissionType = false;
   bool hasState = false;
   bool hasInfo = false;
};

// The one query in progress and its results. A master query goes from the list request to missing
// list packets, then pings, then info queries; a LAN query starts at the pings. An address moves
// from pings to finished, and to queries if its answer is accepted. Steps on the event queue and
// packet handlers both change this state, and script reads servers by index.
struct QueryState
{
   // Raised whenever the list is cleared. Scheduled steps and request keys carry it, so events and
   // answers of an earlier query are recognised and ignored.
   U32 generation = 0;
   // Not reset between queries, so consecutive requests get different keys even across a new
   // generation.
   U32 keyCounter = 0;
   bool active = false;
   bool listReceived = false;
   QueryKind kind = MasterQuery;

   // Filters.
   char gameType[TextSize] = "";
   char missionType[TextSize] = "";
   U8 queryFlags = 0;
   U8 minPlayers = 0;
   U8 maxPlayers = 255;
   U8 maxBots = 255;
   U32 regionMask = 0xFFFFFFFF;
   U32 maxPing = 0;
   U8 filterFlags = 0;
   U16 minCpu = 0;

   Vector<ServerQuery::MasterInfo> masters;
   ServerQuery::MasterInfo currentMaster = {};
   U32 masterKey = 0;
   U32 masterTime = 0;
   U32 masterTries = 0;
   bool masterSent = false;
   // Missing packets are requested from here, the master whose answer was accepted, since the
   // packet numbers refer to that master's list.
   NetAddress answeringMaster = {};

   U32 lookupsPending = 0; // favorites whose host names are being looked up
   U32 lookupRound = 0;    // counts the queries cleared or cancelled: an older look-up is dropped

   Vector<PacketStatus> packets;
   Vector<PingEntry> pings;
   Vector<PingEntry> queries;
   // Addresses whose ping is over, whether answered, refused or timed out. pushPingRequest skips
   // them, so a server named again by a later list packet is not pinged twice.
   Vector<NetAddress> finished;
   Vector<ServerInfo> servers;
   // pingsTotal and serversPinged are the denominators of the two halves of the progress bar;
   // broadcasts are not counted in pingsTotal.
   U32 pingsTotal = 0;
   U32 serversPinged = 0;
};

QueryState sQuery;

bool sameAddress(const NetAddress& a, const NetAddress& b)
{
   return a.type == b.type && a.port == b.port && Platform::memcmp(a.netNum, b.netNum, 4) == 0;
}

bool isFinished(const NetAddress& address)
{
   for (const NetAddress& done : sQuery.finished)
      if (sameAddress(done, address))
         return true;
   return false;
}

void markFinished(const NetAddress& address)
{
   if (!isFinished(address))
      sQuery.finished.push_back(address);
}

S32 findEntry(const Vector<PingEntry>& list, const NetAddress& address)
{
   for (U32 i = 0; i < list.size(); i++)
      if (sameAddress(list[i].address, address))
         return S32(i);
   return -1;
}

// The result points into the servers vector. Adding or removing a server may move the records, so
// look it up again afterwards instead of keeping the pointer.
ServerInfo* findServer(const NetAddress& address)
{
   for (ServerInfo& server : sQuery.servers)
      if (sameAddress(server.address, address))
         return &server;
   return nullptr;
}

ServerInfo* findOrAddServer(const NetAddress& address)
{
   if (ServerInfo* server = findServer(address))
      return server;
   sQuery.servers.push_back(ServerInfo());
   sQuery.servers.last().address = address;
   return &sQuery.servers.last();
}

void removeServer(const NetAddress& address)
{
   for (U32 i = 0; i < sQuery.servers.size(); i++)
      if (sameAddress(sQuery.servers[i].address, address))
      {
         sQuery.servers.erase(i);
         return;
      }
}

// Cuts the text to size - 1 characters. The terminator is written by hand because strncpy adds
// none when the text fills the space; size must be at least 1.
void setText(char* field, U32 size, const char* text)
{
   Platform::strncpy(field, text, size - 1);
   field[size - 1] = 0;
}

// The text lives in one static buffer that the next call overwrites. Use it at once, and not twice
// in one print call.
const char* addressText(const NetAddress& address)
{
   static char text[256];
   Net::addressToString(&address, text);
   return text;
}

U32 nextKey()
{
   return ++sQuery.keyCounter;
}

// Packs the 32-bit key of a packet: generation 3 and key 5 give 0x00030005. Both parts wrap at 16
// bits, so the comparison of answers must use this function too and not the raw counters.
U32 keyOf(U32 generation, U32 key)
{
   return (generation << 16) | (key & 0xFFFF);
}

// The signed difference keeps this right when the millisecond clock wraps: from 0xFFFFFF00 to
// 0x00000300 is 1024 ms, which is over 800. The comparison is strict, so exactly 800 ms after a
// send is not yet due.
bool isDue(bool sent, U32 lastTime, U32 interval, U32 now)
{
   return !sent || S32(now - lastTime) > S32(interval);
}

/// Calls a global script callback when the script defines it.
void callback(S32 argc, const char* function, const char* a = nullptr, const char* b = nullptr, const char* c = nullptr)
{
   // argc counts the function name as well, so a callback with three texts passes 4.
   if (Con::isFunction(function))
      Con::executef(argc, function, a, b, c);
}

// Progress runs from 0 to 1: pings fill the first half, info queries the second. The callback runs
// script, which may start or cancel a query, so callers should not rely on earlier pointers into
// sQuery after it.
void reportStatus(const char* status, const char* message, F32 progress)
{
   char text[32];
   Platform::sprintf(text, sizeof(text), "%g", progress);
   callback(4, "onServerQueryStatus", status, message, text);
}

// Starts a new generation with empty lists. The new generation silences scheduled steps and late
// answers, and the new round does the same for favorites' look-ups. The filters, kind and active
// flag are left for the caller to set.
void clearServerList()
{
   sQuery.generation++;
   sQuery.lookupsPending = 0;
   sQuery.lookupRound++;
   sQuery.packets.clear();
   sQuery.servers.clear();
   sQuery.finished.clear();
   sQuery.pings.clear();
   sQuery.queries.clear();
   sQuery.pingsTotal = 0;
   sQuery.serversPinged = 0;
}

/// Whether the query waits for more servers to ping: a master's list, or favorites whose host
/// names are being looked up.
bool isWaiting()
{
   // While this holds, an empty ping list does not mean the pinging is over: processPingStep keeps
   // running, starts no info queries and reports no end. A cancelled master query stops waiting
   // because active is false.
   return (sQuery.kind == MasterQuery && !sQuery.listReceived && sQuery.active) || sQuery.lookupsPending > 0;
}

/// The most servers waiting to be pinged at once.
const U32 MaxPendingPings = 4096;

// Queues a ping; nothing is sent here. The entry goes out at once when processPingStep reaches it,
// because sent is false. Key and time stay 0 until then.
void pushPingRequest(const NetAddress& address)
{
   if (isFinished(address))
      return;
   sQuery.pings.push_back(PingEntry{address, sQuery.generation, 0, 0, PingTries, false, false});
   sQuery.pingsTotal++;
}

// One try, so the entry is sent once and then stays for PingRetryTime. Keeping it in pings holds
// the query open meanwhile, as handleGamePingResponse ignores answers when that list is empty.
void pushPingBroadcast(const NetAddress& address)
{
   if (!isFinished(address))
      sQuery.pings.push_back(PingEntry{address, sQuery.generation, 0, 0, 1, true, false});
}

// Reports the second half of the progress, and nothing while pings are still waiting. With 4
// servers pinged and 2 queries left it gives 2 / 8 + 0.5 = 0.75; with none pinged it gives 0.5 and
// avoids dividing by zero.
void updateQueryProgress()
{
   if (!sQuery.pings.empty())
      return;
   const U32 left = sQuery.queries.size();
   char text[64];
   Platform::sprintf(text, sizeof(text), "Querying servers: %d left...", S32(left));
   const F32 progress = sQuery.serversPinged ? F32(sQuery.serversPinged - left) / F32(sQuery.serversPinged * 2) + 0.5f
                                             : 0.5f;
   reportStatus("query", text, progress);
}

void updatePingProgress()
{
   if (sQuery.pings.empty())
   {
      updateQueryProgress();
      return;
   }
   // Broadcasts are left out because pingsTotal does not contain them. When they are all that
   // remains, the text says that LAN servers are awaited.
   U32 left = 0;
   for (const PingEntry& entry : sQuery.pings)
      left += entry.broadcast ? 0 : 1;
   char text[64];
   if (left)
      Platform::sprintf(text, sizeof(text), "Pinging servers: %d left...", S32(left));
   else
      Platform::strcpy(text, "Waiting for lan servers...");
   // The first half of the progress: with 10 pings in total and 4 left it gives 6 / 20 = 0.3. A
   // query with just a broadcast has a total of 0 and reports 0.
   const F32 progress = sQuery.pingsTotal ? F32(sQuery.pingsTotal - left) / F32(sQuery.pingsTotal * 2) : 0.0f;
   reportStatus("ping", text, progress);
}

void processPingStep(U32 generation, bool reschedule);
void processMasterStep(U32 generation);
void processPacketStep(U32 generation);

// The three step events keep the generation they were posted for. The step compares it with the
// current one and returns, so a chain of events ends by itself once the list is cleared.
class ProcessPingEvent : public SimEvent
{
public:
   explicit ProcessPingEvent(U32 generation) : mGeneration(generation) {}
   void process(SimObject*) override { processPingStep(mGeneration, true); }

private:
   U32 mGeneration;
};

class ProcessMasterQueryEvent : public SimEvent
{
public:
   explicit ProcessMasterQueryEvent(U32 generation) : mGeneration(generation) {}
   void process(SimObject*) override { processMasterStep(mGeneration); }

private:
   U32 mGeneration;
};

class ProcessPacketEvent : public SimEvent
{
public:
   explicit ProcessPacketEvent(U32 generation) : mGeneration(generation) {}
   void process(SimObject*) override { processPacketStep(mGeneration); }

private:
   U32 mGeneration;
};

// Chooses the next master and resets its retry state; false when none is left. The search starts
// at a position taken from the sim time and goes round once. With regions 2, 4, 2, wanted region 2
// and time 7, it starts at 7 % 3 = 1 and picks index 2. Without a match the start itself is used.
bool pickMaster()
{
   // This must come first: the start position below is a remainder by the number of masters.
   if (sQuery.masters.empty())
      return false;
   const U32 region = U32(Con::getIntVariable("$pref::Net::RegionMask"));
   const U32 count = sQuery.masters.size();
   const U32 start = Sim::getCurrentTime() % count;
   U32 chosen = start;
   bool inRegion = false;
   for (U32 i = 0; i < count; i++)
      if (sQuery.masters[(start + i) % count].region == region)
      {
         chosen = (start + i) % count;
         inRegion = true;
         break;
      }
   sQuery.currentMaster = sQuery.masters[chosen];
   if (inRegion)
      Con::printf("Found master server %s in same region.", addressText(sQuery.currentMaster.address));
   else
      Con::printf("No master servers found in this region, trying %s.", addressText(sQuery.currentMaster.address));
   sQuery.masterKey = 0;
   sQuery.masterTime = 0;
   // Makes the first request to this master due at once, without waiting for MasterRetryTime.
   sQuery.masterSent = false;
   sQuery.masterTries = MasterTries;
   return true;
}

// Writes one list request; the order and widths of the fields are the packet's format. The first
// request carries the filters, while a repeat request for one packet sends zeros and empty texts
// and relies on its packet number.
void sendListRequest(const NetAddress& to, U8 flags, U32 key, U8 packetIndex, bool withFilters)
{
   BitStream* out = ServerQuery::beginPacket(DemoNetInterface::MasterServerListRequest, flags, key);
   out->write(packetIndex);
   ServerQuery::writeCString(out, withFilters ? sQuery.gameType : "");
   ServerQuery::writeCString(out, withFilters ? sQuery.missionType : "");
   out->write(U8(withFilters ? sQuery.minPlayers : 0));
   out->write(U8(withFilters ? sQuery.maxPlayers : 0));
   out->write(U32(withFilters ? sQuery.regionMask : 0));
   // The build version goes out just when the player filters by current version; otherwise the
   // field is 0.
   out->write(U32(withFilters && (sQuery.filterFlags & FilterCurrentVersion) ? DemoNetInterface::BuildVersion : 0));
   out->write(U8(withFilters ? sQuery.filterFlags : 0));
   out->write(U8(withFilters ? sQuery.maxBots : 0));
   out->write(U16(withFilters ? sQuery.minCpu : 0));
   out->write(U8(0)); // no buddies
   ServerQuery::sendPacket(&to, out);
}

// Asks the current master, moves on to another when its tries are used up, and posts itself again.
// The chain ends when the list has arrived, the query was cancelled or replaced, or no master is
// left.
void processMasterStep(U32 generation)
{
   if (generation != sQuery.generation || !sQuery.active || sQuery.listReceived)
      return;
   const U32 now = Platform::getVirtualMilliseconds();
   if (isDue(sQuery.masterSent, sQuery.masterTime, MasterRetryTime, now))
   {
      if (sQuery.masterTries == 0)
      {
         Con::printf("Server list request to %s timed out.", addressText(sQuery.currentMaster.address));
         // A master that timed out is removed from the query's own copy of the list, so pickMaster
         // cannot choose it again and the search ends after the last one.
         for (U32 i = 0; i < sQuery.masters.size(); i++)
            if (sameAddress(sQuery.masters[i].address, sQuery.currentMaster.address))
            {
               sQuery.masters.erase(i);
               break;
            }
         if (!pickMaster())
         {
            Con::errorf("There are no more master servers to try!");
            reportStatus("done", "No master servers found.", 0.0f);
            return;
         }
         reportStatus("update", "Switching master servers...", 0.0f);
      }
      // Reached for a retry as well as right after a switch, where pickMaster has set the tries
      // anew. The new key makes an answer to an earlier request fail the key test.
      sQuery.masterTries--;
      sQuery.masterKey = nextKey();
      sQuery.masterTime = now;
      sQuery.masterSent = true;
      // 0xFF stands in place of a packet number here; requests for a missing packet put its index
      // there.
      sendListRequest(sQuery.currentMaster.address, sQuery.queryFlags, keyOf(sQuery.generation, sQuery.masterKey), 0xFF,
                      true);
      Con::printf("Requesting the server list from master server %s (%d tries left)...",
                  addressText(sQuery.currentMaster.address), S32(sQuery.masterTries));
      // With three tries this is true from the second request on, when 1 or 0 tries are left.
      if (sQuery.masterTries < 2)
         reportStatus("update", "Retrying the master server...", 0.0f);
   }
   Sim::postEvent(Sim::getRootGroup(), new ProcessMasterQueryEvent(generation), Sim::getTargetTime() + 1);
}

// Asks again for list packets that are overdue and drops those out of tries. Pinging starts when
// none is missing any more, so one lost packet delays the pings but cannot hold them up for good.
void processPacketStep(U32 generation)
{
   if (generation != sQuery.generation || !sQuery.active)
      return;
   const U32 now = Platform::getVirtualMilliseconds();
   for (U32 i = 0; i < sQuery.packets.size();)
   {
      PacketStatus& packet = sQuery.packets[i];
      if (!isDue(true, packet.time, PacketRetryTime, now))
      {
         i++;
         continue;
      }
      if (packet.tries > 0)
      {
         Con::printf("Rerequesting server list packet #%d...", S32(packet.index) + 1);
         // The entry remembers the new key, so the handler takes the answer to this repeat request
         // and refuses a late copy of the packet sent for the old key.
         packet.key = nextKey();
         packet.tries--;
         packet.time = now;
         sendListRequest(sQuery.answeringMaster, sQuery.queryFlags, keyOf(sQuery.generation, packet.key), packet.index,
                         false);
         i++;
      }
      else
      {
         Con::printf("Server list packet #%d timed out.", S32(packet.index) + 1);
         // The index is not advanced after an erase, since another entry now stands at this place.
         // The loops over pings and queries below do the same.
         sQuery.packets.erase(i);
      }
   }
   // Also true at once for a list of a single packet, which goes straight to pinging.
   if (sQuery.packets.empty())
      processPingStep(generation, true);
   else
      Sim::postEvent(Sim::getRootGroup(), new ProcessPacketEvent(generation), Sim::getTargetTime() + PacketStepInterval);
}

// Drives both pings and info queries, and posts itself again until both lists are empty and
// nothing more is awaited. Info queries start after the last ping is settled. Answers are handled
// elsewhere; they remove entries from these lists, and this step notices it on its next run.
void processPingStep(U32 generation, bool reschedule)
{
   if (generation != sQuery.generation)
      return;
   // Taken once for the whole step, so the ping loop and the start of the info queries act on the
   // same answer.
   const bool waiting = isWaiting();
   const U32 now = Platform::getVirtualMilliseconds();

   for (U32 i = 0; i < sQuery.pings.size() && i < MaxConcurrentPings;)
   {
      PingEntry& entry = sQuery.pings[i];
      if (!isDue(entry.sent, entry.time, PingRetryTime, now))
      {
         i++;
         continue;
      }
      if (entry.tries > 0)
      {
         entry.tries--;
         // Key and time belong to this send. The handler checks the one and measures the ping from
         // the other, so both must be set anew for a retry.
         entry.key = nextKey();
         entry.time = now;
         entry.sent = true;
         if (entry.broadcast)
            Con::printf("LAN server ping: %s...", addressText(entry.address));
         else
            Con::printf("Pinging Server %s (%d)...", addressText(entry.address), S32(entry.tries));
         BitStream* out =
            ServerQuery::beginPacket(DemoNetInterface::GamePingRequest, 0, keyOf(entry.generation, entry.key));
         ServerQuery::sendPacket(&entry.address, out);
         i++;
      }
      else
      {
         if (!entry.broadcast)
            Con::printf("Ping to server %s timed out.", addressText(entry.address));
         // A server already listed, such as a favorite or one being refreshed, stays in the list
         // as failed. One known by its address alone was not listed yet and leaves no row.
         if (ServerInfo* server = findServer(entry.address))
            server->status = StatusFailed;
         markFinished(entry.address);
         sQuery.pings.erase(i);
         if (!waiting)
            updatePingProgress();
      }
   }

   if (sQuery.pings.empty() && !waiting)
   {
      for (U32 i = 0; i < sQuery.queries.size() && i < MaxConcurrentQueries;)
      {
         PingEntry& entry = sQuery.queries[i];
         if (!isDue(entry.sent, entry.time, PingRetryTime, now))
         {
            i++;
            continue;
         }
         ServerInfo* server = findServer(entry.address);
         // The server may have left the list while its query was waiting; the query is then
         // dropped without a send.
         if (!server)
         {
            sQuery.queries.erase(i);
            continue;
         }
         if (entry.tries > 0)
         {
            entry.time = now;
            entry.sent = true;
            entry.key = nextKey();
            entry.tries--;
            Con::printf("Querying Server %s (%d)...", addressText(entry.address), S32(entry.tries));
            BitStream* out =
               ServerQuery::beginPacket(DemoNetInterface::GameInfoRequest, 0, keyOf(entry.generation, entry.key));
            ServerQuery::sendPacket(&entry.address, out);
            // Added with |= so that StatusRefreshing survives until the info answer, which skips
            // the filters because of it.
            server->status |= StatusQuerying;
            i++;
         }
         else
         {
            Con::printf("Query to server %s timed out.", addressText(entry.address));
            // Plain assignment clears the querying and refreshing bits together with the old
            // status byte.
            server->status = StatusFailed;
            sQuery.queries.erase(i);
         }
      }
      // The end of the chain: this return posts no further event. The count includes servers that
      // are listed as failed.
      if (sQuery.queries.empty())
      {
         char text[64];
         const U32 count = sQuery.servers.size();
         if (count == 0)
            Platform::strcpy(text, "No servers found.");
         else if (count == 1)
            Platform::strcpy(text, "One server found.");
         else
            Platform::sprintf(text, sizeof(text), "%d servers found.", S32(count));
         reportStatus("done", text, 1.0f);
         return;
      }
   }
   if (reschedule)
      Sim::postEvent(Sim::getRootGroup(), new ProcessPingEvent(generation), Sim::getTargetTime() + 1);
}

/// Lists a favorite under its name and pings it.
void addFavorite(const NetAddress& address, const char* name)
{
   ServerInfo* server = findOrAddServer(address);
   setText(server->name, sizeof(server->name), name);
   // Keeps the player's own name for the favorite: the ping answer stores the server's name just
   // where hasName is still false.
   server->hasName = true;
   server->favorite = true;
   pushPingRequest(address);
}

/// Waits for a favorite's host name; the favorite joins the query of its generation once found.
class FavoriteLookupEvent : public SimEvent
{
public:
   FavoriteLookupEvent(U32 round, const char* name, const char* address) : mRound(round)
   {
      setText(mName, sizeof(mName), name);
      setText(mAddress, sizeof(mAddress), address);
   }
   void process(SimObject*) override
   {
      // The round is tested instead of the generation because cancelling and stopping keep the
      // generation. It must come before the decrement below: those calls have already set
      // lookupsPending to 0, and lowering it again would wrap it and keep isWaiting true.
      if (mRound != sQuery.lookupRound)
         return;
      NetAddress address;
      const Net::LookupResult found = Net::lookUpAddress(mAddress, &address);
      if (found == Net::LookupPending)
      {
         Sim::postEvent(Sim::getRootGroup(), new FavoriteLookupEvent(mRound, mName, mAddress),
                        Sim::getTargetTime() + ServerQuery::LookupPollInterval);
         return;
      }
      // A failed look-up is counted off too, otherwise the query would wait for it without end.
      sQuery.lookupsPending--;
      if (found == Net::LookupDone)
         addFavorite(address, mName);
   }

private:
   U32 mRound;
   char mName[DemoNetInterface::MaxServerNameLength + 1];
   char mAddress[TextSize];
};

// Reads entries of the form name, tab, address. Entries with a known address are queued now; those
// whose host name is still being looked up are counted in lookupsPending and followed by an event.
// Call it after clearServerList, which would wipe both.
void loadFavorites()
{
   S32 count = Con::getIntVariable("$pref::Client::ServerFavoriteCount");
   if (count < 0)
   {
      Con::setIntVariable("$pref::Client::ServerFavoriteCount", 0);
      count = 0;
   }
   for (S32 i = 0; i < count; i++)
   {
      char name[48];
      Platform::sprintf(name, sizeof(name), "Pref::Client::ServerFavorite%d", i);
      const char* value = Con::getVariable(name);
      const char* tab = Platform::strchr(value, '\t');
      // An entry without a tab, or with an empty name before it, is skipped.
      if (!tab || tab == value)
         continue;
      char serverName[DemoNetInterface::MaxServerNameLength + 1];
      const U32 maxLength = DemoNetInterface::MaxServerNameLength;
      // The value holds more than the name, so the length is limited by hand: a 30-character name
      // is cut to 24, which leaves room for the terminator.
      const U32 nameLength = U32(tab - value) < maxLength ? U32(tab - value) : maxLength;
      Platform::memcpy(serverName, value, nameLength);
      serverName[nameLength] = 0;
      char addressString[TextSize];
      setText(addressString, sizeof(addressString), tab + 1);
      NetAddress address;
      const Net::LookupResult found = Net::lookUpAddress(addressString, &address);
      if (found == Net::LookupDone)
         addFavorite(address, serverName);
      else if (found == Net::LookupPending)
      {
         sQuery.lookupsPending++;
         Sim::postEvent(Sim::getRootGroup(), new FavoriteLookupEvent(sQuery.lookupRound, serverName, addressString),
                        Sim::getTargetTime() + ServerQuery::LookupPollInterval);
      }
   }
}

// Keeps the low 8 bits of the number, so 255 is the largest value that arrives unchanged; 256
// becomes 0.
U8 argU8(const char* text)
{
   return U8(Platform::atoi(text));
}

/// Takes the master list into the query and asks the first master; while a master's host name
/// is being looked up, it waits for it.
void startMasterQuery(U32 generation);

class MasterListEvent : public SimEvent
{
public:
   explicit MasterListEvent(U32 generation) : mGeneration(generation) {}
   void process(SimObject*) override { startMasterQuery(mGeneration); }

private:
   U32 mGeneration;
};

void startMasterQuery(U32 generation)
{
   // The active test covers a cancel made while host names were being looked up, or by the status
   // callback in queryMasterServer.
   if (generation != sQuery.generation || !sQuery.active)
      return;
   bool pending = false;
   ServerQuery::getMasterServerList(sQuery.masters, &pending);
   if (pending)
   {
      Sim::postEvent(Sim::getRootGroup(), new MasterListEvent(generation),
                     Sim::getTargetTime() + ServerQuery::LookupPollInterval);
      return;
   }
   if (pickMaster())
      processMasterStep(generation);
   else
      Con::errorf("No master servers found!");
}

/// The refresh of one server, once its address is known.
void refreshServer(const NetAddress& address)
{
   // The list and generation are kept, as a refresh updates one row in place. It sets active again
   // because an earlier cancel may have cleared it.
   sQuery.active = true;
   if (ServerInfo* server = findServer(address))
      server->status = StatusRefreshing;
   // The address must leave finished first, or pushPingRequest would skip it and the refresh would
   // send nothing.
   for (U32 i = 0; i < sQuery.finished.size(); i++)
      if (sameAddress(sQuery.finished[i], address))
      {
         sQuery.finished.erase(i);
         break;
      }
   reportStatus("start", "Refreshing server...", 0.0f);
   sQuery.pingsTotal = 0;
   sQuery.serversPinged = 0;
   pushPingRequest(address);
   processPingStep(sQuery.generation, true);
}

/// querySingleServer's address text: refreshed at once when it is an address, else once its
/// host name is found (it waits here meanwhile).
bool refreshServer(const char* text)
{
   NetAddress address;
   // False means that the look-up is still pending and the caller should try again later. A bad
   // address is reported and returns true, so it is not retried.
   const Net::LookupResult found = Net::lookUpAddress(text, &address);
   if (found == Net::LookupDone)
      refreshServer(address);
   else if (found == Net::LookupFailed)
      Con::errorf("querySingleServer - bad address: %s", text);
   return found != Net::LookupPending;
}

// Keeps its own copy of the address text, since argv's texts do not outlast the script call.
class RefreshLookupEvent : public SimEvent
{
public:
   explicit RefreshLookupEvent(const char* text) { setText(mText, sizeof(mText), text); }
   void process(SimObject*) override
   {
      if (!refreshServer(mText))
         Sim::postEvent(Sim::getRootGroup(), new RefreshLookupEvent(mText),
                        Sim::getTargetTime() + ServerQuery::LookupPollInterval);
   }

private:
   char mText[TextSize];
};
} // namespace

U32 ServerQuery::getQueryGeneration()
{
   return sQuery.generation;
}

// ---- Answers ----

void ServerQuery::handleGameTypesResponse(BitStream* stream)
{
   Con::printf("Received game type list from the master server.");
   // Both lists are read whole first, each text ended by its terminator: one that claims more
   // texts than it carries is refused before any callback runs.
   Vector<char> texts[2];
   // The texts of a list are joined in one vector with their terminators: ctf and dm take 7
   // characters and start at 0 and 4. The stream is tested before each text, so a count larger
   // than the data ends the loop early.
   for (Vector<char>& list : texts)
   {
      U8 count = 0;
      stream->read(&count);
      for (U32 i = 0; i < count && stream->isValid(); i++)
      {
         char text[TextSize];
         readCString(stream, text);
         for (const char* c = text;; c++)
         {
            list.push_back(*c);
            if (!*c)
               break;
         }
      }
   }
   if (!stream->isValid())
   {
      Con::errorf("ServerQuery - the game type list is cut short; refused.");
      return;
   }
   const char* const callbacks[2][2] = {{"onClearGameTypes", "onAddGameType"},
                                        {"onClearMissionTypes", "onAddMissionType"}};
   for (U32 kind = 0; kind < 2; kind++)
   {
      callback(1, callbacks[kind][0]);
      // Steps from text to text by length plus terminator; an empty text takes one character, so
      // the loop still moves on.
      for (U32 at = 0; at < texts[kind].size(); at += U32(Platform::strlen(&texts[kind][at])) + 1)
         callback(2, callbacks[kind][1], &texts[kind][at]);
   }
}

// Takes one packet of the master's list and queues its servers for pinging. The first accepted
// packet ends the master step and records which others are missing; later ones tick off their
// entry.
void ServerQuery::handleMasterServerListResponse(const NetAddress*, U32 key, BitStream* stream)
{
   U8 index = 0, packetCount = 0;
   U16 serverCount = 0;
   stream->read(&index);
   stream->read(&packetCount);
   stream->read(&serverCount);
   if (!stream->isValid())
      return;
   S32 pending = -1;
   // Before the list has started, the answer must match the latest list request. Afterwards it
   // must match the key kept for that packet index, and an index that is not missing, such as a
   // duplicate, is ignored.
   U32 expected = sQuery.masterKey;
   if (sQuery.listReceived)
   {
      for (U32 i = 0; i < sQuery.packets.size(); i++)
         if (sQuery.packets[i].index == index)
            pending = S32(i);
      if (pending < 0)
         return;
      expected = sQuery.packets[U32(pending)].key;
   }
   if (key != keyOf(sQuery.generation, expected))
      return;

   // Each server takes 6 bytes: a list that claims more than it carries is refused whole.
   const S32 bytesLeft = stream->getReadByteSize();
   // For example, 200 servers need 1200 bytes. The largest count, 65535, gives 393210, so the
   // product fits an S32.
   if (S32(serverCount) * 6 > bytesLeft)
   {
      Con::errorf("ServerQuery - a server list packet claims %d servers but carries %d bytes for them; refused.",
                  S32(serverCount), bytesLeft);
      return;
   }
   Con::printf("Received server list packet %d of %d from the master server (%d servers).", S32(index) + 1,
               S32(packetCount), S32(serverCount));
   for (U32 i = 0; i < serverCount; i++)
   {
      U8 ip[4];
      U16 port = 0;
      stream->read(4, ip);
      stream->read(&port);
      char text[64];
      Platform::sprintf(text, sizeof(text), "IP:%d.%d.%d.%d:%d", ip[0], ip[1], ip[2], ip[3], S32(port));
      // A master's lists may not grow the ping queue without bound: past the cap the rest of
      // the list is dropped.
      if (sQuery.pings.size() >= MaxPendingPings)
      {
         Con::errorf("ServerQuery - the master's list holds more servers than %d waiting pings; the rest are dropped.",
                     S32(MaxPendingPings));
         break;
      }
      NetAddress address;
      if (Net::stringToAddress(text, &address))
         pushPingRequest(address);
   }
   if (sQuery.listReceived)
   {
      // Reached after a list cut off at the cap too, so the packet counts as received and is not
      // asked for again.
      sQuery.packets.erase(U32(pending));
      return;
   }
   // These are set before processPacketStep runs below: it sends repeat requests to
   // answeringMaster, and listReceived lets the info queries start after the pings.
   sQuery.answeringMaster = sQuery.currentMaster.address;
   sQuery.listReceived = true;
   const U32 now = Platform::getVirtualMilliseconds();
   // The other packets answer the same list request, so they are first expected under its key.
   // With 3 packets and index 0 received, 1 and 2 are noted as missing; their wait starts now.
   for (U32 i = 0; i < packetCount; i++)
      if (i != index)
         sQuery.packets.push_back(PacketStatus{U8(i), sQuery.masterKey, now, PacketTries});
   processPacketStep(sQuery.generation);
}

// Settles the ping of one server: a wrong protocol marks it as failed, a filter removes it from
// the list, and otherwise it is listed and queued for its info query.
void ServerQuery::handleGamePingResponse(const NetAddress* address, U8 flags, U32 key, BitStream* stream)
{
   if (sQuery.pings.empty())
      return;
   const S32 at = findEntry(sQuery.pings, *address);
   if (at < 0)
   {
      // The answer comes from the server's own address, which has no entry because the ping went
      // to the broadcast address. The server is now pinged directly, and that second answer gives
      // its ping time.
      pushPingRequest(*address); // a LAN server answering the broadcast
      return;
   }
   // A copy, because the entry is erased below while its generation and send time are still
   // needed.
   PingEntry entry = sQuery.pings[U32(at)];
   if (key != keyOf(entry.generation, entry.key))
      return;
   ServerInfo* existing = findServer(*address);
   // A row being refreshed is exempt, so a server the player chose does not vanish because it no
   // longer meets the filters.
   const bool filtering = sQuery.kind == MasterQuery && !(existing && (existing->status & StatusRefreshing));
   const bool waiting = isWaiting();

   char version[TextSize], name[TextSize];
   U32 current = 0, minimum = 0, build = 0;
   readText(stream, version, flags);
   stream->read(&current);
   stream->read(&minimum);
   stream->read(&build);
   readText(stream, name, flags);
   if (!stream->isValid())
      return;

   // The two protocol ranges must overlap: the server's current protocol has to reach our minimum,
   // and its minimum may not exceed our current one. With both of ours at 12, a server at 12 with
   // minimum 10 passes, and one with minimum 13 fails.
   const char* failure = nullptr;
   if (Platform::strcmp(version, "VER1") != 0)
      failure = "Server %s is a different version.";
   else if (current < DemoNetInterface::MinimumProtocol)
      failure = "Protocol for server %s does not meet minimum protocol.";
   else if (minimum > DemoNetInterface::CurrentProtocol)
      failure = "You do not meet the minimum protocol for server %s.";
   if (failure)
   {
      Con::printf(failure, addressText(*address));
      markFinished(*address);
      sQuery.pings.erase(U32(at));
      if (existing)
         existing->status = StatusFailed;
   }
   else
   {
      const U32 now = Platform::getVirtualMilliseconds();
      // Measured from the send whose key matched, so retries do not lengthen it. A clock that
      // reads earlier than the send gives 0 instead of a huge unsigned number.
      const U32 ping = S32(now - entry.time) > 0 ? now - entry.time : 0;
      const char* filtered = nullptr;
      // A maxPing of 0 means no limit.
      if (filtering && sQuery.maxPing && ping > sQuery.maxPing)
         filtered = "Server %s filtered out by maximum ping.";
      else if (filtering && (sQuery.filterFlags & FilterCurrentVersion) && build != DemoNetInterface::BuildVersion)
         filtered = "Server %s filtered out by version number.";
      if (filtered)
      {
         Con::printf(filtered, addressText(*address));
         markFinished(*address);
         sQuery.pings.erase(U32(at));
         removeServer(*address);
      }
      else
      {
         ServerInfo* server = findOrAddServer(*address);
         server->ping = ping;
         server->version = build;
         if (!server->hasName)
         {
            setText(server->name, sizeof(server->name), name);
            server->hasName = true;
         }
         // The address is marked as finished before its entry goes, so a list packet naming it
         // again does not start a second ping.
         markFinished(*address);
         sQuery.pings.erase(U32(at));
         sQuery.queries.push_back(PingEntry{*address, entry.generation, 0, 0, QueryTries, false, false});
         sQuery.serversPinged++;
      }
   }
   // Uses the value from before the change: while more servers are awaited, an empty ping list
   // must not be reported as the start of the query phase.
   if (!waiting)
      updatePingProgress();
}

// Ends the info query of one server, then fills its row field by field, testing the filters on the
// way. A server that fails one is removed, and the function returns at once because its pointer is
// no longer valid.
void ServerQuery::handleGameInfoResponse(const NetAddress* address, U8 flags, U32 key, BitStream* stream)
{
   if (sQuery.queries.empty())
      return;
   const S32 at = findEntry(sQuery.queries, *address);
   if (at < 0 || key != keyOf(sQuery.queries[U32(at)].generation, sQuery.queries[U32(at)].key))
      return;

   char gameType[TextSize], missionType[TextSize], missionName[TextSize], info[TextSize];
   // Static, so the large buffer stays off the stack; the next answer overwrites it. The text is
   // cut at 2031 characters.
   static char state[StateSize];
   U8 status = 0, players = 0, maxPlayers = 0, bots = 0;
   U16 cpu = 0;
   readText(stream, gameType, flags);
   readText(stream, missionType, flags);
   readText(stream, missionName, flags);
   stream->read(&status);
   stream->read(&players);
   stream->read(&maxPlayers);
   stream->read(&bots);
   stream->read(&cpu);
   readText(stream, info, flags);
   readLongCString(stream, state, sizeof(state));
   const char* text = addressText(*address);
   // Tested after the whole answer was read and before anything is stored, so a short packet
   // leaves the row and the query unchanged.
   if (!stream->isValid())
   {
      // The query stays as it was: it is sent again, and times out like an unanswered one.
      Con::errorf("ServerQuery - the info answer of %s is cut short; refused.", text);
      return;
   }

   // The query ends here even if a filter removes the server below.
   sQuery.queries.erase(U32(at));
   updateQueryProgress();
   // Looked up after the progress report, whose callback runs script that may have cleared the
   // list.
   ServerInfo* server = findServer(*address);
   if (!server)
      return;
   // Must be read before the status byte is stored below, which overwrites this bit.
   const bool refreshing = (server->status & StatusRefreshing) != 0;
   const bool filtering = sQuery.kind == MasterQuery && !refreshing;

   if (!server->hasGameType || Platform::stricmp(server->gameType, gameType) != 0)
   {
      setText(server->gameType, sizeof(server->gameType), gameType);
      server->hasGameType = true;
      // Both comparisons ignore case. The filter text any, in whatever case, accepts every game
      // type; the mission type filter below works the same way.
      if (filtering && Platform::stricmp(sQuery.gameType, "any") != 0 && Platform::stricmp(sQuery.gameType, gameType) != 0)
      {
         Con::printf("Server %s filtered out by rules set. (%s:%s)", text, sQuery.gameType, gameType);
         removeServer(*address);
         return;
      }
   }
   if (!server->hasMissionType || Platform::strcmp(server->missionType, missionType) != 0)
   {
      setText(server->missionType, sizeof(server->missionType), missionType);
      server->hasMissionType = true;
      if (filtering && Platform::stricmp(sQuery.missionType, "any") != 0 &&
          Platform::stricmp(sQuery.missionType, missionType) != 0)
      {
         Con::printf("Server %s filtered out by mission type. (%s:%s)", text, sQuery.missionType, missionType);
         removeServer(*address);
         return;
      }
   }
   // Cuts the name at the first .mis, so Dust.mis is listed as Dust.
   if (char* mis = Platform::strstr(missionName, ".mis"))
      *mis = 0;
   if (!server->hasMissionName || Platform::strcmp(server->missionName, missionName) != 0)
   {
      setText(server->missionName, sizeof(server->missionName), missionName);
      server->hasMissionName = true;
   }
   // Replaces the querying and refreshing bits with the server's own status byte. StatusResponded
   // is added once the two flag filters have passed.
   server->status = status;
   if (filtering && (sQuery.filterFlags & FilterDedicated) && !(status & 1))
   {
      Con::printf("Server %s filtered out by dedicated flag.", text);
      removeServer(*address);
      return;
   }
   if (filtering && (sQuery.filterFlags & FilterNoPassword) && (status & 2))
   {
      Con::printf("Server %s filtered out by no-password flag.", text);
      removeServer(*address);
      return;
   }
   server->status |= StatusResponded;
   server->numPlayers = players;
   // Both limits are inclusive: with 2 to 8, a server with 2 or 8 players stays.
   if (filtering && (players < sQuery.minPlayers || players > sQuery.maxPlayers))
   {
      Con::printf("Server %s filtered out by player count.", text);
      removeServer(*address);
      return;
   }
   server->maxPlayers = maxPlayers;
   server->numBots = bots;
   if (filtering && bots > sQuery.maxBots)
   {
      Con::printf("Server %s filtered out by maximum bot count.", text);
      removeServer(*address);
      return;
   }
   server->cpuSpeed = cpu;
   if (filtering && cpu < sQuery.minCpu)
   {
      Con::printf("Server %s filtered out by minimum CPU speed.", text);
      removeServer(*address);
      return;
   }
   // The info and state texts are kept from the first answer and replaced just by a refresh.
   if (!server->hasInfo || (refreshing && Platform::strcmp(server->info, info) != 0))
   {
      setText(server->info, sizeof(server->info), info);
      server->hasInfo = true;
   }
   if (!server->hasState || (refreshing && Platform::strcmp(server->state, state) != 0))
   {
      setText(server->state, sizeof(server->state), state);
      server->hasState = true;
   }
}

// ---- Script functions ----

ConsoleFunction(queryMasterServer, void, 11, 11)
{
   // Must be false before the query starts, or the master step would return at once and the first
   // list packet would be treated as a repeat.
   sQuery.listReceived = false;
   sQuery.active = true;
   clearServerList();
   // The filters are kept before the status callback runs script, which reuses argv's texts.
   sQuery.queryFlags = argU8(argv[1]);
   setText(sQuery.gameType, sizeof(sQuery.gameType), argv[2]);
   setText(sQuery.missionType, sizeof(sQuery.missionType), argv[3]);
   sQuery.minPlayers = argU8(argv[4]);
   sQuery.maxPlayers = argU8(argv[5]);
   sQuery.maxBots = argU8(argv[6]);
   sQuery.regionMask = U32(Platform::atoi(argv[7]));
   sQuery.maxPing = U32(Platform::atoi(argv[8]));
   sQuery.minCpu = U16(Platform::atoi(argv[9]));
   sQuery.filterFlags = argU8(argv[10]);
   sQuery.kind = MasterQuery;
   reportStatus("start", "Querying master server", 0.0f);
   // The generation is read after the status callback, so this acts on the query as script left
   // it; if the callback cancelled it, active is false and nothing is sent.
   startMasterQuery(sQuery.generation);
}

// Lists the favorites and finds local servers by broadcast on the port given first. Filtering
// applies to a MasterQuery alone, so the limits stored here remove no servers from this list.
ConsoleFunction(queryLanServers, void, 12, 12)
{
   sQuery.active = true;
   clearServerList();
   // Must follow clearServerList, which empties the lists and counters that this fills.
   loadFavorites();
   sQuery.kind = LanQuery;
   setText(sQuery.gameType, sizeof(sQuery.gameType), "Any");
   setText(sQuery.missionType, sizeof(sQuery.missionType), "Any");
   sQuery.queryFlags = 0;
   sQuery.minPlayers = argU8(argv[5]);
   sQuery.maxPlayers = argU8(argv[6]);
   sQuery.maxBots = argU8(argv[7]);
   sQuery.regionMask = U32(Platform::atoi(argv[8]));
   sQuery.maxPing = U32(Platform::atoi(argv[9]));
   sQuery.minCpu = U16(Platform::atoi(argv[10]));
   sQuery.filterFlags = argU8(argv[11]);
   char text[64];
   Platform::sprintf(text, sizeof(text), "IP:BROADCAST:%d", Platform::atoi(argv[1]));
   NetAddress address;
   // If the broadcast address cannot be made, the query still goes on with the favorites.
   if (Net::stringToAddress(text, &address))
      pushPingBroadcast(address);
   reportStatus("start", "Querying LAN servers", 0.0f);
   processPingStep(sQuery.generation, true);
}

// Refreshes one server without clearing the list. A host name that is not resolved yet is polled
// by RefreshLookupEvent.
ConsoleFunction(querySingleServer, void, 2, 3)
{
   if (!refreshServer(argv[1]))
      Sim::postEvent(Sim::getRootGroup(), new RefreshLookupEvent(argv[1]),
                     Sim::getTargetTime() + ServerQuery::LookupPollInterval);
}

// Drops the outstanding work but keeps the servers found. The generation stays the same, so a ping
// step already on the event queue still runs, finds nothing left and reports done.
ConsoleFunction(cancelServerQuery, void, 1, 1)
{
   if (!sQuery.active)
      return;
   Con::printf("Server query canceled.");
   sQuery.packets.clear();
   sQuery.lookupsPending = 0;
   sQuery.lookupRound++;
   // Rows with pending work that have not answered are marked as failed; the ones that answered
   // before keep their state.
   for (Vector<PingEntry>* list : {&sQuery.pings, &sQuery.queries})
      for (const PingEntry& entry : *list)
         if (ServerInfo* server = findServer(entry.address))
            if (!(server->status & StatusResponded))
               server->status |= StatusFailed;
   sQuery.pings.clear();
   sQuery.queries.clear();
   sQuery.active = false;
}

// Ends the search for more servers but lets the info queries of those already pinged finish. When
// no ping is waiting there is nothing to cut short but the queries, so it cancels the whole query.
ConsoleFunction(stopServerQuery, void, 1, 1)
{
   if (!sQuery.active)
      return;
   sQuery.packets.clear();
   if (sQuery.pings.empty())
   {
      Con::evaluate("cancelServerQuery();");
      return;
   }
   // Marked as finished so that a late list packet cannot queue these addresses again.
   for (const PingEntry& entry : sQuery.pings)
      markFinished(entry.address);
   sQuery.pings.clear();
   // Favorites still being looked up are not pinged either.
   sQuery.lookupsPending = 0;
   // Makes the scheduled look-up events return without touching the count that was just set to 0.
   sQuery.lookupRound++;
}

// Counts the rows of the list, including servers that failed or have not answered yet.
ConsoleFunction(getServerCount, S32, 1, 1)
{
   return S32(sQuery.servers.size());
}

// Copies one row into the ServerInfo:: script variables; false for an index outside the list.
// Indexes shift when servers are removed during a query, so script should read a row soon after
// getServerCount.
ConsoleFunction(setServerInfo, bool, 2, 2)
{
   const S32 index = Platform::atoi(argv[1]);
   if (index < 0 || U32(index) >= sQuery.servers.size())
      return false;
   const ServerInfo& server = sQuery.servers[U32(index)];
   // Script sees the word as signed: StatusFailed alone reads as -2147483648.
   Con::setIntVariable("ServerInfo::Status", S32(server.status));
   Con::setVariable("ServerInfo::Address", addressText(server.address));
   Con::setVariable("ServerInfo::Name", server.name);
   Con::setVariable("ServerInfo::GameType", server.gameType);
   Con::setVariable("ServerInfo::MissionName", server.missionName);
   Con::setVariable("ServerInfo::MissionType", server.missionType);
   Con::setVariable("ServerInfo::State", server.state);
   Con::setVariable("ServerInfo::Info", server.info);
   Con::setIntVariable("ServerInfo::PlayerCount", server.numPlayers);
   Con::setIntVariable("ServerInfo::MaxPlayers", server.maxPlayers);
   Con::setIntVariable("ServerInfo::BotCount", server.numBots);
   Con::setIntVariable("ServerInfo::Version", S32(server.version));
   Con::setIntVariable("ServerInfo::Ping", S32(server.ping));
   Con::setIntVariable("ServerInfo::CPUSpeed", S32(server.cpuSpeed));
   Con::setBoolVariable("ServerInfo::Favorite", server.favorite);
   // Taken from the low bits that the server sent, so both are false until its info answer has
   // arrived.
   Con::setBoolVariable("ServerInfo::Dedicated", (server.status & 1) != 0);
   Con::setBoolVariable("ServerInfo::Password", (server.status & 2) != 0);
   return true;
}
