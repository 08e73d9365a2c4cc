// The second mission's world (its objects: QMV/missions/terrain.mis, which this file executes
// after their datablocks): a terrain of 512 x 512 units (grass, and rock on the basin and the
// hilltops) whose ground lies at z 20 over a wide flat drive area around the spawn points, a
// sky of six faces with a cloud layer and fog, a sun with its lens flare, water in a basin east
// of the spawn, a room to the north-east whose door slides open along its path and whose lamp
// flickers, a house to the south-west with a video screen on its east wall, trees and boulders,
// tufts of grass about the spawn, and a pad for the flyer to the north-west; a light rain
// falls, a storm flashes over the far hills to the north and lightning strikes the flyer's pad
// once a minute (their datablocks: server/weather.cs). The content is made by
// tools/makeDemoContent.py (game/QMV/data/README.md).
//
// The grass and the scattered boulders are replicated: each client grows its own from the
// settings once their ghosts are there (client/drive.cs starts them); the server makes the
// boulders too, so that vehicles and players collide with them.
//
// The lighting kit adds a lamp by the landing pad, a shaft of light in the room's doorway and a
// lighting filter for the outdoors that toggleDusk switches between day and dusk.
//
// Everything the mission file makes lives in MissionGroup. The rules (vehicles, the door's trigger, the
// keys of the light and of dusk) live elsewhere and call openRoomDoor, closeRoomDoor,
// toggleRoomLight and toggleDusk.

// The file of the world's objects; the server tells its clients this name, and each keeps its
// scene lighting beside it.
$Demo::TerrainMissionFile = "QMV/missions/terrain.mis";
// New players start on flat ground south of the centre, looking along +y; the car stands
// beside them, and the room's doorway lies ahead beyond the centre.
$Demo::SpawnPoint = "-6 -34 20";
$Demo::CarSpawnPoint = "0 -30 20";
// Where the vehicles' rules lay the flying vehicle's landing pad: flat ground.
$Demo::FlyerPadPoint = "-60 40 20";
// The box in front of the room's doorway (min, max) that a vehicle drives into to open it.
$Demo::RoomDoorTriggerMin = "26 46 20";
$Demo::RoomDoorTriggerMax = "34 55 24";
// The door slides 6.2 units along +x in 1.5 s along its path, out of the 6-unit doorway into
// the wall beside it.
$Demo::RoomDoorOpenMS = 1500;
$Demo::RoomLightOn = false;

datablock PathedInteriorData(RoomDoorData) { category = "Demo"; };
// The room's lamp: a warm light under the roof whose brightness flickers, with a small flare.
datablock fxLightData(RoomLampData) {
   category = "Demo";
   Radius = 9;
   Colour = "1 0.75 0.45 1";
   AnimBrightness = true;
   BrightnessKeys = "AZMZA";
   BrightnessTime = 1.2;
   MinBrightness = 0.6;
   MaxBrightness = 1;
   FlareOn = true;
   FlareBitmap = "QMV/data/lighting/corona";
   NearSize = 0.8;
   FarSize = 0.3;
   NearDistance = 4;
   FarDistance = 20;
};
exec("./weather.cs");

// The lamp by the flyer's landing pad: a static light that lights the mission's light maps and,
// every frame, the shapes within its reach (the car when it drives by).
datablock qfLightObjectData(PadLampData) {
   category = "Demo";
   StaticLight = true;
   EffectsDTSObjects = true;
   Radius = 14;
   Colour = "1 0.9 0.7 1";
   Brightness = 1.5;
};
// The room's ceiling lamp: a static light only (it lights no shape each frame), baked into the
// room's light maps by the scene lighting; its reach ends short of the room's corners.
datablock qfLightObjectData(RoomCeilingLampData) {
   category = "Demo";
   StaticLight = true;
   EffectsDTSObjects = false;
   Radius = 10;
   Colour = "1 0.9 0.75 1";
   Brightness = 1;
};
// The shaft of light that falls through the room's doorway from its lintel, with a soft light.
datablock qfLightObjectData(DoorShaftData) {
   category = "Demo";
   Radius = 5;
   Brightness = 0.5;
   Colour = "1 0.95 0.8 1";
};
// The outdoors' lighting by day and at dusk (darker, redder, and dimmer lights shifted red);
// the K key switches between them.
datablock qfMissionLightingFilterData(DayFilter) { category = "Demo"; };
datablock qfMissionLightingFilterData(DuskFilter) {
   category = "Demo";
   LightingIntensity = 0.6;
   LightingFilter = "1 0.55 0.35 1";
   CinematicFilter = true;
};
$Demo::Dusk = false;

// The world's objects.
exec($Demo::TerrainMissionFile);
pathOnMissionLoadDone();
$Demo::ScreenReplay = schedule($Demo::ScreenReplayMs, 0, "replayHouseScreen");
echo("Terrain mission loaded: terrain, sky, sun, water, room with its door and lamp, house, scenery.");

/// Slides the room's door along its path into the wall (open) or back across the doorway (shut).
function setRoomDoorOpen(%open)
{
   RoomDoor.setTargetPosition(%open ? $Demo::RoomDoorOpenMS : 0);
   echo("The room's door " @ (%open ? "opens." : "closes."));
}

function openRoomDoor()
{
   setRoomDoorOpen(true);
}

function closeRoomDoor()
{
   setRoomDoorOpen(false);
}

/// Switches the room's lamp on or off (its flickering light and flare, and the glow of the floor
/// it lights); true when it is now on.
function toggleRoomLight()
{
   $Demo::RoomLightOn = !$Demo::RoomLightOn;
   RoomLamp.setEnable($Demo::RoomLightOn);
   if ($Demo::RoomLightOn)
      Room.activateLight("lamp");
   else
      Room.deactivateLight("lamp");
   echo("The room's lamp is " @ ($Demo::RoomLightOn ? "on." : "off."));
   return $Demo::RoomLightOn;
}

/// Switches the outdoors between day and dusk; true when it is now dusk.
function toggleDusk()
{
   $Demo::Dusk = !$Demo::Dusk;
   DayDusk.setDataBlock($Demo::Dusk ? DuskFilter : DayFilter);
   return $Demo::Dusk;
}

/// How many of the kit's lights of each kind the mission holds.
function countMissionLights()
{
   %lights = 0;
   %shafts = 0;
   %filters = 0;
   for (%i = 0; %i < MissionGroup.getCount(); %i++)
   {
      %class = MissionGroup.getObject(%i).getClassName();
      %lights += %class $= "qfLightObject";
      %shafts += %class $= "volumeLight";
      %filters += %class $= "qfMissionLightingFilter";
   }
   return %lights SPC %shafts SPC %filters;
}
