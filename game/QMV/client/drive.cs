// The terrain mission on the client: driving the car and flying the flyer.
//
// Headless, joined with -connect to a server on the terrain mission, the client lights the
// scene and then asks for the car (which faces the room's door), switches the room's lamp, turns the day to dusk, and drives
// straight ahead printing where the car is each second in the server's own form ("Car at x y
// z"), until the server says the room's door opens (the car is in the door's trigger); then it
// turns dusk back to day, brakes, prints where the car stopped, watches the car for a second
// through the effects kit's third-person camera ("Watching the car through the kit's camera:
// ThirdPerson") and leaves. It prints "Dusk filter on." and "Dusk filter off." as the server
// tells it.
//
// In a local game ("Drive" on the start screen) the player starts beside the car and takes it
// by walking into it. In a vehicle W and S drive forwards and backwards, A and D steer, the
// mouse steers too, Space brakes the car and lifts the flyer, E leaves the vehicle; L toggles
// the room's light and K day and dusk, on foot or riding. The speedometer shows while the
// client steers a vehicle.

$Demo::ServerMission = "first";
// Seconds of driving at most, and of braking before the client leaves.
$Demo::CarDriveSeconds = 20;
$Demo::CarBrakeSeconds = 2;
$Demo::Braking = false;
// Steering a tick while A or D is held.
$Demo::SteerRate = 0.03;

// ---- The replicated scenery ----------------------------------------------------------------

/// How many ghosts of the class the connection to the server holds.
function countGhostsOf(%class)
{
   %count = 0;
   for (%i = 0; %i < ServerConnection.getCount(); %i++)
      if (ServerConnection.getObject(%i).getClassName() $= %class)
         %count++;
   return %count;
}

/// The mission's grass and boulders grow on this client once their replicators' ghosts are
/// there (each client makes its own from the settings the server sends).
function startSceneryReplication(%tries)
{
   if (!isObject(ServerConnection))
      return;
   if (countGhostsOf("fxFoliageReplicator") == 0 || countGhostsOf("fxShapeReplicator") == 0)
   {
      if (%tries < 200)
         schedule(50, 0, "startSceneryReplication", %tries + 1);
      return;
   }
   StartFoliageReplication();
   StartClientReplication();
}

// ---- Headless ----------------------------------------------------------------------------

function startDriving()
{
   commandToServer('DriveCar');
   waitForCar(0);
}

/// Waits for the server to hand over the car (its control object arrives with a later packet).
function waitForCar(%tries)
{
   if (!isObject(ServerConnection))
      return;
   %car = ServerConnection.getControlObject();
   if (isObject(%car) && %car.getClassName() $= "WheeledVehicle")
   {
      echo("We drive the car " @ %car @ ": ahead until the room's door opens.");
      commandToServer('ToggleLight');
      demoToggleDusk(true);
      $mvForwardAction = 1;
      schedule(1000, 0, "reportDrive", 1);
      return;
   }
   if (%tries < 100)
      schedule(50, 0, "waitForCar", %tries + 1);
   else
   {
      echo("The server gave us no car; leaving.");
      ServerConnection.delete("No car");
      schedule(500, 0, "quit");
   }
}

function reportDrive(%second)
{
   if (!isObject(ServerConnection) || $Demo::Braking)
      return;
   %car = ServerConnection.getControlObject();
   if (isObject(%car))
      echo("Car at " @ carPosition(%car));   // server/terrainGame.cs
   if (%second < $Demo::CarDriveSeconds)
      schedule(1000, 0, "reportDrive", %second + 1);
   else
      brakeCar();
}

/// Off the throttle and on the brake (a trigger is held while its count is odd) until the car
/// rests; the moves still on their way reach the server meanwhile.
function brakeCar()
{
   if ($Demo::Braking)
      return;
   $Demo::Braking = true;
   $mvForwardAction = 0;
   $mvTriggerCount2++;
   schedule($Demo::CarBrakeSeconds * 1000, 0, "leaveCar");
}

function clientCmdRoomDoor(%open)
{
   echo("The room's door " @ (%open ? "opened." : "closed."));
   if (%open && !$Demo::Local && $Demo::ServerMission $= "terrain")
   {
      // Day again for the way back.
      demoToggleDusk(true);
      brakeCar();
   }
}

function leaveCar()
{
   if (!isObject(ServerConnection))
      return;
   echo("Done driving: the car stopped at " @ carPosition(ServerConnection.getControlObject()) @
        "; leaving the server.");
   // A last look at the car from behind, through the kit's third-person camera.
   commandToServer('WatchCar');
   watchCarThenLeave(0);
}

function watchCarThenLeave(%tries)
{
   if (!isObject(ServerConnection))
      return;
   %camera = ServerConnection.getControlObject();
   if (isObject(%camera) && %camera.getClassName() $= "zphCamera")
   {
      echo("Watching the car through the kit's camera: " @ %camera.getMode());
      schedule(1000, 0, "leaveTerrainServer");
      return;
   }
   if (%tries < 50)
      schedule(100, 0, "watchCarThenLeave", %tries + 1);
   else
      leaveTerrainServer();
}

function leaveTerrainServer()
{
   if (!isObject(ServerConnection))
      return;
   ServerConnection.delete("Demo over");
   schedule(500, 0, "quit");
}

// ---- A local game ------------------------------------------------------------------------

function demoDrive()
{
   if ($Demo::Local)
      return;
   $Demo::Mission = "terrain";
   DemoDriveButton.setVisible(false);
   demoPlay();
   watchVehicle();
}

/// The scene is lit a second after the control object, when the world's ghosts are there too:
/// the terrain's light map, its shadows and the interiors' light maps reach the screen. The
/// first time the pass writes QMV/missions/terrain.mis_<crc>.ml, later it loads that file.
function lightTerrainScene()
{
   schedule(1000, 0, "lightScene", "terrainSceneLit");
}

/// A client joined with -connect drives once the scene is lit, so that the scene is lit in the
/// light the mission starts with (the drive brings dusk).
function terrainSceneLit()
{
   echo("The terrain mission's scene is lit.");
   if (!$Demo::Local)
      startDriving();
}

function createDriveControls()
{
   new GuiControlProfile(DemoSpeedProfile) { modal = false; };
   new GuiSpeedometerHud(DemoSpeedometer) {
      profile = DemoSpeedProfile;
      horizSizing = "left";
      vertSizing = "top";
      position = "660 440";
      extent = "120 120";
      bitmap = "QMV/data/speedometer";
      maxSpeed = 20;
      minAngle = 210;
      maxAngle = -30;
      color = "1 0.2 0.1 1";
      length = 45;
      width = 2;
      tail = 8;
   };
   DemoHud.add(DemoSpeedometer);

   // Over the player's keys while the client steers a vehicle.
   new ActionMap(DemoDriveMap);
   DemoDriveMap.bind(keyboard, "a", demoSteerLeft);
   DemoDriveMap.bind(keyboard, "d", demoSteerRight);
   DemoDriveMap.bind(keyboard, "space", demoVehicleBrakeOrLift);
   DemoDriveMap.bind(keyboard, "e", demoLeaveVehicle);
   DemoPlayMap.bind(keyboard, "l", demoToggleLight);
   DemoPlayMap.bind(keyboard, "k", demoToggleDusk);
}

/// Puts the vehicle keys over the player's while the control object is a vehicle.
function watchVehicle()
{
   if (!isObject(ServerConnection))
      return;
   %object = ServerConnection.getControlObject();
   %riding = isObject(%object) && (%object.getClassName() $= "WheeledVehicle" || %object.getClassName() $= "FlyingVehicle");
   if (%riding != $Demo::Riding)
   {
      $Demo::Riding = %riding;
      $mvYawLeftSpeed = 0;
      $mvYawRightSpeed = 0;
      if (%riding)
         DemoDriveMap.push();
      else
         DemoDriveMap.pop();
   }
   schedule(100, 0, "watchVehicle");
}

function demoSteerLeft(%down) { $mvYawLeftSpeed = %down ? $Demo::SteerRate : 0; }
function demoSteerRight(%down) { $mvYawRightSpeed = %down ? $Demo::SteerRate : 0; }

/// Space: the car's brake, the flyer's lift; each held while the key is down.
function demoVehicleBrakeOrLift(%down)
{
   %object = ServerConnection.getControlObject();
   if (%object.getClassName() $= "FlyingVehicle")
      $mvTriggerCount3++;
   else
      $mvTriggerCount2++;
}

function demoLeaveVehicle(%down)
{
   if (%down)
      commandToServer('Leave');
}

function demoToggleLight(%down)
{
   if (%down)
      commandToServer('ToggleLight');
}

/// K: day or dusk outdoors.
function demoToggleDusk(%down)
{
   if (%down)
      commandToServer('ToggleDusk');
}

function clientCmdDuskFilter(%dusk)
{
   echo(%dusk ? "Dusk filter on." : "Dusk filter off.");
}
