// The demo's server: the datablocks of the first mission, the mission itself
// (server/mission.cs), and its rules. Every client gets a player at the spawn point to drive;
// walking through the gate posts a chat line to everyone, touching the coin picks it up (it
// comes back a few seconds later), shots bounce off what they meet until they are armed and
// then push the crate or hurt a player (never to death; the health comes back slowly), and the
// bot walks its four markers round and round.
// A local game's client first flies in along the markers on a path camera, and may leave its
// player for a free camera and come back.
//
// The server prints what happens, one line each:
//    Demo mission loaded: floor, gate, jump pad, coin, crate, bot.
//    Demo effects: smoke at the gate
//    Demo: shot exploded at <x y z>   (two decimals each; once for each armed hit)
//    <name> joined as player <id> at <x y z>
//    <name> entered the gate
//    <name> picked up the coin
//    Bot reached marker <n>
//    DemoSpark: <n> shots   (after the bot's spark at a marker: its burst's shots still flying)
//    <name> fell out of the world; back at the spawn point
//    <name>'s player is gone; a new one stands at the spawn point
//    Demo spell: <name> cast a bolt at the bot   (and where it hit: server/spell.cs)

// The mission the server runs: "" is the first; "terrain" the second (server/terrainGame.cs).
$Demo::Mission = "";
exec("./terrainGame.cs");

// Seconds until a picked-up coin is back.
$Demo::CoinRespawnMs = 5000;
// Units between players who join while the spawn point is taken: each stands behind the last.
$Demo::SpawnSpacing = 3;
// The shot: speed at the muzzle, and how hard an armed shot pushes the crate.
$Demo::ShotSpeed = 40;
$Demo::ShotPush = 30;
$Demo::ShotDamage = 0.1;
// Damage repaired a tick.
$Demo::RepairRate = 0.0002;
// Set before the mission loads, the gate stands without its smoke.
$Demo::NoSmoke = false;

// A player below this height has fallen out of the world (off the floor's edge, or through the
// terrain) and is put back at the spawn point; checked this often.
$Demo::KillHeight = -50;
$Demo::FallCheckMs = 250;

function createDemoDataBlocks()
{
   if (isObject(DemoPlayer))
      return;
   createDemoSounds();
   datablock StaticShapeData(DemoFloor) { shapeFile = "QMV/data/floor.dts"; };
   datablock StaticShapeData(DemoRamp) { shapeFile = "QMV/data/ramp.dts"; };
   datablock StaticShapeData(DemoStep) { shapeFile = "QMV/data/step.dts"; };
   datablock StaticShapeData(DemoGatePosts) { shapeFile = "QMV/data/gate.dts"; };
   datablock StaticShapeData(DemoPad) { shapeFile = "QMV/data/pad.dts"; };
   datablock TriggerData(DemoGate) { tickPeriodMS = 100; };
   datablock ItemData(DemoCoin) { shapeFile = "QMV/data/coin.dts"; pickUpName = "the coin"; };
   createDemoCoinEffects();
   // A rigid shape's contacts are fully elastic unless told otherwise, and a fully elastic
   // crate on the floor hops for ever instead of coming to rest.
   datablock RigidShapeData(DemoCrate) { shapeFile = "QMV/data/crate.dts"; mass = 20; dragForce = 0.1;
      bodyRestitution = 0.2; };
   createDemoParticleDataBlocks();
   createDemoEffectDataBlocks();
   // The spark's shots and sparks take the shot's trail and explosion, made just above.
   createDemoSparkEffects();
   datablock ProjectileData(DemoShot) {
      projectileShapeName = "QMV/data/bullet.dts";
      // Clients draw a trail of sparks behind it, bubbles under water, a splash where it enters
      // water; an armed shot explodes where it hits and scorches the ground there.
      particleEmitter = DemoShotTrail;
      particleWaterEmitter = DemoShotBubbles;
      splash = DemoSplash;
      explosion = DemoShotExplosion;
      decals[0] = DemoScorch;
      muzzleVelocity = $Demo::ShotSpeed;
      isBallistic = true;
      gravityMod = 1;
      bounceElasticity = 0.7;
      bounceFriction = 0.1;
      // Shots bounce off whatever they meet for their first third of a second.
      armingDelay = 320;
      lifetime = 4000;
      fadeDelay = 3500;
   };
   datablock ShapeBaseImageData(DemoGunImage) {
      shapeFile = "QMV/data/gun.dts";
      mountPoint = 0;
      stateName[0] = "Activate";
      stateTimeoutValue[0] = 0.1;
      stateTransitionOnTimeout[0] = "Ready";
      stateName[1] = "Ready";
      stateTransitionOnTriggerDown[1] = "Fire";
      stateName[2] = "Fire";
      stateFire[2] = true;
      stateScript[2] = "onFire";
      stateSound[2] = DemoShotSound;
      stateTimeoutValue[2] = 0.25;
      stateTransitionOnTimeout[2] = "Ready";
   };
   // The third-person camera stands three units behind the figure's camera node.
   // Each footstep on the terrain raises a puff of dust in the ground's colours and leaves a print.
   datablock PlayerData(DemoPlayer) { shapeFile = "QMV/data/player.dts"; maxDamage = 1; cameraMaxDist = 3;
      footPuffEmitter = DemoFootPuffs; footPuffNumParts = 6; footPuffRadius = 0.3; decalData1 = DemoFootprint; };
   datablock PlayerData(DemoBot : DemoPlayer) { category = "Demo"; };
   datablock PathCameraData(DemoFlyIn) { category = "Demo"; };
   datablock CameraData(DemoFreeCamera) { category = "Demo"; };
   exec("./spell.cs");
   exec("./selection.cs");
}

/// The sounds: the gun's shot where it fires, the coin's chime for who picks it up, the gate's
/// hum around the gate (an emitter of mission.cs) and the terrain mission's music, which its
/// clients stream. With audio on, the server prints how long each one is.
function createDemoSounds()
{
   datablock AudioDescription(DemoPlacedSound) { is3D = true; referenceDistance = 4; maxDistance = 80; };
   datablock AudioDescription(DemoPlainSound) { volume = 0.8; };
   datablock AudioDescription(DemoHumLoop) { isLooping = true; is3D = true; referenceDistance = 2;
      maxDistance = 25; volume = 0.6; };
   datablock AudioDescription(DemoMusicStream) { isStreaming = true; isLooping = true; volume = 0.5; type = 2; };
   datablock AudioProfile(DemoShotSound) { filename = "QMV/data/shot.wav"; description = DemoPlacedSound;
      preload = true; };
   datablock AudioProfile(DemoChimeSound) { filename = "QMV/data/chime.wav"; description = DemoPlainSound;
      preload = true; };
   datablock AudioProfile(DemoHumSound) { filename = "QMV/data/hum.wav"; description = DemoHumLoop; preload = true; };
   datablock AudioProfile(DemoMusicSound) { filename = "QMV/data/music.ogg"; description = DemoMusicStream; };
   if ($Demo::Audio)
      echo("Demo sounds: shot " @ alxGetWaveLen(DemoShotSound.filename) @ " ms, chime " @
           alxGetWaveLen(DemoChimeSound.filename) @ " ms, music " @ alxGetWaveLen(DemoMusicSound.filename) @ " ms");
}

/// The particles: smoke that rises, grows and fades (the gate's and the house's), the shot's
/// sparks, and the dust of footsteps, which takes its colours from the ground.
function createDemoParticleDataBlocks()
{
   datablock ParticleData(DemoSmokePuff) {
      textureName = "QMV/data/smoke";
      useInvAlpha = true;
      dragCoefficient = 0.3;
      gravityCoefficient = -0.2;
      windCoefficient = 0.3;
      lifetimeMS = 3000;
      lifetimeVarianceMS = 400;
      spinRandomMin = -40;
      spinRandomMax = 40;
      colors[0] = "1 1 1 1";
      colors[1] = "1 1 1 1";
      colors[2] = "1 1 1 0";
      sizes[0] = 0.6;
      sizes[1] = 1.2;
      sizes[2] = 2;
      times[1] = 0.5;
      times[2] = 1;
   };
   datablock ParticleEmitterData(DemoSmoke) {
      particles = "DemoSmokePuff";
      ejectionPeriodMS = 100;
      ejectionVelocity = 2;
      velocityVariance = 0.5;
      thetaMax = 15;
   };
   datablock ParticleEmitterNodeData(DemoSmokeNode) { timeMultiple = 1; };
   datablock ParticleData(DemoShotSpark) {
      textureName = "QMV/data/spark";
      lifetimeMS = 400;
      colors[0] = "1 1 1 1";
      colors[1] = "1 1 1 0";
      sizes[0] = 0.15;
      sizes[1] = 0.05;
   };
   datablock ParticleEmitterData(DemoShotTrail) {
      particles = "DemoShotSpark";
      ejectionPeriodMS = 15;
      ejectionVelocity = 0.2;
      velocityVariance = 0.1;
      thetaMax = 180;
   };
   datablock ParticleData(DemoDust) {
      textureName = "QMV/data/lighting/whiteNoAlpha";
      useInvAlpha = true;
      dragCoefficient = 2;
      gravityCoefficient = -0.02;
      lifetimeMS = 600;
      sizes[0] = 0.3;
      sizes[1] = 0.6;
   };
   datablock ParticleEmitterData(DemoFootPuffs) {
      particles = "DemoDust";
      useEmitterColors = true;
      ejectionVelocity = 0.5;
      velocityVariance = 0.2;
      thetaMax = 80;
   };
}

/// The shot's effects: where an armed shot hits, a swelling diamond, a burst of sparks, two
/// pieces that bounce twice and lie still, a brief orange light and the shot's sound, with a
/// scorch on the ground that fades after ten seconds; bubbles behind a shot under water and a
/// splash of rings where it enters. And the player's footprints.
function createDemoEffectDataBlocks()
{
   datablock ParticleData(DemoBlastSpark) {
      textureName = "QMV/data/blast";
      lifetimeMS = 500;
      lifetimeVarianceMS = 100;
      gravityCoefficient = 0.5;
      colors[0] = "1 1 1 1";
      colors[1] = "1 1 1 0";
      sizes[0] = 0.2;
      sizes[1] = 0.05;
   };
   datablock ParticleEmitterData(DemoBlastBurst) {
      particles = "DemoBlastSpark";
      ejectionVelocity = 4;
      velocityVariance = 1.5;
      thetaMax = 80;
   };
   datablock DebrisData(DemoShard) {
      shapeFile = "QMV/data/shard.dts";
      lifetime = 2;
      numBounces = 2;
      elasticity = 0.4;
      friction = 0.3;
      minSpinSpeed = 200;
      maxSpinSpeed = 600;
      staticOnMaxBounce = true;
   };
   datablock ExplosionData(DemoShotExplosion) {
      explosionShape = "QMV/data/blast.dts";
      soundProfile = DemoShotSound;
      particleEmitter = DemoBlastBurst;
      particleDensity = 20;
      particleRadius = 0.2;
      debris = DemoShard;
      debrisNum = 2;
      debrisThetaMax = 60;
      debrisVelocity = 4;
      lightStartRadius = 4;
      lightEndRadius = 0;
      lightStartColor = "1 0.6 0.2 1";
      lightEndColor = "1 0.3 0 1";
   };
   datablock DecalData(DemoScorch) { textureName = "QMV/data/scorch"; sizeX = 0.6; sizeY = 0.6; LifeSpan = 10000; };
   datablock DecalData(DemoFootprint) { textureName = "QMV/data/footprint"; sizeX = 0.12; sizeY = 0.25; LifeSpan = 6000; };
   datablock ParticleData(DemoBubble) {
      textureName = "QMV/data/splash";
      lifetimeMS = 600;
      gravityCoefficient = -0.3;
      colors[0] = "1 1 1 0.8";
      colors[1] = "1 1 1 0";
      sizes[0] = 0.1;
      sizes[1] = 0.2;
   };
   datablock ParticleEmitterData(DemoShotBubbles) {
      particles = "DemoBubble";
      ejectionPeriodMS = 20;
      ejectionVelocity = 0.3;
      velocityVariance = 0.1;
      thetaMax = 180;
   };
   datablock SplashData(DemoSplash) {
      texture[0] = "QMV/data/splash";
      numSegments = 16;
      ejectionFreq = 12;
      lifetimeMS = 300;
      ringLifetime = 0.6;
      velocity = 3;
      ejectionAngle = 30;
      startRadius = 0.3;
      colors[0] = "1 1 1 0.8";
      colors[1] = "1 1 1 0";
      times[1] = 1;
   };
}

/// A point as the server's lines give it: each coordinate with two decimals (a value that
/// rounds to zero shows as 0.00, whatever its sign).
function twoDecimals(%point)
{
   for (%i = 0; %i < 3; %i++)
   {
      %value = mFloatLength(getWord(%point, %i), 2);
      %text = %text @ (%i ? " " : "") @ (%value $= "-0.00" ? "0.00" : %value);
   }
   return %text;
}

/// Builds the mission: its datablocks, the objects of server/mission.cs, the coin and the bot (or
/// the terrain mission, server/terrainGame.cs); then watches for players that fall out of it.
function loadDemoMission()
{
   if ($Demo::Mission $= "terrain")
      loadTerrainMission();
   else
   {
      createDemoDataBlocks();
      exec("./mission.cs");
      new SimGroup(MissionCleanup);
      placeCoin();
      startBot();
      createDemoSpellBook();
      echo("Demo mission loaded: floor, gate, jump pad, coin, crate, bot.");
      if (isObject(GateSmoke))
         echo("Demo effects: smoke at the gate");
   }
   schedule($Demo::FallCheckMs, 0, "catchFallingPlayers");
}

/// Ends the mission: the effects kit forgets what this program's clients keep of it (its
/// client choreographers, the objects it knows by scope id, the residues it fades).
function endDemoMission()
{
   zphEndMissionNotify();
}

/// Puts every player that has fallen below the kill height back at the spawn point, at rest.
function catchFallingPlayers()
{
   for (%i = 0; %i < ClientGroup.getCount(); %i++)
   {
      %player = ClientGroup.getObject(%i).player;
      if (isObject(%player) && !%player.isMounted() && getWord(%player.getPosition(), 2) < $Demo::KillHeight)
      {
         %player.setTransform(freeSpawnPoint() SPC "0 0 1 0");
         %player.setVelocity("0 0 0");
         echo(%player.demoName @ " fell out of the world; back at the spawn point");
      }
   }
   schedule($Demo::FallCheckMs, 0, "catchFallingPlayers");
}

function placeCoin()
{
   if (isObject(Coin))
      return;
   MissionGroup.add(new Item(Coin) { dataBlock = DemoCoin; static = true; rotate = true;
      position = $Demo::CoinPoint; });
}

// ---- The bot -----------------------------------------------------------------------------

function startBot()
{
   %bot = new AIPlayer(Bot) { dataBlock = DemoBot; position = Marker1.getPosition(); };
   MissionGroup.add(%bot);
   %bot.demoName = "Bot";
   %bot.setShapeName("Bot");
   %bot.mountImage(DemoGunImage, 0);
   botWalkTo(2);
}

/// The bot's marker n (1 to 4) of the path.
function botMarker(%n)
{
   return BotPath.getObject(%n - 1);
}

function botWalkTo(%n)
{
   Bot.nextMarker = %n;
   Bot.setMoveDestination(botMarker(%n).getPosition());
}

function DemoBot::onReachDestination(%this, %bot)
{
   echo("Bot reached marker " @ %bot.nextMarker);
   startEffectron(DemoSpark, %bot, "caster");
   startEffectron(DemoSparkLifting, %bot, "caster");
   botWalkTo(%bot.nextMarker % BotPath.getCount() + 1);
}

function DemoBot::onMoveStuck(%this, %bot)
{
   // Something stands in the way (a player, the crate): walk on to the marker after it.
   botWalkTo(%bot.nextMarker % BotPath.getCount() + 1);
}

// ---- The players -------------------------------------------------------------------------

/// A free place at the spawn point: behind it by the spacing until no player stands there.
function freeSpawnPoint()
{
   for (%step = 0; %step < 20; %step++)
   {
      %point = VectorSub($Demo::SpawnPoint, "0" SPC %step * $Demo::SpawnSpacing SPC "0");
      %free = true;
      for (%i = 0; %i < ClientGroup.getCount() && %free; %i++)
      {
         %other = ClientGroup.getObject(%i).player;
         if (isObject(%other) && VectorDist(%other.getPosition(), %point) < $Demo::SpawnSpacing - 0.5)
            %free = false;
      }
      if (%free)
         return %point;
   }
   return %point;
}

/// A new player for the client at a free place of the spawn point, which the client steers.
function spawnPlayer(%client)
{
   %player = newPlayer(%client);
   echo(%client.playerName @ " joined as player " @ %player.getId() @ " at " @ %player.getPosition());
   return %player;
}

function newPlayer(%client)
{
   %player = new Player() { dataBlock = DemoPlayer; position = freeSpawnPoint(); };
   MissionCleanup.add(%player);
   %player.client = %client;
   %player.demoName = %client.playerName;
   %player.setShapeName(%client.playerName);
   %player.mountImage(DemoGunImage, 0);
   // The health a shot takes comes back within some twenty seconds.
   %player.setRepairRate($Demo::RepairRate);
   %client.player = %player;
   return %player;
}

/// A player deleted while its client plays on (from the console, say) leaves the client nothing
/// to steer: it gets a new one.
function DemoPlayer::onRemove(%this, %player)
{
   %client = %player.client;
   if (isObject(%client) && %client.joined && !%client.leaving)
      schedule(0, 0, "replacePlayer", %client);
}

function replacePlayer(%client)
{
   if (!isObject(%client) || %client.leaving || isObject(%client.player))
      return;
   %client.setControlObject(newPlayer(%client));
   echo(%client.playerName @ "'s player is gone; a new one stands at the spawn point");
}

function DemoGate::onEnterTrigger(%this, %trigger, %object)
{
   if (%object.demoName $= "")
      return;
   echo(%object.demoName @ " entered the gate");
   sendChatToAll("Gate", %object.demoName @ " walked through the gate.");
}

/// The coin's effect: a console line on the server and on every client naming who took it (the
/// name reaches the effect as the effectron's "_name" field), and a script event on the server.
function createDemoCoinEffects()
{
   datablock zphConsoleMessageData(DemoCoinMessage) { message = "$$ \"Coin taken by \" @ %%._name"; };
   datablock zphScriptEventData(DemoCoinEvent) { methodName = "onCoinFx"; };
   datablock zphEffectWrapperData(DemoCoinMessageFx) { effect = DemoCoinMessage; };
   datablock zphEffectWrapperData(DemoCoinEventFx) { effect = DemoCoinEvent; };
   datablock zphEffectronData(DemoCoinFx) { duration = 0; addEffect = DemoCoinMessageFx;
      addEffect = DemoCoinEventFx; };
}

/// The bot's spark at each marker: a line, a script event naming what the spark touched, a
/// harmless hit on the caster, and a camera shake felt near it.
function createDemoSparkEffects()
{
   datablock zphConsoleMessageData(DemoSparkMessage) { message = "DemoSpark cast"; };
   datablock zphScriptEventData(DemoSparkEvent) { methodName = "onSparkHit"; };
   datablock zphDamageData(DemoSparkHit) { label = "spark"; flavor = "spark"; directDamage = 0; };
   datablock zphCameraShakeData(DemoSparkShake) { radius = 20; amplitude = "0.3 0.3 0.3"; };
   datablock zphEffectWrapperData(DemoSparkMessageFx) { effect = DemoSparkMessage; };
   datablock zphEffectWrapperData(DemoSparkEventFx) { effect = DemoSparkEvent; posConstraint = "caster"; };
   datablock zphEffectWrapperData(DemoSparkHitFx) { effect = DemoSparkHit; posConstraint = "caster";
      posConstraint2 = "caster"; lifetime = 0.5; };
   datablock zphEffectWrapperData(DemoSparkShakeFx) { effect = DemoSparkShake; posConstraint = "caster";
      posConstraint2 = "camera"; lifetime = 0.5; };
   // A mote that circles the caster at shoulder height once a second, turning and bobbing,
   // says where it is half-way through the spark.
   datablock zphPathData(DemoSparkOrbit) { points = "2 0 1.5 0 2 1.5 -2 0 1.5 0 -2 1.5 2 0 1.5";
      loop = "cycle"; lifetime = 1; };
   datablock zphXM_PathConformData(DemoSparkCircle) { paths = "DemoSparkOrbit"; };
   datablock zphXM_SpinData(DemoSparkTurn) { spinRate = 360; };
   datablock zphXM_WaveScalarData(DemoSparkBob) { parameter = "pos.z"; speed = 2; };
   datablock zphScriptEventData(DemoSparkMote) { methodName = "onSparkMote"; };
   datablock zphEffectWrapperData(DemoSparkMoteFx) { effect = DemoSparkMote; posConstraint = "caster";
      delay = 0.3; lifetime = 0.2; xfmModifiers[0] = DemoSparkCircle; xfmModifiers[1] = DemoSparkTurn;
      xfmModifiers[2] = DemoSparkBob; };
   // The objects of the spark: a spinning coin over the caster that fades out as a residue, a
   // flare at the caster, a burst of shots toward the middle of the world that explode where
   // they land, and sparks that arc away under gravity on every client.
   datablock zphModelData(DemoSparkRune) { shapeFile = "QMV/data/coin.dts"; };
   datablock zphEffectWrapperData(DemoSparkRuneFx) { effect = DemoSparkRune; posConstraint = "caster";
      lifetime = 0.5; residueLifetime = 1; residueFadeTime = 1; xfmModifiers[0] = DemoSparkTurn; };
   datablock zphBillboardData(DemoSparkFlare) { color = "1 0.8 0.3 1"; dimensions = "1.5 1.5";
      texture = "QMV/data/spark"; blendStyle = "ADDITIVE"; };
   datablock zphEffectWrapperData(DemoSparkFlareFx) { effect = DemoSparkFlare; posConstraint = "caster";
      lifetime = 0.5; };
   datablock zphProjectileData(DemoSparkShot) { projectileShapeName = "QMV/data/bullet.dts";
      particleEmitter = DemoShotTrail; explosion = DemoShotExplosion; muzzleVelocity = 20; lifetime = 3000; };
   datablock zphMachineGunData(DemoSparkGun) { projectile = DemoSparkShot; roundsPerMinute = 600; };
   datablock zphEffectWrapperData(DemoSparkGunFx) { effect = DemoSparkGun; posConstraint = "caster";
      lifetime = 0.5; };
   datablock zphProjectileData(DemoSparkArc) { particleEmitter = DemoShotTrail; networking = $ZPH::CLIENT_ONLY;
      isBallistic = true; gravityMod = 1; muzzleVelocity = 6; lifetime = 1000;
      launchDirMethod = "launchDirField"; launchDirBias = "0.6 0.3 0"; };
   datablock zphEffectWrapperData(DemoSparkArcFx) { effect = DemoSparkArc; posConstraint = "caster";
      lifetime = 1; };
   datablock zphEffectronData(DemoSpark) { duration = 0.5; addEffect = DemoSparkMessageFx;
      addEffect = DemoSparkEventFx; addEffect = DemoSparkHitFx; addEffect = DemoSparkShakeFx;
      addEffect = DemoSparkMoteFx; addEffect = DemoSparkRuneFx; addEffect = DemoSparkFlareFx;
      addEffect = DemoSparkGunFx; addEffect = DemoSparkArcFx; };
   // After each spark, a zone around the caster lifts whatever else stands in it for a few
   // seconds; the caster itself is spared.
   datablock zphPhysicalZoneData(DemoSparkLift) { appliedForce = "0 0 600"; gravityMod = 0.5;
      polyhedron = "-3 3 0 6 0 0 0 -6 0 0 0 4"; excludeConstraintObject = true; };
   datablock zphEffectWrapperData(DemoSparkLiftFx) { effect = DemoSparkLift; posConstraint = "caster";
      lifetime = 3; };
   datablock zphEffectronData(DemoSparkLifting) { duration = 3; addEffect = DemoSparkLiftFx; };
}

/// "DemoSpark: <n> shots": the shots of the spark's burst still in MissionCleanup at its end.
function DemoSpark::onDeactivate(%this, %effectron)
{
   %shots = 0;
   for (%i = 0; %i < MissionCleanup.getCount(); %i++)
   {
      %object = MissionCleanup.getObject(%i);
      if (%object.getClassName() $= "zphProjectile" && %object.zphOwner == %effectron)
         %shots++;
   }
   echo("DemoSpark: " @ %shots @ " shots");
}

function DemoSpark::onSparkHit(%this, %effectron, %object, %transform, %data)
{
   echo("DemoSpark touched " @ (isObject(%object) ? %object.demoName : "nothing"));
}

function DemoSpark::onSparkMote(%this, %effectron, %object, %transform, %data)
{
   echo("DemoSpark at " @ twoDecimals(%transform));
}

function DemoCoinFx::onCoinFx(%this, %effectron, %object, %transform, %data)
{
   echo("Coin effect for " @ %effectron._name);
}

function DemoPlayer::onCollision(%this, %player, %object, %vector, %speed)
{
   // The terrain mission's vehicles take a player who walks into them.
   if (%object.getDataBlock().rideable)
   {
      touchVehicle(%player, %object);
      return;
   }
   if (%object.getDataBlock() != DemoCoin.getId() || %object.pickedUp)
      return;
   %object.pickedUp = true;
   echo(%player.demoName @ " picked up the coin");
   %taker = new ScriptObject() { _name = %player.demoName; };
   startEffectron(DemoCoinFx, %taker);
   %taker.delete();
   if (isObject(%player.client))
      %player.client.play2D(DemoChimeSound);
   %object.schedule(0, "delete");
   schedule($Demo::CoinRespawnMs, 0, "placeCoin");
}

// ---- The weapon --------------------------------------------------------------------------

function DemoGunImage::onFire(%this, %shooter, %slot)
{
   %shot = new Projectile() {
      dataBlock = DemoShot;
      initialPosition = %shooter.getMuzzlePoint(%slot);
      initialVelocity = VectorScale(%shooter.getMuzzleVector(%slot), $Demo::ShotSpeed);
      sourceObject = %shooter;
      sourceSlot = %slot;
   };
   MissionCleanup.add(%shot);
}

function DemoShot::onExplode(%this, %shot, %position, %fade)
{
   echo("Demo: shot exploded at " @ twoDecimals(%position));
}

function DemoShot::onCollision(%this, %shot, %object, %fade, %position, %normal)
{
   if (%object.getDataBlock() == DemoCrate.getId())
   {
      // Pushed away from where the shot struck.
      %away = VectorNormalize(VectorSub(%object.getPosition(), %position));
      %object.applyImpulse(%position, VectorScale(%away, $Demo::ShotPush));
   }
   else if (%object.getClassName() $= "Player" || %object.getClassName() $= "AIPlayer")
   {
      // Shots hurt but never kill: the game has no respawning yet.
      if (%object.getDamageLevel() + $Demo::ShotDamage < %object.getDataBlock().maxDamage)
         %object.applyDamage($Demo::ShotDamage);
   }
}

// ---- The cameras of a local game ---------------------------------------------------------

/// Flies the client's view along the bot's markers, five units above them, then hands it its
/// player.
function startFlyIn(%client)
{
   %camera = new PathCamera() { dataBlock = DemoFlyIn; };
   MissionCleanup.add(%camera);
   %camera.client = %client;
   for (%i = 0; %i < BotPath.getCount(); %i++)
   {
      %point = VectorAdd(BotPath.getObject(%i).getPosition(), "0 0 5");
      %camera.pushBack(%point SPC "0 0 1 0", 20, "Normal", "Spline");
   }
   // A new path camera holds one knot at its own place; the fly-in starts at the first marker.
   %camera.popFront();
   %camera.setHeadingObj(%client.player);
   %camera.setState("forward");
   %client.flyIn = %camera;
   %client.setControlObject(%camera);
}

function DemoFlyIn::onNode(%this, %camera, %node)
{
   if (%node < BotPath.getCount() - 1)
      return;
   %client = %camera.client;
   if (isObject(%client) && isObject(%client.player))
      %client.setControlObject(%client.player);
   echo("Fly-in over: " @ %client.playerName @ " takes the player.");
   %camera.schedule(0, "delete");
}

/// Between the free camera and what the client steers otherwise: its player, or the vehicle the
/// player rides (a riding player stays in its seat).
function serverCmdToggleCamera(%client)
{
   if (!isObject(%client.player))
      return;
   %body = %client.player.isMounted() ? %client.player.getObjectMount() : %client.player;
   if (!isObject(%client.freeCamera) || %client.getControlObject() != %client.freeCamera.getId())
   {
      if (!isObject(%client.freeCamera))
      {
         %client.freeCamera = new Camera() { dataBlock = DemoFreeCamera; };
         MissionCleanup.add(%client.freeCamera);
      }
      %client.freeCamera.setTransform(%client.player.getEyeTransform());
      %client.setControlObject(%client.freeCamera);
      echo(%client.playerName @ " looks through the free camera");
   }
   else
   {
      %client.setControlObject(%body);
      echo(%client.playerName @ " is back in the " @ (%body == %client.player ? "player" : %body.getDataBlock().vehicleName));
   }
}

// ---- Clients -----------------------------------------------------------------------------

function GameConnection::onConnectRequest(%client, %address, %name)
{
   echo("Connect request from " @ %address @ " (" @ %name @ ")");
   return "";
}

function GameConnection::onConnect(%client, %name)
{
   %client.playerName = %name $= "" ? "Player" : %name;
   %client.joined = true;
   // The client learns which mission it plays before anything of it arrives, and the terrain
   // mission's file, by whose name it keeps its scene lighting.
   if (!%client.isAIControlled())
      commandToClient(%client, 'DemoMission', $Demo::Mission $= "" ? "first" : $Demo::Mission,
                      $Demo::Mission $= "" ? "" : ($Demo::MissionFile $= "" ? $Demo::TerrainMissionFile : $Demo::MissionFile));
   %client.setControlObject(spawnPlayer(%client));
   %client.transmitDataBlocks(0);
}

/// Ghosts follow once the client holds the datablocks; a local game flies in first.
function GameConnection::onDataBlocksDone(%client, %sequence)
{
   %client.transmitPaths();
   %client.activateGhosting();
   if (%client.getAddress() $= "local" && $Demo::FlyIn)
      startFlyIn(%client);
}

function GameConnection::onDrop(%client, %reason)
{
   if (!%client.joined)
      return;
   %client.leaving = true;
   %why = %reason $= "" ? "no reason given" : %reason;
   if ($Demo::Mission $= "terrain")
   {
      // Where the car stopped matters only after a drive.
      echo(%client.playerName @ " left (" @ %why @ ")" @
           (%client.drove && isObject(Car) ? "; the car stopped at " @ carPosition(Car) : ""));
      vehicleRiderLeaves(%client.player);
      if (isObject(%client.watchCamera))
         %client.watchCamera.delete();
   }
   else
      echo(%client.playerName @ " left (" @ %why @ ")" @
           (isObject(%client.player) ? "; their player stopped at " @ %client.player.getPosition() : ""));
   if (isObject(%client.player))
      %client.player.delete();
   if (isObject(%client.freeCamera))
      %client.freeCamera.delete();
   if (isObject(%client.flyIn))
      %client.flyIn.delete();
}

function sendChatToAll(%sender, %text)
{
   for (%i = 0; %i < ClientGroup.getCount(); %i++)
      commandToClient(ClientGroup.getObject(%i), 'ChatMessage', %sender, %text);
}

function serverCmdChat(%client, %text)
{
   echo("[chat] " @ %client.playerName @ ": " @ %text);
   sendChatToAll(%client.playerName, %text);
}
