// Feeds arbitrary bytes, as a hostile server could send them, to a player: the first byte
// picks the reader (even: the ghost update; odd: the control object's packet data, whose
// nested control object cannot be resolved without a connection and is refused), the rest is
// the stream. Whatever is accepted leaves a finite transform, velocity and head, an action
// within the datablock's list, and a player that can tick and interpolate from it.
#include "fuzzGhostUpdate.h"
#include "game/player.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdlib>

namespace
{
bool finite(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void checkPlayer(const Player& player)
{
   if (!isFiniteMatrix(player.getTransform()) || !finite(player.getVelocity()) || !finite(player.getHeadRotation()) ||
       !finite(player.getRotation()))
      std::abort();
   const PlayerData* data = player.getPlayerData();
   const U32 action = player.getActionAction();
   if (data && action != PlayerData::NullAnimation && action >= U32(data->actionCount))
      std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Id 3 is a player's datablock, id 4 a plain shape base one the player refuses.
   startFuzzWorld("datablock PlayerData(FuzzPlayer) { category = \"fuzz\"; };"
                  "datablock ShapeBaseData(FuzzOther) { category = \"fuzz\"; };");
   if (size < 1)
      return 0;
   if (data[0] % 2 == 0)
   {
      Player* ghost = readFuzzedGhost<Player>(data + 1, size - 1);
      if (!ghost)
         return 0;
      if (!NetConnection::hasLastError())
      {
         checkPlayer(*ghost);
         ghost->processTick(nullptr);
         ghost->interpolateBetweenTicks(0.5f);
         checkPlayer(*ghost);
      }
      delete ghost;
      NetConnection::clearLastError();
      return 0;
   }
   if (size - 1 > BitStream::MaxPacketSize)
      return 0;
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data + 1, size - 1);
   BitStream stream(bytes, S32(size - 1));
   Player player;
   NetConnection::clearLastError();
   player.readPacketData(nullptr, &stream);
   checkPlayer(player);
   NetConnection::clearLastError();
   return 0;
}
