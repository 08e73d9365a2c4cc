/*
 * Answers ping and info requests, announces this server to the master servers, and holds the
 * packet helpers for both. handleInfoPacket reads flags and key and passes the packet on by type;
 * the request handlers check that the server may answer, take a credit for the sender, and build
 * the reply between beginPacket and sendPacket. That pair works on a shared packet stream, so no
 * other packet may be begun in between. Heartbeats run as a chain of simulation events tagged with
 * sHeartbeatCount, so raising that counter ends the chain.
 */
#include "game/net/serverQuery.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "platform/platform.h"
#include "platform/platformNet.h"
#include "platform/platformProcessor.h"

namespace
{
DemoNetInterface sDemoNetInterface;

U32 sHeartbeatCount = 0;

/// Status flags of the answers: bit 0 dedicated, bit 1 password required.
U8 serverStatusFlags()
{
   U8 status = 0;
   if (Con::getBoolVariable("Server::Dedicated"))
      status |= 1;
   // Only whether a password is set goes out, not its text; a dedicated server with one sends 3.
   if (Con::getVariable("Pref::Server::Password")[0])
      status |= 2;
   return status;
}

U8 intVariableU8(const char* name)
{
   return U8(Con::getIntVariable(name));
}

// The port is left out, so a master server is recognised even when it sends from another port than
// the one listed.
bool sameIp(const NetAddress& a, const NetAddress& b)
{
   return a.type == b.type && Platform::memcmp(a.netNum, b.netNum, 4) == 0;
}

void sendHeartbeat(U32 beat, U32 sent, bool again);

/// One heartbeat; a beat of an older chain does nothing. Again, the beat goes on to the master
/// servers whose host names were still being looked up (those in sent have had it).
class HeartbeatEvent : public SimEvent
{
public:
   HeartbeatEvent(U32 beat, U32 sent, bool again) : mBeat(beat), mSent(sent), mAgain(again) {}
   void process(SimObject*) override { sendHeartbeat(mBeat, mSent, mAgain); }

private:
   U32 mBeat;
   // One bit per Pref::Master slot: 5 means slots 0 and 2 have had this beat.
   U32 mSent;
   bool mAgain;
};

void sendHeartbeat(U32 beat, U32 sent, bool again)
{
   if (beat != sHeartbeatCount)
      return;
   // A repeat for pending lookups must not post the next regular beat, or each poll would start
   // another chain. The new beat starts with no slots marked.
   if (!again)
      Sim::postEvent(Sim::getRootGroup(), new HeartbeatEvent(beat, 0, false),
                     Sim::getTargetTime() + DemoNetInterface::HeartbeatInterval);
   Vector<ServerQuery::MasterInfo> masters;
   bool pending = false;
   ServerQuery::getMasterServerList(masters, &pending);
   for (const ServerQuery::MasterInfo& master : masters)
   {
      if (sent & (1u << master.slot))
         continue;
      sent |= 1u << master.slot;
      char text[256];
      Net::addressToString(&master.address, text);
      Con::printf("Sending heartbeat to master server [%s]", text);
      BitStream* out = ServerQuery::beginPacket(DemoNetInterface::GameHeartbeat, 0,
                                                ServerQuery::getQueryGeneration() << 16);
      ServerQuery::sendPacket(&master.address, out);
   }
   // The repeat takes the updated mask along, so servers already reached are skipped while the
   // other names resolve.
   if (pending)
      Sim::postEvent(Sim::getRootGroup(), new HeartbeatEvent(beat, sent, true),
                     Sim::getTargetTime() + ServerQuery::LookupPollInterval);
}
} // namespace

void installDemoNetInterface()
{
   GNet = &sDemoNetInterface;
}

DemoNetInterface* DemoNetInterface::get()
{
   return &sDemoNetInterface;
}

// Counts answers per IP address in windows of one second: the first request opens a window, and
// one that comes 1000 ms or more later opens a new one with the count at 0. Ports are ignored, so
// all programs at one address share the count.
bool DemoNetInterface::takeAnswerCredit(const NetAddress* address)
{
   const U32 now = Platform::getVirtualMilliseconds();
   AnswerCredit* found = nullptr;
   // Windows that ended are dropped as the table is walked, so it holds only recent senders.
   for (U32 i = 0; i < mAnswerCredits.size();)
   {
      AnswerCredit& credit = mAnswerCredits[i];
      if (Platform::memcmp(credit.ip, address->netNum, 4) == 0)
      {
         found = &credit;
         i++;
      }
      else if (S32(now - credit.windowStart) >= 1000)
         mAnswerCredits.erase_fast(i);
      else
         i++;
   }
   // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFF38 to
   // 200 it is 400. The sender's own ended entry is not erased above but renewed here.
   if (!found || S32(now - found->windowStart) >= 1000)
   {
      if (!found)
      {
         mAnswerCredits.push_back(AnswerCredit{});
         found = &mAnswerCredits.last();
         Platform::memcpy(found->ip, address->netNum, 4);
      }
      found->windowStart = now;
      found->count = 0;
   }
   if (found->count >= MaxAnswersPerSecond)
      return false;
   found->count++;
   return true;
}

void DemoNetInterface::handleInfoPacket(const NetAddress* address, U8 packetType, BitStream* stream)
{
   U8 flags = 0;
   U32 key = 0;
   stream->read(&flags);
   stream->read(&key);
   if (!stream->isValid())
      return;
   switch (packetType)
   {
   // This type and the next two are acted on only if the sender's IP belongs to a configured
   // master server; from another sender they are dropped silently.
   case MasterServerGameTypesResponse:
      if (ServerQuery::isMasterServerAddress(address))
         ServerQuery::handleGameTypesResponse(stream);
      break;
   case MasterServerListResponse:
      if (ServerQuery::isMasterServerAddress(address))
         ServerQuery::handleMasterServerListResponse(address, key, stream);
      break;
   case GameMasterInfoRequest:
      if (ServerQuery::isMasterServerAddress(address))
         handleGameMasterInfoRequest(address, flags, key);
      break;
   case GamePingRequest:
      handleGamePingRequest(address, flags, key);
      break;
   case GamePingResponse:
      ServerQuery::handleGamePingResponse(address, flags, key, stream);
      break;
   case GameInfoRequest:
      handleGameInfoRequest(address, flags, key);
      break;
   case GameInfoResponse:
      ServerQuery::handleGameInfoResponse(address, flags, key, stream);
      break;
   default:
      break;
   }
}

void DemoNetInterface::handleGameMasterInfoRequest(const NetAddress* address, U8 flags, U32 key)
{
   // The credit is asked for last, so a request refused because connections are off does not use
   // one up.
   if (!doesAllowConnections() || !takeAnswerCredit(address))
      return;
   char text[256];
   Net::addressToString(address, text);
   Con::printf("Received info request from %s [%s].", "a master server", text);

   // Flags and key of the request go back unchanged, so the asker can match the answer to it.
   BitStream* out = ServerQuery::beginPacket(GameMasterInfoResponse, flags, key);
   ServerQuery::writeCString(out, Con::getVariable("Server::GameType"));
   ServerQuery::writeCString(out, Con::getVariable("Server::MissionType"));
   out->write(intVariableU8("Pref::Server::MaxPlayers"));
   out->write(U32(Con::getIntVariable("Pref::Server::RegionMask")));
   out->write(U32(BuildVersion));
   out->write(serverStatusFlags());
   out->write(intVariableU8("Server::BotCount"));
   out->write(U32(Platform::gProcessorInfo.mhz));
   const U8 players = intVariableU8("Server::PlayerCount");
   out->write(players);
   // The tab-separated GUIDs, 0 for every player beyond the last one given.
   const char* guids = Con::getVariable("Server::GuidList");
   // Writes exactly as many GUIDs as the count before them. With 3 players, 12 and 34 separated by
   // a tab give 12, 34 and 0; atoi stops at the tab.
   for (U32 i = 0; i < players; i++)
   {
      U32 guid = 0;
      if (*guids)
      {
         guid = U32(Platform::atoi(guids));
         const char* tab = Platform::strchr(guids, '\t');
         guids = tab ? tab + 1 : "";
      }
      out->write(guid);
   }
   ServerQuery::sendPacket(address, out);
}

void DemoNetInterface::handleGamePingRequest(const NetAddress* address, U8 flags, U32 key)
{
   if (!doesAllowConnections() || Platform::stricmp(Con::getVariable("Server::ServerType"), "SinglePlayer") == 0 ||
       (flags & OfflineQuery) || !takeAnswerCredit(address))
      return;
   BitStream* out = ServerQuery::beginPacket(GamePingResponse, flags, key);
   ServerQuery::writeText(out, "VER1", flags);
   out->write(U32(CurrentProtocol));
   out->write(U32(MinimumProtocol));
   out->write(U32(BuildVersion));
   char name[MaxServerNameLength + 1];
   Platform::strncpy(name, Con::getVariable("Pref::Server::Name"), MaxServerNameLength);
   // strncpy adds no terminator when the name fills the limit.
   name[MaxServerNameLength] = 0;
   ServerQuery::writeText(out, name, flags);
   ServerQuery::sendPacket(address, out);
}

void DemoNetInterface::handleGameInfoRequest(const NetAddress* address, U8 flags, U32 key)
{
   if (!doesAllowConnections() || (flags & OfflineQuery) || !takeAnswerCredit(address))
      return;
   // The state text comes from script, which may use the packet stream: take it first.
   char state[2048];
   // Runs only after the checks above, so a refused request does not start the script.
   Platform::strncpy(state, Con::evaluate("onServerInfoQuery();"), sizeof(state) - 1);
   state[sizeof(state) - 1] = 0;

   BitStream* out = ServerQuery::beginPacket(GameInfoResponse, flags, key);
   ServerQuery::writeText(out, Con::getVariable("Server::GameType"), flags);
   ServerQuery::writeText(out, Con::getVariable("Server::MissionType"), flags);
   ServerQuery::writeText(out, Con::getVariable("Server::MissionName"), flags);
   out->write(serverStatusFlags());
   out->write(intVariableU8("Server::PlayerCount"));
   out->write(intVariableU8("Pref::Server::MaxPlayers"));
   out->write(intVariableU8("Server::BotCount"));
   // 16 bits here, but 32 in the answer to a master server; a reader must take the matching width.
   out->write(U16(Platform::gProcessorInfo.mhz));
   ServerQuery::writeText(out, Con::getVariable("Pref::Server::Info"), flags);
   // The state can be 2047 characters long, more than the one-byte length of writeCString can
   // express.
   ServerQuery::writeLongCString(out, state);
   ServerQuery::sendPacket(address, out);
}

// ---- Master servers and packet texts ----

void ServerQuery::getMasterServerList(Vector<MasterInfo>& list, bool* pending)
{
   list.clear();
   U32 bad = 0; // the entries to report, by slot
   bool waiting = false;
   for (U32 i = 0; i < 10; i++)
   {
      char name[32];
      Platform::sprintf(name, sizeof(name), "Pref::Master%d", S32(i));
      const char* value = Con::getVariable(name);
      if (!value[0])
         continue;
      // An entry is region, colon, address: "2:host" is region 2 and address "host". Without a
      // leading number the region is 1; region 0 or a missing colon makes it a bad entry.
      S32 region = 1;
      if (Platform::sscanf(value, "%d:", &region) != 1)
         region = 1;
      const char* colon = Platform::strchr(value, ':');
      MasterInfo master;
      const Net::LookupResult found =
         region == 0 || !colon ? Net::LookupFailed : Net::lookUpAddress(colon + 1, &master.address);
      if (found == Net::LookupPending)
         waiting = true;
      else if (found == Net::LookupFailed)
         bad |= 1u << i;
      else
      {
         master.region = U32(region);
         master.slot = i;
         list.push_back(master);
      }
   }
   if (pending)
      *pending = waiting;
   // A caller that passed pending can ask again, so errors wait until the lookups are over;
   // reporting now would repeat them at each poll. With a null pending they are printed at once.
   if (waiting && pending)
      return;
   for (U32 i = 0; i < 10; i++)
   {
      if (!(bad & (1u << i)))
         continue;
      char name[32];
      Platform::sprintf(name, sizeof(name), "Pref::Master%d", S32(i));
      Con::errorf("Bad master server address: %s", Con::getVariable(name));
   }
   if (list.empty() && !waiting)
      Con::errorf("No master servers found");
}

// Reads the script variables afresh on each call, so a changed entry counts at once. Empty slots
// have no colon and never match.
bool ServerQuery::isMasterServerAddress(const NetAddress* address)
{
   for (U32 i = 0; i < 10; i++)
   {
      char name[32];
      Platform::sprintf(name, sizeof(name), "Pref::Master%d", S32(i));
      const char* value = Con::getVariable(name);
      const char* colon = Platform::strchr(value, ':');
      NetAddress master;
      if (colon && Net::stringToAddress(colon + 1, &master) && sameIp(master, *address))
         return true;
   }
   return false;
}

void ServerQuery::writeCString(BitStream* stream, const char* text)
{
   // The mask keeps prefix and bytes in step: a text of 300 characters is sent as length 44 and
   // its first 44 characters.
   const U32 length = U32(Platform::strlen(text)) & 0xFF;
   stream->write(U8(length));
   stream->write(length, text);
}

void ServerQuery::writeLongCString(BitStream* stream, const char* text)
{
   const U32 length = U32(Platform::strlen(text)) & 0xFFFF;
   stream->write(U16(length));
   stream->write(length, text);
}

// The buffer must hold 256 bytes: up to 255 characters and the terminator. A failed read leaves an
// empty text.
void ServerQuery::readCString(BitStream* stream, char* buffer)
{
   U8 length = 0;
   stream->read(&length);
   if (!stream->isValid() || !stream->read(length, buffer))
      length = 0;
   buffer[length] = 0;
}

void ServerQuery::readLongCString(BitStream* stream, char* buffer, U32 size)
{
   U16 length = 0;
   stream->read(&length);
   // size must be at least 1. With length 5000 and size 2048, 2047 characters are kept and 2953
   // skipped below, so the next field is read from its right place.
   const U32 kept = length < size ? length : size - 1;
   if (!stream->isValid() || !stream->read(kept, buffer))
   {
      buffer[0] = 0;
      return;
   }
   buffer[kept] = 0;
   char skipped[256];
   for (U32 left = length - kept; left > 0 && stream->isValid();)
   {
      const U32 step = left < sizeof(skipped) ? left : U32(sizeof(skipped));
      stream->read(step, skipped);
      left -= step;
   }
}

void ServerQuery::writeText(BitStream* stream, const char* text, U8 flags)
{
   if (flags & DemoNetInterface::NoStringCompress)
      writeCString(stream, text);
   else
      stream->writeString(text);
}

// Must get the same flags the text was written with, since they alone choose between the two
// forms.
void ServerQuery::readText(BitStream* stream, char* buffer, U8 flags)
{
   if (flags & DemoNetInterface::NoStringCompress)
      readCString(stream, buffer);
   else
      stream->readString(buffer);
}

// The order matters: handleInfoPacket reads flags and then key back from the start of a packet.
BitStream* ServerQuery::beginPacket(U8 type, U8 flags, U32 key)
{
   BitStream* out = BitStream::getPacketStream();
   out->write(type);
   out->write(flags);
   out->write(key);
   return out;
}

void ServerQuery::sendPacket(const NetAddress* address, BitStream* stream)
{
   Net::sendto(*address, stream->getBuffer(), S32(stream->getPosition()));
}

ConsoleFunction(startHeartbeat, void, 1, 1)
{
   // Raised first, so an older chain ends and calling this twice still leaves one chain.
   sHeartbeatCount++;
   sendHeartbeat(sHeartbeatCount, 0, false);
}

ConsoleFunction(stopHeartbeat, void, 1, 1)
{
   // Events already queued stay there and find their number outdated when they run.
   sHeartbeatCount++;
}
