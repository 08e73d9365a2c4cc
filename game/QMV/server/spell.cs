// The demo's spell: a player casts a bolt at the bot (the server command CastBolt, or CastSlot
// from the spell book below, sent by the G key and the bolt's spell button). A second of
// casting with a line on the console, a tone, sparks, a ring of dust and a light at the caster,
// a red rune circle on the ground under the caster (on the terrain's slopes and the room's
// floor, never its walls) pulsing in colour with a glowing glyph turning above it and a faded
// copy of the circle left behind for two seconds, a cast bar filling on the caster's screen and
// the bot's name in orange over the bot; then a guided missile with the shot's shape, a trail of
// violet sparks and a warm light flies at the bot; where it strikes, a script event hurts the
// bot a little (never to death). The server prints:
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
// The caster's tone while it casts, one of the two of a bank: the performance's id picks it (the
// statement only reads, so remote clients evaluate it too).
datablock AudioDescription(DemoBoltToneDescription) { volume = 0.8; is3D = true; referenceDistance = 5; maxDistance = 60; };
datablock zphAudioBank(DemoBoltTones) {
   description = DemoBoltToneDescription;
   path = "QMV/data";
   filenames[0] = "spell_low.ogg";
   filenames[1] = "spell_high.ogg";
   playIndex = "$$ %% % 2";
};
datablock zphEffectWrapperData(DemoBoltToneEffect) { effect = DemoBoltTones; posConstraint = "caster"; lifetime = 0.6; };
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
// While the bolt is cast, sparks rise from a cone at the caster and a ring of dust spreads
// from a disc at its feet, drawn together in one depth order by one pool, and a warm light
// brightens the ground around the caster.
datablock zphParticlePoolData(DemoCastPool) { poolType = "normal"; };
datablock ParticleData(DemoCastSpark : DemoBoltSpark) { lifetimeMS = 400; gravityCoefficient = 0.5; };
datablock zphParticleEmitterConeData(DemoCastSparks) {
   particles = "DemoCastSpark";
   vector = "0 0 1";
   spreadMin = 0;
   spreadMax = 40;
   ejectionVelocity = 4;
   velocityVariance = 1;
   ejectionPeriodMS = 8;
   blendStyle = NORMAL;
   poolData = DemoCastPool;
};
datablock ParticleData(DemoCastDust : DemoDust) { colors[0] = "0.6 0.5 0.4 0.6"; colors[1] = "0.6 0.5 0.4 0"; };
datablock zphParticleEmitterDiscData(DemoCastRing) {
   particles = "DemoCastDust";
   vector = "0 0 1";
   radiusMin = 0.8;
   radiusMax = 1;
   ejectionVelocity = 1.5;
   velocityVariance = 0.3;
   ejectionPeriodMS = 6;
   blendStyle = NORMAL;
   poolData = DemoCastPool;
};
datablock zphLightData(DemoCastGlow) { type = Point; color = "1 0.6 0.9 1"; radius = 8; };
datablock zphEffectWrapperData(DemoCastSparksEffect) { effect = DemoCastSparks; posConstraint = "caster";
   lifetime = 0.5; fadeOutTime = 0.2; };
datablock zphEffectWrapperData(DemoCastRingEffect) { effect = DemoCastRing; posConstraint = "caster";
   lifetime = 0.5; fadeOutTime = 0.2; };
// The light stands 2 units over the caster's feet: at the feet it would only graze the floor.
datablock zphXM_WorldOffsetData(DemoCastGlowLift) { worldOffset = "0 0 2"; };
datablock zphEffectWrapperData(DemoCastGlowEffect) { effect = DemoCastGlow; posConstraint = "caster";
   lifetime = 0.5; fadeInTime = 0.1; fadeOutTime = 0.2; xfmModifiers[0] = DemoCastGlowLift; };
datablock zphZodiacData(DemoRuneCircle) {
   texture = "QMV/data/rune";
   radius = 2.5;
   color = "1 0.1 0.05 1";
   rotationRate = 60;
   growInTime = 0.25;
   useGradientRange = true;
};
datablock zphXM_OscillateZodiacColorData(DemoRunePulse) { colorA = "1 0.1 0.05 1"; colorB = "1 0.5 0.2 1"; speed = 8; };
datablock zphEffectWrapperData(DemoRuneCircleEffect) {
   effect = DemoRuneCircle;
   posConstraint = "caster";
   residueLifetime = 2;
   fadeOutTime = 1;
   xfmModifiers[0] = DemoRunePulse;
};
datablock zphZodiacPlaneData(DemoRuneGlyph) { texture = "QMV/data/rune"; radius = 1; color = "1 0.5 0.2 0.8";
   blend = additive; rotationRate = -120; };
datablock zphXM_WorldOffsetData(DemoRuneGlyphLift) { worldOffset = "0 0 1.2"; };
datablock zphEffectWrapperData(DemoRuneGlyphEffect) { effect = DemoRuneGlyph; posConstraint = "caster";
   xfmModifiers[0] = DemoRuneGlyphLift; };
datablock zphMagicSpellData(DemoBolt) {
   castingDur = 1;
   // Cast on the run.
   allowMovementInterrupts = false;
   lingerDur = 0.5;
   missile = DemoBoltMissile;
   addCastingEffect = DemoBoltChantEffect;
   addCastingEffect = DemoBoltToneEffect;
   addCastingEffect = DemoCastSparksEffect;
   addCastingEffect = DemoCastRingEffect;
   addCastingEffect = DemoCastGlowEffect;
   addCastingEffect = DemoBoltBarEffect;
   addCastingEffect = DemoBoltMarkEffect;
   addCastingEffect = DemoRuneCircleEffect;
   addCastingEffect = DemoRuneGlyphEffect;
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
