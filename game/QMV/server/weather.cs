// The terrain mission's weather and its screen: the datablocks of the light rain that falls
// around every client's camera, of the storm whose bolts flash over the far hills to the north
// with thunder after them, and of the lightning that strikes the flyer's landing pad once a
// minute; and the video screen on the house's east wall, which plays its clip again every few
// seconds. The objects themselves are placed by server/terrainMission.cs; the content is made by
// tools/makeDemoContent.py (game/QMV/data/README.md).
//
// A strike of the pad's lightning that hits something (the flyer on its pad, a player or a
// vehicle standing there) prints one line:
//    Lightning struck <name>

// The screen's clip lasts 8 s; the screen starts it again this often.
$Demo::ScreenReplayMs = 9000;

// Thunder: the storm's rolls from where its bolts fell, heard over the whole mission; the pad's
// as the lightning plays it, alike wherever the listener stands.
datablock AudioDescription(DemoThunderFar) { is3D = true; referenceDistance = 60; maxDistance = 600; };
datablock AudioDescription(DemoThunderNear) { volume = 0.9; };
datablock AudioProfile(DemoFarThunderSound) { filename = "QMV/data/thunder.wav"; description = DemoThunderFar;
   preload = true; };
datablock AudioProfile(DemoNearThunderSound) { filename = "QMV/data/thunder.wav"; description = DemoThunderNear;
   preload = true; };

// Drops that fall some 20 units a second as streaks along their fall and splash where they land.
datablock PrecipitationData(DemoRain) {
   dropTexture = "QMV/data/rain_drops";
   splashTexture = "QMV/data/rain_splash";
   dropSize = 0.2;
   splashSize = 0.15;
   splashMS = 250;
   useTrueBillboards = false;
};

datablock WeatherLightningData(DemoStorm) {
   strikeTextures[0] = "QMV/data/storm_bolt";
   flashTextures[0] = "QMV/data/storm_glow";
   fuzzyTextures[0] = "QMV/data/storm_glow";
   thunderSounds[0] = DemoFarThunderSound;
};

datablock LightningData(DemoPadLightning) {
   strikeTextures[0] = "QMV/data/lightning_bolt";
   thunderSounds[0] = DemoNearThunderSound;
};

/// The pad's lightning hurts nothing: it names what it struck.
function DemoPadLightning::applyDamage(%this, %lightning, %target, %position, %normal)
{
   echo("Lightning struck " @ (%target.demoName !$= "" ? %target.demoName : %target.getName()));
}

/// Starts the screen's clip again on every client, and again after the replay time (the event
/// waiting for that is $Demo::ScreenReplay).
function replayHouseScreen()
{
   if (!isObject(HouseScreen))
      return;
   HouseScreen.setFile(HouseScreen.theoraFileName);
   $Demo::ScreenReplay = schedule($Demo::ScreenReplayMs, 0, "replayHouseScreen");
}
