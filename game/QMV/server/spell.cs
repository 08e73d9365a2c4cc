// The demo's spell: a player casts a bolt at the bot (the server command CastBolt, sent by the
// G key). A second of casting with a line on the console, a cast bar filling on the caster's
// screen and the bot's name in orange over the bot, then a guided missile with the shot's
// shape, a trail of violet sparks and a warm light flies at the bot; where it strikes, a script
// event hurts the bot a little (never to death). The server prints:
//    Demo spell: <name> cast a bolt at the bot
//    Demo spell hit the bot at <x y z>   (two decimals each)

datablock zphConsoleMessageData(DemoBoltChant) { message = "The bolt gathers"; };
datablock zphEffectWrapperData(DemoBoltChantEffect) { effect = DemoBoltChant; };
// The caster's own client shows the bar (DemoCastBar of the play screen) for the cast.
datablock zphGuiControllerData(DemoBoltBar) { controlName = "DemoCastBar"; preservePosition = true;
   controllingClientOnly = true; };
datablock zphEffectWrapperData(DemoBoltBarEffect) { effect = DemoBoltBar; posConstraint = "caster"; lifetime = 1; };
datablock zphGuiTextData(DemoBoltMark) { text = "#shapeName"; color = "1 0.5 0.1 1"; };
datablock zphXM_WorldOffsetData(DemoBoltAbove) { worldOffset = "0 0 2.6"; };
datablock zphEffectWrapperData(DemoBoltMarkEffect) { effect = DemoBoltMark; posConstraint = "target"; lifetime = 1;
   xfmModifiers[0] = DemoBoltAbove; };
datablock zphScriptEventData(DemoBoltHit) { methodName = "onBoltHit"; };
datablock zphEffectWrapperData(DemoBoltHitEffect) { effect = DemoBoltHit; };
// The bolt's sparks are violet, a colour nothing else in the mission shows.
datablock ParticleData(DemoBoltSpark : DemoShotSpark) {
   lifetimeMS = 600;
   colors[0] = "0.9 0.2 1 1";
   colors[1] = "0.9 0.2 1 0";
   sizes[0] = 0.4;
   sizes[1] = 0.2;
};
datablock ParticleEmitterData(DemoBoltTrail : DemoShotTrail) { particles = "DemoBoltSpark"; ejectionPeriodMS = 5; };
datablock zphMagicMissileData(DemoBoltMissile) {
   projectileShapeName = "QMV/data/bullet.dts";
   particleEmitter = DemoBoltTrail;
   hasLight = true;
   lightRadius = 6;
   lightColor = "1 0.6 0.2";
   muzzleVelocity = 25;
   isGuided = true;
   precision = 60;
   lifetime = 4000;
   launchOffset = "0 0 1.5";
   collisionMask = $TypeMasks::PlayerObjectType | $TypeMasks::StaticShapeObjectType |
                   $TypeMasks::InteriorObjectType | $TypeMasks::TerrainObjectType;
};
datablock zphMagicSpellData(DemoBolt) {
   castingDur = 1;
   // Cast on the run.
   allowMovementInterrupts = false;
   lingerDur = 0.5;
   missile = DemoBoltMissile;
   addCastingEffect = DemoBoltChantEffect;
   addCastingEffect = DemoBoltBarEffect;
   addCastingEffect = DemoBoltMarkEffect;
   addImpactEffect = DemoBoltHitEffect;
};

$Demo::BoltDamage = 0.05;

function serverCmdCastBolt(%client)
{
   if (isObject(%client.player) && isObject(Bot))
      castSpell(DemoBolt, %client.player, Bot);
}

function DemoBolt::onActivate(%db, %spell, %caster, %target)
{
   echo("Demo spell: " @ %caster.demoName @ " cast a bolt at the bot");
}

function DemoBolt::onImpact(%db, %spell, %caster, %object, %position, %normal)
{
   if (%object $= Bot.getId())
      echo("Demo spell hit the bot at " @ twoDecimals(%position));
   else
      echo("Demo spell missed the bot; it ended at " @ twoDecimals(%position));
}

function DemoBolt::onBoltHit(%db, %spell, %caster, %object, %transform, %data)
{
   %bot = %spell.getImpactedObject();
   if (%bot != Bot.getId())
      return;
   if (%bot.getDamageLevel() + $Demo::BoltDamage < %bot.getDataBlock().maxDamage)
      %bot.applyDamage($Demo::BoltDamage);
}
