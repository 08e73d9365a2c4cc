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
   fuzzGhostOrPacketData<Player>(data, size, checkPlayer, [](Player& ghost) {
      ghost.processTick(nullptr);
      ghost.interpolateBetweenTicks(0.5f);
   });
   return 0;
}
