// The first mission: a 200 x 200 floor with a ramp and a 0.5-unit step, a gate that players
// walk through with smoke rising beside it, a jump pad that throws them up, a spinning coin to
// pick up, a crate that shots and players push, and a bot walking a path of four markers. New players start at the spawn
// point looking along +y: straight ahead lie the gate and then the coin, on flat floor, and a
// sign spins above them.
//
// Everything made here lives in MissionGroup; server/game.cs holds the datablocks and the
// rules. The path's markers are also the fly-in of a local game's camera.

$Demo::SpawnPoint = "0 -30 0";
$Demo::CoinPoint = "0 -14 0";

new SimGroup(MissionGroup) {
   // The sun overhead gives the shapes an even ambient light of 0.5: they show their textures at
   // half strength, a little more on faces turned up (the ground's grey lights them from above).
   new Sun(Sun) { azimuth = 0; elevation = 90; color = "0 0 0 1"; ambient = "0.5 0.5 0.5 1"; };
   new StaticShape(Floor) { dataBlock = DemoFloor; position = "0 0 0"; };
   // A square sign 1.5 wide, 4 ahead of the spawn point and 4 above the floor, turning once
   // in 6 s.
   new fxRenderObject(SpawnSign) { position = "0 -26 4"; QuadSize = 1.5; QuadRotateSpeed = 60;
      Texture = "QMV/data/sign.png"; };
   new StaticShape(Ramp) { dataBlock = DemoRamp; position = "12 -20 0"; };
   new StaticShape(Step) { dataBlock = DemoStep; position = "12 -8 0"; };
   // The gate's opening, 3.6 wide and 3 high, across the run from the spawn point.
   new StaticShape(GatePosts) { dataBlock = DemoGatePosts; position = "0 -22 0"; };
   new Trigger(Gate) { dataBlock = DemoGate; position = "0 -22 0";
      polyhedron = "-1.8 0.5 0 3.6 0 0 0 -1 0 0 0 3"; };
   // The gate hums: a looping sound under its lintel that clients hear within 25 units.
   new AudioEmitter(GateHum) { profile = DemoHumSound; useProfileDescription = true; position = "0 -22 2.5"; };
   // The pad's plate, and above it a force of many times gravity, upwards and a little
   // forwards, while the player is inside: it comes down again beyond the pad.
   new StaticShape(JumpPadPlate) { dataBlock = DemoPad; position = "-12 -20 0"; };
   new PhysicalZone(JumpPad) { position = "-12 -20 0"; appliedForce = "0 400 1500";
      polyhedron = "-1 1 0 2 0 0 0 -2 0 0 0 1.5"; };
   new RigidShape(Crate) { dataBlock = DemoCrate; position = "-6 -6 0.5"; };
   new Path(BotPath) {
      isLooping = true;
      new Marker(Marker1) { position = "16 4 0"; seqNum = 1; msToNext = 1500; };
      new Marker(Marker2) { position = "30 4 0"; seqNum = 2; msToNext = 1500; };
      new Marker(Marker3) { position = "30 18 0"; seqNum = 3; msToNext = 1500; };
      new Marker(Marker4) { position = "16 18 0"; seqNum = 4; msToNext = 1500; };
   };
};
// A column of smoke just right of the gate's posts, rising well above the gate.
if (!$Demo::NoSmoke)
   MissionGroup.add(new ParticleEmitterNode(GateSmoke) { dataBlock = DemoSmokeNode; emitter = DemoSmoke;
      position = "2.8 -22 0"; velocity = 1; });
