// The server query: connectionless info packets on the game's UDP port. A game server answers
// pings and info requests from clients and info requests from master servers, and tells the
// master servers that it exists (heartbeat); a client asks a master server for the list of
// servers, or the local network by broadcast, pings and queries every server found, filters
// them by the player's criteria and keeps the server list that script reads.
//
// Every info packet starts with U8 type, U8 flags, U32 key (query generation << 16 | request
// key), little-endian; texts are short C strings (U8 length, bytes), long C strings (U16
// length, bytes) or the bit stream's coded strings.
//
// The answers are limited to MaxAnswersPerSecond per source address, and the packet types only
// a master server sends (game types, server list, master info request) are taken only from
// the addresses of the configured master servers, so the port cannot be used to amplify a
// flood or to feed a client a forged server list.
#pragma once

#include "core/vector.h"
#include "platform/event.h"
#include "sim/netInterface.h"

class BitStream;

/// The game's net interface: the connect handshake of its base, and the server query.
class DemoNetInterface : public NetInterface
{
public:
   enum InfoPacketType
   {
      MasterServerGameTypesRequest = 2,
      MasterServerGameTypesResponse = 4,
      MasterServerListRequest = 6,
      MasterServerListResponse = 8,
      GameMasterInfoRequest = 10,
      GameMasterInfoResponse = 12,
      GamePingRequest = 14,
      GamePingResponse = 16,
      GameInfoRequest = 18,
      GameInfoResponse = 20,
      GameHeartbeat = 22,
   };

   enum
   {
      OfflineQuery = 1,     ///< request flag: game servers do not answer
      NoStringCompress = 2, ///< request flag: answer texts as short C strings
      CurrentProtocol = 12,
      MinimumProtocol = 12,
      BuildVersion = 1520,  ///< the game's build version
      MaxAnswersPerSecond = 10,
      MaxServerNameLength = 24,
      HeartbeatInterval = 120000, ///< ms of sim time between heartbeats
   };

   void handleInfoPacket(const NetAddress* address, U8 packetType, BitStream* stream) override;

   /// Whether one more answer may go to that source address now (counted when it may).
   bool takeAnswerCredit(const NetAddress* address);

   static DemoNetInterface* get();

private:
   void handleGameMasterInfoRequest(const NetAddress* address, U8 flags, U32 key);
   void handleGamePingRequest(const NetAddress* address, U8 flags, U32 key);
   void handleGameInfoRequest(const NetAddress* address, U8 flags, U32 key);

   struct AnswerCredit
   {
      U8 ip[4];
      U32 windowStart; // virtual ms
      U32 count;       // answers in the window
   };
   Vector<AnswerCredit> mAnswerCredits;
};

/// Makes DemoNetInterface the game's net interface (GNet).
void installDemoNetInterface();

namespace ServerQuery
{
enum
{
   /// ms of sim time between two looks at host names being looked up.
   LookupPollInterval = 10,
};

/// One configured master server.
struct MasterInfo
{
   NetAddress address;
   U32 region;
   U32 slot; ///< n of its $Pref::Master<n>
};

/// $Pref::Master0..9 as records ("region:address"); bad entries are reported and skipped. An
/// entry whose host name is still being looked up is left out: with pending given it is set
/// when there is one, and then nothing is reported (the caller asks again later).
void getMasterServerList(Vector<MasterInfo>& list, bool* pending = nullptr);
/// Whether the IPv4 address is that of a configured master server (ports not compared).
bool isMasterServerAddress(const NetAddress* address);

// Packet texts.
void writeCString(BitStream* stream, const char* text);
void writeLongCString(BitStream* stream, const char* text);
/// At most 255 characters kept; buffer holds 256 bytes.
void readCString(BitStream* stream, char* buffer);
/// Keeps at most size - 1 characters and skips the rest.
void readLongCString(BitStream* stream, char* buffer, U32 size);
/// A text written as the request's flags ask: a short C string or a coded string.
void writeText(BitStream* stream, const char* text, U8 flags);
void readText(BitStream* stream, char* buffer, U8 flags);

/// Sends the header (and what the stream holds after it) to the address.
BitStream* beginPacket(U8 type, U8 flags, U32 key);
void sendPacket(const NetAddress* address, BitStream* stream);

// The client's handlers (the query, serverQueryClient.cpp).
void handleGameTypesResponse(BitStream* stream);
void handleMasterServerListResponse(const NetAddress* address, U32 key, BitStream* stream);
void handleGamePingResponse(const NetAddress* address, U8 flags, U32 key, BitStream* stream);
void handleGameInfoResponse(const NetAddress* address, U8 flags, U32 key, BitStream* stream);
/// The query generation: the high 16 bits of every request key.
U32 getQueryGeneration();
} // namespace ServerQuery
