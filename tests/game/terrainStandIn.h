// A stand-in for the terrain mission's world (game/QMV/server/terrainMission.cs) while the mod
// has none: flat ground (the terrain fixture flat.ter) with the car's point, the landing pad's
// and the door's trigger straight ahead of the car, and the door and light functions the
// vehicles' rules call. The mod's own world file, once it has one, is used as it stands.
#pragma once

#include "demoModFiles.h"

namespace demoMod
{
inline std::map<std::string, std::string> withTerrainWorld(std::map<std::string, std::string> mod)
{
   if (mod.count("QMV/server/terrainMission.cs"))
      return mod;
   mod["QMV/data/standIn.ter"] = readBytes(std::string(VELMAR_TERRAIN_FIXTURES) + "/flat.ter");
   mod["QMV/server/terrainMission.cs"] = R"script(
$Terrain::CarPoint = "0 20 0";
$Terrain::FlyerPadPoint = "-30 20 0";
$Terrain::DoorTriggerPoint = "-3 30 0";
$Terrain::DoorTriggerBox = "0 0 0 6 0 0 0 4 0 0 0 3";
function setRoomDoorOpen(%open) { $StandIn::DoorOpen = %open; }
function toggleRoomLight() { $StandIn::LightOn = !$StandIn::LightOn; }
new SimGroup(MissionGroup) {
   new TerrainBlock(Terrain) { terrainFile = "QMV/data/standIn.ter"; squareSize = 8; };
};
)script";
   return mod;
}
} // namespace demoMod
