// The demo's second mission, on terrain: its vehicles and their rules. The world itself (the
// terrain, sky, water, the room with its door and light, the house and the scenery) is
// server/terrainMission.cs; this file adds the car, the flying vehicle on its landing pad and
// the trigger in front of the room's door, and the rules: a joining player starts beside the
// car and takes it by walking into it (or with the "DriveCar" command), leaves whichever
// vehicle it rides with the "Leave" command, toggles the room's light with "ToggleLight" and
// the outdoors between day and dusk with "ToggleDusk" (every client hears which); the door
// opens while a vehicle stands in its trigger and closes when the last one has left.
//
// The car stands at the world's car point facing the room's door, the flyer on its landing pad
// at the world's pad point. The server prints what happens, one line each (the world's own
// lines say when the door opens or closes and the lamp goes on or off):
//    Demo mission loaded: terrain, sky, water, room, house, car, flyer.
//    Demo weather: rain, lightning, screen
//    Demo lights: 2 light objects, 1 volume light, 1 lighting filter.
//    <name> joined as player <id> at <x y z>
//    <name> drives the car          <name> flies the flyer          <name> left the car
//    <name> switched the room's lamp on (off)
//    <name> brought dusk            <name> brought the day back
//    Car at <x y z>                 once a second, two decimals each (carPosition)
//    Lightning struck <name>        when the pad's lightning hits what stands on it (weather.cs)

// Seconds between two "Car at" lines.
$Terrain::ReportMs = 1000;
// Where a player stands when it joins or leaves a vehicle: this far to the vehicle's left.
$Terrain::BesideDistance = 4;
// A player who just left a vehicle cannot take it again by walking into it for this long.
$Terrain::RemountMs = 2000;
// How high above its ground point the car and the flyer are placed: they settle onto it.
$Terrain::DropHeight = 1;

function createTerrainDataBlocks()
{
   if (isObject(DemoCar))
      return;
   // The camera a client watches the car through after its drive.
   datablock zphCameraData(DemoWatchCameraData) { category = "Demo"; };
   datablock WheeledVehicleTire(DemoTire) {
      shapeFile = "QMV/data/tire.dts";
      staticFriction = 4;
      kineticFriction = 3;
      lateralForce = 6000;
      lateralDamping = 400;
      lateralRelaxation = 1;
      longitudinalForce = 6000;
      longitudinalDamping = 400;
      longitudinalRelaxation = 1;
   };
   // Four springs carry the car's weight a third of the way down their travel.
   datablock WheeledVehicleSpring(DemoSpring) { length = 0.5; force = 3000; damping = 800; antiSwayForce = 300; };
   datablock WheeledVehicleData(DemoCar) {
      category = "Demo";
      shapeFile = "QMV/data/car.dts";
      rideable = true;
      vehicleName = "car";
      mass = 200;
      massCenter = "0 0 0.3";
      drag = 0.6;
      bodyFriction = 0.6;
      bodyRestitution = 0.1;
      integration = 4;
      maxSteeringAngle = 0.6;
      maxWheelSpeed = 12;
      engineTorque = 3000;
      engineBrake = 600;
      brakeTorque = 8000;
      cameraMaxDist = 8;
      cameraOffset = 1.5;
      maxDamage = 10;
   };
   datablock FlyingVehicleData(DemoFlyer) {
      category = "Demo";
      shapeFile = "QMV/data/flyer.dts";
      rideable = true;
      vehicleName = "flyer";
      mass = 100;
      drag = 0.2;
      minDrag = 20;
      // The spin's drag takes rotationalDrag * (one sub-step, 8 ms) of the spin away each
      // sub-step: well under one, or the explicit step overshoots and the spin grows.
      rotationalDrag = 20;
      bodyFriction = 0.6;
      bodyRestitution = 0.1;
      integration = 4;
      maxEnergy = 100;
      rechargeRate = 0.5;
      // Its hover lift carries nine tenths of its weight; the jets lift it on, or drive it
      // ahead, and the air holds it to some eight units a second climbing and sinks it slowly.
      jetForce = 1500;
      vertThrustMultiple = 1;
      verticalSurfaceForce = 20;
      horizontalSurfaceForce = 10;
      jetEnergyDrain = 0.3;
      minJetEnergy = 1;
      maneuveringForce = 2500;
      steeringForce = 600;
      steeringRollForce = 100;
      maxSteeringAngle = 1;
      maxAutoSpeed = 10;
      autoAngularForce = 300;
      autoLinearForce = 100;
      autoInputDamping = 0.95;
      // Its lift holds it this high over what lies below: just above its pad.
      hoverHeight = 0.3;
      createHoverHeight = 0.3;
      cameraMaxDist = 10;
      cameraOffset = 2;
      maxDamage = 10;
   };
   datablock StaticShapeData(DemoLandingPad) { shapeFile = "QMV/data/landingPad.dts"; };
   datablock TriggerData(RoomDoorTrigger) { tickPeriodMS = 100; };
}

/// Builds the terrain mission: the shared datablocks and this mission's, the world of
/// server/terrainMission.cs (or of a mission file the editor saved), the vehicles, the house's plume and the door's trigger; then prints
/// the car's place once a second.
function loadTerrainMission()
{
   createDemoDataBlocks();
   createTerrainDataBlocks();
   exec("./terrainMission.cs");
   // A mission saved by the editor replaces the world (its text deletes MissionGroup first).
   if ($Demo::MissionFile !$= "")
      exec($Demo::MissionFile);
   new SimGroup(MissionCleanup);
   // The car faces the middle of the door's trigger (a rotation's angle turns +y towards +x);
   // players start on its left.
   %door = VectorScale(VectorAdd($Demo::RoomDoorTriggerMin, $Demo::RoomDoorTriggerMax), 0.5);
   %toward = VectorSub(%door, $Demo::CarSpawnPoint);
   %heading = mRadToDeg(mAtan(getWord(%toward, 0), getWord(%toward, 1)));
   %drop = "0 0" SPC $Terrain::DropHeight;
   MissionCleanup.add(new WheeledVehicle(Car) { dataBlock = DemoCar; position = VectorAdd($Demo::CarSpawnPoint, %drop);
      rotation = "0 0 1" SPC %heading; });
   $Demo::SpawnPoint = VectorSub(getWords(besideVehicle(Car), 0, 2), %drop);
   for (%i = 0; %i < Car.getWheelCount(); %i++)
   {
      Car.setWheelTire(%i, DemoTire);
      Car.setWheelSpring(%i, DemoSpring);
   }
   // Smoke rises from the house's roof (5.2 above the ground) where a chimney would stand.
   MissionCleanup.add(new ParticleEmitterNode(HousePlume) { dataBlock = DemoSmokeNode; emitter = DemoSmoke;
      position = "-47 -58 25.2"; velocity = 1; });
   MissionCleanup.add(new StaticShape(LandingPad) { dataBlock = DemoLandingPad; position = $Demo::FlyerPadPoint; });
   MissionCleanup.add(new FlyingVehicle(Flyer) { dataBlock = DemoFlyer;
      position = VectorAdd($Demo::FlyerPadPoint, "0 0" SPC 0.3 + DemoFlyer.hoverHeight); });
   Flyer.setEnergyLevel(DemoFlyer.maxEnergy);
   // The box from its corner at the low x, high y and low z, along +x, -y and +z: the order whose
   // planes face out of it.
   %min = $Demo::RoomDoorTriggerMin;
   %max = $Demo::RoomDoorTriggerMax;
   %size = VectorSub(%max, %min);
   MissionCleanup.add(new Trigger(RoomDoorZone) { dataBlock = RoomDoorTrigger;
      position = getWord(%min, 0) SPC getWord(%max, 1) SPC getWord(%min, 2);
      polyhedron = "0 0 0" SPC getWord(%size, 0) SPC "0 0 0" SPC -getWord(%size, 1) SPC "0 0 0" SPC getWord(%size, 2); });
   RoomDoorZone.vehicles = 0;
   echo("Demo mission loaded: terrain, sky, water, room, house, car, flyer.");
   if (isObject(Rain) && isObject(PadLightning) && isObject(HouseScreen))
      echo("Demo weather: rain, lightning, screen");
   %lights = countMissionLights();
   echo("Demo lights: " @ getWord(%lights, 0) @ " light objects, " @ getWord(%lights, 1) @ " volume light, " @
        getWord(%lights, 2) @ " lighting filter.");
   schedule($Terrain::ReportMs, 0, "reportCar");
}

/// The car's place as the "Car at" lines give it (twoDecimals, server/game.cs).
function carPosition(%car)
{
   return twoDecimals(%car.getPosition());
}

function reportCar()
{
   if (!isObject(Car))
      return;
   echo("Car at " @ carPosition(Car));
   schedule($Terrain::ReportMs, 0, "reportCar");
}

// ---- Riding ------------------------------------------------------------------------------

/// Seats the player in the vehicle and gives its client the vehicle to steer; false when the
/// vehicle has a rider already or the player rides one.
function rideVehicle(%player, %vehicle)
{
   if (!isObject(%player) || !isObject(%vehicle) || %player.isMounted() || isObject(%vehicle.getMountNodeObject(0)))
      return false;
   if (!%vehicle.mountObject(%player, 0))
      return false;
   %vehicle.rider = %player;
   if (isObject(%player.client))
   {
      %player.client.setControlObject(%vehicle);
      if (%vehicle.getId() == Car.getId())
         %player.client.drove = true;
   }
   %kind = %vehicle.getDataBlock().vehicleName;
   echo(%player.demoName @ (%kind $= "flyer" ? " flies the flyer" : " drives the " @ %kind));
   return true;
}

/// Takes the player off its vehicle and stands it beside it; the client steers the player again.
function leaveVehicle(%player)
{
   if (!isObject(%player) || !%player.isMounted())
      return false;
   %vehicle = %player.getObjectMount();
   %player.unmount();
   %vehicle.rider = "";
   %player.setTransform(besideVehicle(%vehicle));
   %player.leftVehicle = %vehicle;
   %player.leftVehicleAt = getSimTime();
   if (isObject(%player.client))
      %player.client.setControlObject(%player);
   echo(%player.demoName @ " left the " @ %vehicle.getDataBlock().vehicleName);
   return true;
}

/// A place on the vehicle's left, level with it, the player looking the vehicle's way.
function besideVehicle(%vehicle)
{
   %forward = %vehicle.getForwardVector();
   %left = VectorNormalize(-getWord(%forward, 1) SPC getWord(%forward, 0) SPC "0");
   %point = VectorAdd(%vehicle.getPosition(), VectorScale(%left, $Terrain::BesideDistance));
   // The angle turns +y towards +x, as the vehicle's own heading does.
   %yaw = mAtan(getWord(%forward, 0), getWord(%forward, 1));
   return %point SPC "0 0 1" SPC %yaw;
}

/// Walking into a vehicle of this mission takes it (called by the player's collision rule).
function touchVehicle(%player, %vehicle)
{
   if (%player.leftVehicle == %vehicle && getSimTime() - %player.leftVehicleAt < $Terrain::RemountMs)
      return;
   rideVehicle(%player, %vehicle);
}

function serverCmdDriveCar(%client)
{
   rideVehicle(%client.player, Car);
}

/// After its drive a client watches the car through the effects kit's camera in its third-person
/// mode: 8 units behind the car and 3 up, looking at a point above its roof. The camera goes
/// with the client.
function serverCmdWatchCar(%client)
{
   if (!isObject(Car) || isObject(%client.watchCamera))
      return;
   %camera = new zphCamera() { dataBlock = DemoWatchCameraData; };
   MissionCleanup.add(%camera);
   %camera.setCameraSubject(Car);
   %camera.setThirdPersonOffset("0 -8 3");
   %camera.setThirdPersonMode();
   %client.watchCamera = %camera;
   %client.setControlObject(%camera);
}

function serverCmdLeave(%client)
{
   leaveVehicle(%client.player);
}

function serverCmdToggleLight(%client)
{
   echo(%client.playerName @ " switched the room's lamp " @ (toggleRoomLight() ? "on" : "off"));
}

/// The K key: day or dusk for everyone.
function serverCmdToggleDusk(%client)
{
   %dusk = toggleDusk();
   echo(%client.playerName @ (%dusk ? " brought dusk" : " brought the day back"));
   for (%i = 0; %i < ClientGroup.getCount(); %i++)
      if (!ClientGroup.getObject(%i).isAIControlled())
         commandToClient(ClientGroup.getObject(%i), 'DuskFilter', %dusk);
}

/// A vehicle deleted under its rider (from the console, say) leaves the rider on foot where it
/// stood, steering the player again.
function DemoCar::onRemove(%this, %vehicle) { vehicleGone(%vehicle); }
function DemoFlyer::onRemove(%this, %vehicle) { vehicleGone(%vehicle); }

function vehicleGone(%vehicle)
{
   %player = %vehicle.rider;
   if (!isObject(%player))
      return;
   if (%player.isMounted())
      %player.unmount();
   %player.setTransform(besideVehicle(%vehicle));
   if (isObject(%player.client) && !%player.client.leaving)
      %player.client.setControlObject(%player);
   echo("The " @ %vehicle.getDataBlock().vehicleName @ " is gone; " @ %player.demoName @ " is on foot again");
}

/// A player whose client goes takes no vehicle with it.
function vehicleRiderLeaves(%player)
{
   if (isObject(%player) && %player.isMounted())
   {
      %vehicle = %player.getObjectMount();
      %player.unmount();
      %vehicle.rider = "";
   }
}

// ---- The room's door ---------------------------------------------------------------------

/// Opens or shuts the room's door, and tells every client.
function doorMoves(%open)
{
   setRoomDoorOpen(%open);
   for (%i = 0; %i < ClientGroup.getCount(); %i++)
      if (!ClientGroup.getObject(%i).isAIControlled())
         commandToClient(ClientGroup.getObject(%i), 'RoomDoor', %open);
}

function RoomDoorTrigger::onEnterTrigger(%this, %trigger, %object)
{
   if (!%object.getDataBlock().rideable)
      return;
   %trigger.vehicles++;
   if (%trigger.vehicles == 1)
      doorMoves(true);
}

function RoomDoorTrigger::onLeaveTrigger(%this, %trigger, %object)
{
   if (!%object.getDataBlock().rideable || %trigger.vehicles <= 0)
      return;
   %trigger.vehicles--;
   if (%trigger.vehicles == 0)
      doorMoves(false);
}
