// The second mission's world: a terrain of 512 x 512 units (grass, and rock on the basin and the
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
// Everything made here lives in MissionGroup. The rules (vehicles, the door's trigger, the
// keys of the light and of dusk) live elsewhere and call openRoomDoor, closeRoomDoor,
// toggleRoomLight and toggleDusk.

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

new SimGroup(MissionGroup) {
   new TerrainBlock(Terrain) { terrainFile = "QMV/data/world.ter"; squareSize = 2; };
   new Sky(Sky) {
      materialList = "QMV/data/sky.dml";
      cloudHeightPer[0] = 0.35;
      cloudSpeed1 = 0.0005;
      visibleDistance = 450;
      fogDistance = 300;
      fogColor = "0.65 0.72 0.82 1";
      // A thin haze over the low ground, up to 4 units above the drive area.
      fogVolume1 = "350 0 24";
      fogVolumeColor1 = "0.7 0.75 0.8 1";
      windVelocity = "1 0.5 0";
   };
   new Sun(Sun) {
      azimuth = 210;
      elevation = 55;
      color = "0.75 0.75 0.7 1";
      ambient = "0.45 0.45 0.45 1";
   };
   // The sun's flare, where the sun is.
   new fxSunLight(SunFlare) { LockToRealSun = true; FlareSize = 0.25; };
   // The basin's bowl sinks to z 12 at (70, -10) within 22 units of it; the water stands at
   // z 18 over the square about it.
   new WaterBlock(BasinWater) {
      position = "48 -32 10";
      scale = "44 44 8";
      liquidType = "Water";
      density = 1;
      viscosity = 5;
      surfaceTexture = "QMV/data/water.png";
      surfaceOpacity = 0.9;
      envMapIntensity = 0;
      // Nearly opaque from the shore on: the water's own colour shows over the bowl.
      ShoreDepth = 1;
      MinAlpha = 0.7;
      MaxAlpha = 1;
   };
   // The room: 20 x 14 with its floor's top a little above the ground at z 20, its doorway
   // (x 27 to 33, 4 high) in the wall at y 55 to 56.
   new InteriorInstance(Room) { interiorFile = "QMV/data/room.dif"; position = "30 62 20.05"; };
   new fxLight(RoomLamp) { dataBlock = RoomLampData; position = "30 62 25.5"; Enable = $Demo::RoomLightOn; };
   new SimGroup(RoomDoorGroup) {
      new Path(RoomDoorPath) {
         isLooping = false;
         new Marker(RoomDoorShut) { position = "30 62 20"; seqNum = 1; msToNext = $Demo::RoomDoorOpenMS;
            smoothingType = "Linear"; };
         new Marker(RoomDoorOpen) { position = "36.2 62 20"; seqNum = 2; msToNext = 0;
            smoothingType = "Linear"; };
      };
      new PathedInterior(RoomDoor) { dataBlock = RoomDoorData; interiorResource = "QMV/data/room.dif";
         interiorIndex = 0; basePosition = "30 62 20.05"; };
   };
   new volumeLight(DoorShaft) { dataBlock = DoorShaftData; position = "30 55.5 24"; rotation = "1 0 0 180";
      Texture = "QMV/data/lighting/shaft"; Xextent = 6; Yextent = 1; ShootDistance = 4; lpDistance = 8;
      SubdivideU = 3; SubdivideV = 1; FootColour = "1 0.95 0.8 0.06"; TailColour = "1 0.9 0.7 0"; };
   // The house: 12 x 10 on the flat ground at (-50, -60), its doorway facing -y.
   new InteriorMap(House) { File = "QMV/data/house.map"; position = "-50 -60 20"; };
   // A screen of 4 x 3 a tenth in front of the house's east wall (x -44), facing east, its
   // middle 2.5 above the ground.
   new fxVideoRenderObject(HouseScreen) { position = "-43.9 -60 22.5"; rotation = "0 0 1 90";
      ScreenWidth = 4; ScreenHeight = 3; Texture = "QMV/data/screen_off.png";
      theoraFileName = "QMV/data/screen.ogv"; };
   new SimGroup(Weather) {
      // Light rain in a box of 30 x 30 x 20 about each client's camera, pushed by the sky's wind.
      new Precipitation(Rain) { dataBlock = DemoRain; numDrops = 3000; boxWidth = 30; boxHeight = 20;
         minSpeed = 0.6; maxSpeed = 0.8; };
      // The storm's strikes fall between x -150 and 150, y 170 and 230, from z 100 to the hills.
      new WeatherLightning(FarStorm) { dataBlock = DemoStorm; position = "0 200 20"; scale = "300 60 160";
         strikesPerMinute = 9; };
      // Bolts from 150 above the pad, once a minute, on whatever stands on it.
      new Lightning(PadLightning) { dataBlock = DemoPadLightning; position = $Demo::FlyerPadPoint; scale = "8 8 300";
         strikesPerMinute = 1; strikeRadius = 10; chanceToHitTarget = 1; color = "0.85 0.9 1 1"; };
   };
   new qfLightObject(PadLamp) { dataBlock = PadLampData; position = "-52 40 24"; };
   new qfMissionLightingFilter(DayDusk) { dataBlock = DayFilter; position = "0 0 40"; };
   new SimGroup(Scenery) {
      new TSStatic(Tree1) { shapeName = "QMV/data/tree.dts"; position = "-30 10 20"; };
      new TSStatic(Tree2) { shapeName = "QMV/data/tree.dts"; position = "-38 -40 20"; };
      new TSStatic(Tree3) { shapeName = "QMV/data/tree.dts"; position = "36 -46 20"; };
      new TSStatic(Tree4) { shapeName = "QMV/data/tree.dts"; position = "14 28 20"; };
      new TSStatic(Tree5) { shapeName = "QMV/data/tree.dts"; position = "-22 34 20"; };
      new TSStatic(Tree6) { shapeName = "QMV/data/tree.dts"; position = "-40 -70 20"; };
      new TSStatic(Boulder1) { shapeName = "QMV/data/rock.dts"; position = "95 -10 20"; rotation = "0 0 1 30"; };
      new TSStatic(Boulder2) { shapeName = "QMV/data/rock.dts"; position = "70 15 20"; };
      new TSStatic(Boulder3) { shapeName = "QMV/data/rock.dts"; position = "-12 -8 20"; rotation = "0 0 1 75"; };
      // Tufts of grass on the flat ground ahead of the spawn.
      new fxFoliageReplicator(Grass) {
         position = "-6 -26 20";
         FoliageFile = "QMV/data/grass_tuft.png";
         Seed = 2024;
         FoliageCount = 400;
         OuterRadiusX = 16;
         OuterRadiusY = 16;
         CullResolution = 8;
         MinHeight = 0.6;
         MaxHeight = 1.2;
         FixAspectRatio = true;
         ViewDistance = 40;
         FadeInRegion = 10;
         ViewClosest = 0.5;
         FadeOutRegion = 0.5;
         AlphaCutoff = 0.5;
         SwayOn = true;
         SwayMagSide = 0.05;
         SwayMagFront = 0.05;
      };
      // Boulders scattered west of the drive, solid on the server too.
      new fxShapeReplicator(Boulders) {
         position = "-36 -12 20";
         ShapeFile = "QMV/data/rock.dts";
         Seed = 4242;
         ShapeCount = 10;
         OuterRadiusX = 8;
         OuterRadiusY = 8;
         ShapeRotateMax = "0 0 360";
         ShapeScaleMin = "0.6 0.6 0.6";
         ShapeScaleMax = "1.3 1.3 1.1";
         Interactions = true;
      };
   };
};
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
