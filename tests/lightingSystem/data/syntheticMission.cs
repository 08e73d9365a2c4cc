// The synthetic lighting mission: a flat terrain, ten copies of the town interior in two rows of
// five along a road, and four static lights over the road (two light objects and two universal
// static lights, each casting shadows), built by this script, ghosted to its own client over a
// local connection and lit by the scene lighting pass once for each worker count given on the
// command line after "-workers" (each a value of $pref::sceneLighting::workerThreads; 0 is one
// per core), every pass forced. Before each pass it prints "SYNTHETIC workers <count>", after
// the last "SYNTHETIC done", and quits.
$Synthetic::Passes = 0;
%counts = false;
for (%i = 1; %i < $Game::argc; %i++)
{
   if (%counts)
   {
      $Synthetic::Workers[$Synthetic::Passes] = $Game::argv[%i];
      $Synthetic::Passes++;
   }
   %counts = %counts || $Game::argv[%i] $= "-workers";
}

// The mission is made once the engine has started.
function onStart()
{
   datablock CameraData(SyntheticEye) { category = "Synthetic"; };
   datablock qfLightObjectData(SyntheticLampData) {
      category = "Synthetic";
      StaticLight = true;
      EffectsDTSObjects = false;
      CastsShadows = true;
      Radius = 300;
      Colour = "0.55 0.5 0.45 1";
      Brightness = 1;
   };
   datablock qfUniversalStaticLightData(SyntheticStaticData) {
      category = "Synthetic";
      StaticLight = true;
      EffectsDTSObjects = false;
      CastsShadows = true;
      Radius = 300;
      Colour = "0.45 0.5 0.55 1";
      Brightness = 1;
   };

   new SimGroup(MissionGroup) {
      new TerrainBlock(SyntheticGround) { terrainFile = "QMV/data/ground.ter"; squareSize = 8; };
   };
   for (%k = 0; %k < 10; %k++)
   {
      %x = -750 + 300 * (%k % 5);
      %y = %k < 5 ? -300 : 20;
      $Synthetic::Town[%k] = new InteriorInstance("SyntheticTown" @ %k) {
         interiorFile = "QMV/data/town.dif";
         position = %x SPC %y SPC 0;
      };
      MissionGroup.add($Synthetic::Town[%k]);
   }
   MissionGroup.add(new qfLightObject(SyntheticLampWest) { dataBlock = SyntheticLampData; position = "-450 0 60"; });
   MissionGroup.add(new qfUniversalStaticLight(SyntheticStaticWest) { dataBlock = SyntheticStaticData; position = "-150 0 60"; });
   MissionGroup.add(new qfLightObject(SyntheticLampEast) { dataBlock = SyntheticLampData; position = "150 0 60"; });
   MissionGroup.add(new qfUniversalStaticLight(SyntheticStaticEast) { dataBlock = SyntheticStaticData; position = "450 0 60"; });

   $Client::MissionFile = "QMV/missions/synthetic.mis";
   new GameConnection(ServerConnection);
   %error = ServerConnection.connectLocal();
   if (%error !$= "")
   {
      echo("SYNTHETIC no connection: " @ %error);
      quit();
   }
}

function GameConnection::onConnect(%client, %name)
{
   $Host = %client;
   %client.setControlObject(new Camera(SyntheticCamera) { dataBlock = SyntheticEye; position = "0 0 80"; });
   %client.transmitDataBlocks(0);
}

function GameConnection::onDataBlocksDone(%client, %sequence)
{
   %client.activateGhosting();
   schedule(32, 0, "waitForWorld", 0);
}

function hasGhost(%object)
{
   %index = $Host.getGhostID(%object);
   return %index != -1 && isObject(ServerConnection.resolveGhostID(%index));
}

// Every object of the mission on the client, or after a minute a line that says it is not.
function waitForWorld(%tries)
{
   %ready = hasGhost(SyntheticGround) && hasGhost(SyntheticLampWest) && hasGhost(SyntheticStaticWest) &&
            hasGhost(SyntheticLampEast) && hasGhost(SyntheticStaticEast);
   for (%k = 0; %k < 10 && %ready; %k++)
      %ready = hasGhost($Synthetic::Town[%k]);
   if (!%ready && %tries < 1800)
   {
      schedule(32, 0, "waitForWorld", %tries + 1);
      return;
   }
   if (!%ready)
   {
      echo("SYNTHETIC the mission's ghosts did not all arrive");
      quit();
      return;
   }
   lightPass(0);
}

function lightPass(%pass)
{
   if (%pass >= $Synthetic::Passes)
   {
      echo("SYNTHETIC done");
      quit();
      return;
   }
   $Synthetic::Pass = %pass;
   $pref::sceneLighting::workerThreads = $Synthetic::Workers[%pass];
   echo("SYNTHETIC workers " @ $Synthetic::Workers[%pass]);
   lightScene("passLit", "forceAlways");
}

function passLit()
{
   schedule(10, 0, "lightPass", $Synthetic::Pass + 1);
}
