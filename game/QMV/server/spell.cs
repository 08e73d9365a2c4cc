// The demo's spell: a player casts a bolt at the bot (the server command CastBolt, or CastSlot
// from the spell book below, sent by the G key and the bolt's spell button). Half a second of
// casting with a line on the console, then a guided missile with the shot's shape, a trail of
// violet sparks and a warm light flies at the bot; where it strikes, a script event hurts the
// bot a little (never to death). The server prints:
//    Demo spell: <name> cast a bolt at the bot
//    Demo spell hit the bot at <x y z>   (two decimals each)

datablock zphConsoleMessageData(DemoBoltChant) { message = "The bolt gathers"; };
datablock zphEffectWrapperData(DemoBoltChantEffect) { effect = DemoBoltChant; };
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
   castingDur = 0.5;
   // Cast on the run.
   allowMovementInterrupts = false;
   lingerDur = 0.5;
   missile = DemoBoltMissile;
   addCastingEffect = DemoBoltChantEffect;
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

// The player's spell book: one page of two slots, the bolt in slot 0 and a ward in slot 1 that
// is only a placeholder (shown greyed, never cast). Every client has the book as a ghost and
// receives only its RPG half, which the play screen's spell buttons show.
datablock zphRPGMagicSpellData(DemoBoltLore) {
   spellName = "Bolt";
   desc = "A violet bolt that seeks its target.";
   target = "enemy";
   range = 40;
   manaCost = 5;
   castingDur = 0.5;
   iconBitmap = "QMV/data/spell_bolt";
   sourcePack = "Velmar demo";
};
datablock zphRPGMagicSpellData(DemoWardLore) {
   spellName = "Ward";
   desc = "Not learnt yet.";
   iconBitmap = "QMV/data/spell_ward";
   isPlaceholder = true;
};
datablock zphSpellBookData(DemoSpellBookData) {
   spellsPerPage = 2;
   pagesPerBook = 1;
   spells[0] = DemoBolt;
   rpgSpells[0] = DemoBoltLore;
   rpgSpells[1] = DemoWardLore;
};

function createDemoSpellBook()
{
   MissionCleanup.add(new zphSpellBook(DemoSpellBook) { dataBlock = DemoSpellBookData; });
}

/// A cast from the book's page 0: the slot's spell at the player or bot the client's rollover
/// targeting chose (its ghost index on that client), or at the bot when it chose none. The index
/// comes from the client: only a player-type object it names is taken.
function serverCmdCastSlot(%client, %slot, %ghostIndex)
{
   if (!isObject(DemoSpellBook) || !isObject(%client.player))
      return;
   %spell = DemoSpellBook.getSpellData("0" SPC %slot);
   if (!isObject(%spell))
      return;
   %target = %ghostIndex $= "" ? 0 : %client.resolveObjectFromGhostIndex(%ghostIndex);
   if (!isObject(%target) || !(%target.getType() & $TypeMasks::PlayerObjectType) || %target == %client.player)
      %target = Bot;
   if (isObject(%target) && castSpell(%spell, %client.player, %target))
      DemoSpellBook.startAllSpellCooldown();
}
