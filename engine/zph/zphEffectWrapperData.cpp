// The effect wrapper datablock: fields, derived timing, constraint definitions, the visibility
// curve and the network form.
#include "zph/zphEffectWrapper.h"

#include "console/console.h"
#include "console/simDictionary.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "math/mathTypes.h"
#include "platform/platform.h"
#include "zph/ce/zphAnimCurve.h"
#include "zph/ce/zphComponentEffectData.h"
#include "zph/xm/zphXfmModifier.h"
#include "zph/zphWire.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Implements the datablock that describes one effect: it declares the script fields, turns them
// into derived state and carries them from server to client. onAdd does the derivation in a fixed
// order: adapter descriptor, ease checks, constraint definitions, visibility curve, timing, then
// exec masks. packData and unpackData mirror each other value for value, with references
// travelling as ids. unpackData stores those ids; onAdd or preload turns the effect's id into a
// pointer, and preload does so for the modifiers. A malformed packet only sets a flag while
// reading, and onAdd and preload refuse the datablock later.
IMPLEMENT_CO_DATABLOCK(zphEffectWrapperData);
ConsoleDatablockType(zphEffectWrapperData)

zphEffectWrapperData::zphEffectWrapperData()
{
   // The string members have no initialisers in the class, so each one must be given a table entry
   // here before parsing or packing reads it.
   const StringTableEntry empty = StringTable->insert("");
   effectName = constraintSpec = posConstraintSpec = orientConstraintSpec = lifeConstraintSpec = empty;
   // The aim definition is parsed from this spec, so an effect whose script leaves posConstraint2
   // alone has the camera as its aim spec rather than an empty one.
   posConstraint2Spec = StringTable->insert("camera");
   visibilityKeys = empty;
}

// The copy takes the derived state (definitions, timing, descriptor) along with the fields, so it
// is usable without passing through onAdd. A new field must be added to this list or to the array
// copies in the body, or a copy silently falls back to its default.
zphEffectWrapperData::zphEffectWrapperData(const zphEffectWrapperData& source, bool clone)
   : zphEffectBaseData(source, clone), effect(source.effect), effectName(source.effectName),
     constraintSpec(source.constraintSpec), posConstraintSpec(source.posConstraintSpec),
     posConstraint2Spec(source.posConstraint2Spec), orientConstraintSpec(source.orientConstraintSpec),
     lifeConstraintSpec(source.lifeConstraintSpec), isConstraintSrc(source.isConstraintSrc),
     ghostIsConstraintSrc(source.ghostIsConstraintSrc), delay(source.delay), lifetime(source.lifetime),
     fadeInTime(source.fadeInTime), residueLifetime(source.residueLifetime), fadeInEase(source.fadeInEase),
     fadeOutEase(source.fadeOutEase), lifetimeBias(source.lifetimeBias), fadeOutTime(source.fadeOutTime),
     rateFactor(source.rateFactor), scaleFactor(source.scaleFactor), isLooping(source.isLooping),
     loopCount(source.loopCount), loopGapTime(source.loopGapTime), ignoreTimeFactor(source.ignoreTimeFactor),
     propagateTimeFactor(source.propagateTimeFactor), effectEnabled(source.effectEnabled),
     rankingRange(source.rankingRange), levelOfDetailRange(source.levelOfDetailRange),
     lifeConditions(source.lifeConditions), forcedBBox(source.forcedBBox), updateForcedBBox(source.updateForcedBBox),
     sortPriority(source.sortPriority), direction(source.direction), speed(source.speed), mass(source.mass),
     borrowAltitudes(source.borrowAltitudes), visibilityKeys(source.visibilityKeys), groupIndex(source.groupIndex),
     inheritGroupTiming(source.inheritGroupTiming), mGeneralDef(source.mGeneralDef), mPosDef(source.mPosDef),
     mOrientDef(source.mOrientDef), mAimDef(source.mAimDef), mLifeDef(source.mLifeDef), mTiming(source.mTiming),
     mEffectId(source.mEffectId), mDescriptor(source.mDescriptor), mIdsToResolve(source.mIdsToResolve)
{
   std::memcpy(execConditions, source.execConditions, sizeof(execConditions));
   std::memcpy(execOffConditions, source.execOffConditions, sizeof(execOffConditions));
   std::memcpy(xfmModifiers, source.xfmModifiers, sizeof(xfmModifiers));
   // The masks are computed only in onAdd, so a copy has to inherit them; left at zero they would
   // make testExecConditions accept every condition word.
   std::memcpy(mExecMasks, source.mExecMasks, sizeof(mExecMasks));
   std::memcpy(mModifierIds, source.mModifierIds, sizeof(mModifierIds));
   // The curve is owned and deleted by each destructor, so sharing the pointer would delete it
   // twice. The copy parses its own from visibilityKeys, which is already copied at this point.
   if (source.mVisibility)
      buildVisibilityCurve();
}

zphEffectWrapperData::~zphEffectWrapperData()
{
   delete mVisibility;
}

void zphEffectWrapperData::registerFields()
{
   Parent::registerFields();
   typedef zphEffectWrapperData D;
   addField("effect", TypeSimDataBlockPtr, Offset(effect, D));
   // The adapter descriptor is chosen from this effect in onAdd, and onPerformSubstitutions does
   // not choose it again, so the effect must stay the same in a copy.
   disableFieldSubstitutions("effect");
   addField("effectName", TypeString, Offset(effectName, D));
   addField("constraint", TypeString, Offset(constraintSpec, D));
   addField("posConstraint", TypeString, Offset(posConstraintSpec, D));
   addField("posConstraint2", TypeString, Offset(posConstraint2Spec, D));
   addField("orientConstraint", TypeString, Offset(orientConstraintSpec, D));
   addField("lifeConstraint", TypeString, Offset(lifeConstraintSpec, D));
   addField("isConstraintSrc", TypeBool, Offset(isConstraintSrc, D));
   addField("ghostIsConstraintSrc", TypeBool, Offset(ghostIsConstraintSrc, D));
   addField("delay", TypeF32, Offset(delay, D));
   addField("lifetime", TypeF32, Offset(lifetime, D));
   addField("fadeInTime", TypeF32, Offset(fadeInTime, D));
   addField("residueLifetime", TypeF32, Offset(residueLifetime, D));
   addField("fadeInEase", TypePoint2F, Offset(fadeInEase, D));
   addField("fadeOutEase", TypePoint2F, Offset(fadeOutEase, D));
   addField("lifetimeBias", TypeF32, Offset(lifetimeBias, D));
   addField("fadeOutTime", TypeF32, Offset(fadeOutTime, D));
   addField("rateFactor", TypeF32, Offset(rateFactor, D));
   addField("scaleFactor", TypeF32, Offset(scaleFactor, D));
   addField("isLooping", TypeBool, Offset(isLooping, D));
   addField("loopCount", TypeS32, Offset(loopCount, D));
   addField("loopGapTime", TypeF32, Offset(loopGapTime, D));
   addField("ignoreTimeFactor", TypeBool, Offset(ignoreTimeFactor, D));
   addField("propagateTimeFactor", TypeBool, Offset(propagateTimeFactor, D));
   addField("effectEnabled", TypeBool, Offset(effectEnabled, D));
   addField("rankingRange", TypeByteRange, Offset(rankingRange, D));
   addField("levelOfDetailRange", TypeByteRange, Offset(levelOfDetailRange, D));
   addField("lifeConditions", TypeS32, Offset(lifeConditions, D));
   // Pairs are matched by index with execOffConditions: element i of both arrays forms one test.
   addField("execConditions", TypeS32, Offset(execConditions, D), ExecPairs);
   addField("execOffConditions", TypeS32, Offset(execOffConditions, D), ExecPairs);
   addField("xfmModifiers", TypezphXM_BaseDataPtr, Offset(xfmModifiers, D), MaxModifiers);
   onlyKeepClearSubstitutions("xfmModifiers");
   addField("forcedBBox", TypeBox3F, Offset(forcedBBox, D));
   addField("updateForcedBBox", TypeBool, Offset(updateForcedBBox, D));
   addField("sortPriority", TypeS8, Offset(sortPriority, D));
   addField("direction", TypePoint3F, Offset(direction, D));
   addField("speed", TypeF32, Offset(speed, D));
   addField("mass", TypeF32, Offset(mass, D));
   addField("borrowAltitudes", TypeBool, Offset(borrowAltitudes, D));
   addField("visibilityKeys", TypeString, Offset(visibilityKeys, D));
   addField("groupIndex", TypeS32, Offset(groupIndex, D));
   addField("inheritGroupTiming", TypeS32, Offset(inheritGroupTiming, D));

   // The values are single bits, so a script can combine them in lifeConditions: ENABLED | FAILING
   // gives 6. DEAD, ALIVE and DYING are second names for the same three bits.
   Con::setIntVariable("$zph::DISABLED", DISABLED);
   Con::setIntVariable("$zph::ENABLED", ENABLED);
   Con::setIntVariable("$zph::FAILING", FAILING);
   Con::setIntVariable("$zph::DEAD", DISABLED);
   Con::setIntVariable("$zph::ALIVE", ENABLED);
   Con::setIntVariable("$zph::DYING", FAILING);
}

bool zphEffectWrapperData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Tested before anything is derived, because an early return from unpackData leaves the later
   // fields unread.
   if (mBadPacket)
   {
      Con::errorf("Invalid packet zphEffectWrapperData::unpackData()");
      return false;
   }
   // A datablock made by script already holds its pointer; a received one has only the id. The
   // effect must be resolved before identifyEffect, which selects the adapter by it.
   if (!effect && mEffectId)
   {
      if (!Sim::findObject(mEffectId, effect))
      {
         Con::errorf("zphEffectWrapperData::onAdd() -- bad datablockId: 0x%x", mEffectId);
         return false;
      }
   }
   if (!zphEffectAdapterDesc::identifyEffect(this))
   {
      Con::errorf("zphEffectWrapperData::onAdd() -- unknown effect type.");
      return false;
   }
   // Both eases are corrected before deriveTiming copies them into the timing block.
   checkEase(fadeInEase, "fadeInEase");
   checkEase(fadeOutEase, "fadeOutEase");
   // Needs the descriptor found above, since parsing asks it on which sides the effect runs.
   parseConstraints();
   buildVisibilityCurve();
   // A fade-in cannot outlast a finite lifetime: lifetime 2 with fadeInTime 3 gives a fade-in of
   // 2. A negative lifetime is infinite and leaves the fade-in as it is. This must precede
   // deriveTiming, which copies the result.
   if (lifetime >= 0.0f && fadeInTime > lifetime)
      fadeInTime = lifetime;
   deriveTiming();
   // A mask holds the bits a pair cares about, whether they must be on or off. With on = 1 and off
   // = 2 the mask is 3, and bits outside it are ignored.
   for (U32 i = 0; i < ExecPairs; i++)
      mExecMasks[i] = U32(execConditions[i]) | U32(execOffConditions[i]);
   return true;
}

// The comparison is exact: (1, 0) and (1.5, 0.5) are refused, while nearby values pass. A refused
// pair is logged and replaced, and loading continues.
void zphEffectWrapperData::checkEase(Point2F& ease, const char* label)
{
   if (ease.x == ease.y + 1.0f)
   {
      Con::errorf("zphEffectWrapperData(%s) %s invalid", getName() ? getName() : "", label);
      ease.set(0.0f, 1.0f);
   }
}

void zphEffectWrapperData::deriveTiming()
{
   mTiming.delay = delay;
   mTiming.lifetime = lifetime;
   mTiming.fadeInTime = fadeInTime;
   // fadeOutTime serves either the effect or its residue, not both. With fadeOutTime 1 and
   // residueLifetime 5, the effect's fade-out is 0 and the residue's fade is 1; with
   // residueLifetime 0 the two values swap.
   mTiming.fadeOutTime = residueLifetime > 0.0f ? 0.0f : fadeOutTime;
   mTiming.residueLifetime = residueLifetime;
   mTiming.residueFadeTime = residueLifetime > 0.0f ? fadeOutTime : 0.0f;
   mTiming.lifetimeBias = lifetimeBias;
   mTiming.fadeInEase = fadeInEase;
   mTiming.fadeOutEase = fadeOutEase;
}

// Without a descriptor both sides are false. It runs again after substitutions, so it depends only
// on the current spec strings and the descriptor.
void zphEffectWrapperData::parseConstraints()
{
   const bool onServer = mDescriptor && mDescriptor->runsOnServer(this);
   const bool onClient = mDescriptor && mDescriptor->runsOnClient(this);
   mGeneralDef.parseSpec(constraintSpec, onServer, onClient);
   mPosDef.parseSpec(posConstraintSpec, onServer, onClient);
   mOrientDef.parseSpec(orientConstraintSpec, onServer, onClient);
   mAimDef.parseSpec(posConstraint2Spec, onServer, onClient);
   mLifeDef.parseSpec(lifeConstraintSpec, onServer, onClient);
   // A defined general spec replaces the position definition even when posConstraint is set too,
   // whereas an explicit orientConstraint is kept. Aim and life are not affected by it.
   if (mGeneralDef.isDefined())
   {
      mPosDef = mGeneralDef;
      if (!mOrientDef.isDefined())
         mOrientDef = mGeneralDef;
   }
}

// Parses blank-separated time:value pairs, so "0:0 0.5:1 2:0" yields three keys. Empty text builds
// nothing, leaving a new datablock's curve null, so users of getVisibilityCurve must expect null.
void zphEffectWrapperData::buildVisibilityCurve()
{
   if (!visibilityKeys || !*visibilityKeys)
      return;
   // The curve may already exist when substitutions trigger a rebuild, and this object owns it.
   delete mVisibility;
   mVisibility = new zphAnimCurve;
   const char* cursor = visibilityKeys;
   char token[256];
   while (*cursor)
   {
      while (*cursor == ' ' || *cursor == '\t')
         cursor++;
      size_t length = 0;
      while (cursor[length] && cursor[length] != ' ' && cursor[length] != '\t')
         length++;
      // Reached with zero length when only trailing blanks remained.
      if (!length)
         break;
      // A longer token is cut to 255 characters to leave room for the terminator, but the cursor
      // still moves past the whole token, so its tail is not read as another key.
      const size_t kept = length < sizeof(token) - 1 ? length : sizeof(token) - 1;
      std::memcpy(token, cursor, kept);
      token[kept] = 0;
      cursor += length;
      // A token without a colon is skipped, and atof turns unreadable numbers into 0 instead of
      // failing.
      if (char* colon = std::strchr(token, ':'))
      {
         *colon = 0;
         mVisibility->addKey(F32(std::atof(token)), F32(std::atof(colon + 1)));
      }
   }
   // Keys may be written in any order in the text; sorting comes once, after the last is added.
   mVisibility->sort();
}

// Refreshes what was derived from the script fields, which may now hold substituted values. The
// descriptor is reused, so parseConstraints sees the same adapter as before.
void zphEffectWrapperData::onPerformSubstitutions()
{
   parseConstraints();
   buildVisibilityCurve();
   deriveTiming();
}

void zphEffectWrapperData::gatherConstraintDefs(Vector<zphConstraintDef>& definitions)
{
   // The general definition is not listed because parseConstraints has folded it into these. When
   // it supplies both position and orientation, the same definition is appended twice.
   for (const zphConstraintDef* definition : {&mPosDef, &mOrientDef, &mAimDef, &mLifeDef})
      if (definition->isDefined())
         definitions.push_back(*definition);
   // A component effect contributes the definitions of what it contains as well. The cast gives
   // null for other effect types and for an unset effect.
   if (zphComponentEffectData* component = dynamic_cast<zphComponentEffectData*>(effect))
      component->gatherConstraintDefs(definitions);
}

// One matching pair is enough. With on = 1 and off = 2, the word 5 passes (5 & 3 is 1) and 3 fails
// (3 & 3 is 3). The scan stops at the first empty pair, so pairs must be filled from index 0
// without gaps; an empty first pair means no condition at all.
bool zphEffectWrapperData::testExecConditions(U32 conditions) const
{
   if (mExecMasks[0] == 0)
      return true;
   for (U32 i = 0; i < ExecPairs && mExecMasks[i] != 0; i++)
      if ((conditions & mExecMasks[i]) == U32(execConditions[i]))
         return true;
   return false;
}

// ---- Network form ------------------------------------------------------------------------------------

namespace
{
// Ids outside the datablock range, including 0 for no object, are sent as a single false flag and
// read back as 0. Others go as an offset from the first datablock id to fit in IdBits.
void writeId(BitStream* stream, SimObjectId id)
{
   const bool networked = id >= DataBlockObjectIdFirst && id <= DataBlockObjectIdLast;
   if (stream->writeFlag(networked))
      stream->writeInt(id - DataBlockObjectIdFirst, zphEffectWrapperData::IdBits);
}

// Takes a whole byte, unlike writeFlag's single bit, so each value must be read with the matching
// form or everything after it shifts.
void writeBool8(BitStream* stream, bool value)
{
   stream->write(U8(value ? 1 : 0));
}

bool readBool8(BitStream* stream)
{
   U8 value = 0;
   stream->read(&value);
   return value != 0;
}
} // namespace

void zphEffectWrapperData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // Until preload resolves them, a received datablock has modifier ids but null modifier
   // pointers. Packing it again in that state must send the ids, or the modifiers would be lost.
   const bool received = isPacked() && mIdsToResolve;
   // Falls back to the received id when the effect has not been resolved yet.
   writeId(stream, effect ? effect->getId() : mEffectId);
   for (StringTableEntry text :
        {effectName, constraintSpec, posConstraintSpec, orientConstraintSpec, posConstraint2Spec, lifeConstraintSpec})
      stream->writeString(text, 255);
   writeBool8(stream, isConstraintSrc);
   stream->writeFlag(effectEnabled);
   stream->write(rankingRange.low);
   stream->write(rankingRange.high);
   stream->write(levelOfDetailRange.low);
   stream->write(levelOfDetailRange.high);
   for (U32 i = 0; i < ExecPairs; i++)
   {
      stream->write(execConditions[i]);
      stream->write(execOffConditions[i]);
   }
   stream->write(lifeConditions);
   stream->write(delay);
   stream->write(lifetime);
   stream->write(fadeInTime);
   stream->write(fadeOutTime);
   writeBool8(stream, isLooping);
   stream->write(loopCount);
   stream->write(loopGapTime);
   writeBool8(stream, ignoreTimeFactor);
   writeBool8(stream, propagateTimeFactor);
   stream->write(residueLifetime);
   stream->write(rateFactor);
   stream->write(scaleFactor);

   SimObjectId modifiers[MaxModifiers];
   U32 count = 0;
   // Gaps are closed while order is kept: modifiers in slots 0 and 3 arrive in slots 0 and 1.
   for (U32 i = 0; i < MaxModifiers; i++)
   {
      const SimObjectId id = received ? mModifierIds[i] : (xfmModifiers[i] ? xfmModifiers[i]->getId() : 0);
      if (id)
         modifiers[count++] = id;
   }
   stream->writeInt(count, ModifierCountBits);
   for (U32 i = 0; i < count; i++)
      writeId(stream, modifiers[i]);

   for (F32 value : {forcedBBox.min.x, forcedBBox.min.y, forcedBBox.min.z,
                     forcedBBox.max.x, forcedBBox.max.y, forcedBBox.max.z})
      stream->write(value);
   writeBool8(stream, updateForcedBBox);
   // Sent as an unsigned byte and cast back on reading: -3 travels as 253 and becomes -3 again.
   stream->write(U8(sortPriority));
   stream->write(direction.x);
   stream->write(direction.y);
   stream->write(direction.z);
   stream->write(speed);
   stream->write(mass);
   writeBool8(stream, borrowAltitudes);
   if (stream->writeFlag(visibilityKeys && *visibilityKeys))
      stream->writeLongString(MaxVisibilityKeys, visibilityKeys);
   // The default of -1 costs one bit; other values add the full integer.
   if (stream->writeFlag(groupIndex != -1))
      stream->write(groupIndex);
   // Only the low four bits travel, so values from 0 to 15 survive the trip.
   stream->writeInt(U32(inheritGroupTiming) & 15, 4);
}

// Reads in exactly the order packData writes; a change to one needs the same change in the other.
void zphEffectWrapperData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // onAdd and preload look the id up only while the pointer is null, so an old pointer would hide
   // the newly received effect.
   effect = nullptr;
   mEffectId = stream->readFlag() ? stream->readInt(IdBits) + DataBlockObjectIdFirst : 0;
   effectName = stream->readSTString(true);
   constraintSpec = stream->readSTString();
   posConstraintSpec = stream->readSTString();
   orientConstraintSpec = stream->readSTString();
   posConstraint2Spec = stream->readSTString();
   lifeConstraintSpec = stream->readSTString();
   isConstraintSrc = readBool8(stream);
   effectEnabled = stream->readFlag();
   stream->read(&rankingRange.low);
   stream->read(&rankingRange.high);
   stream->read(&levelOfDetailRange.low);
   stream->read(&levelOfDetailRange.high);
   for (U32 i = 0; i < ExecPairs; i++)
   {
      stream->read(&execConditions[i]);
      stream->read(&execOffConditions[i]);
   }
   stream->read(&lifeConditions);
   stream->read(&delay);
   stream->read(&lifetime);
   stream->read(&fadeInTime);
   stream->read(&fadeOutTime);
   isLooping = readBool8(stream);
   stream->read(&loopCount);
   stream->read(&loopGapTime);
   ignoreTimeFactor = readBool8(stream);
   propagateTimeFactor = readBool8(stream);
   stream->read(&residueLifetime);
   stream->read(&rateFactor);
   stream->read(&scaleFactor);

   std::memset(xfmModifiers, 0, sizeof(xfmModifiers));
   std::memset(mModifierIds, 0, sizeof(mModifierIds));
   const U32 count = stream->readInt(ModifierCountBits);
   // Six bits can carry up to 63, but the array has 32 slots. Reading stops before anything is
   // written past its end.
   if (count > MaxModifiers)
   {
      mBadPacket = true;
      return;
   }
   for (U32 i = 0; i < count; i++)
      mModifierIds[i] = stream->readFlag() ? stream->readInt(IdBits) + DataBlockObjectIdFirst : 0;

   F32 box[6];
   for (F32& value : box)
      stream->read(&value);
   forcedBBox = Box3F(Point3F(box[0], box[1], box[2]), Point3F(box[3], box[4], box[5]));
   updateForcedBBox = readBool8(stream);
   U8 priority = 0;
   stream->read(&priority);
   sortPriority = S8(priority);
   stream->read(&direction.x);
   stream->read(&direction.y);
   stream->read(&direction.z);
   stream->read(&speed);
   stream->read(&mass);
   borrowAltitudes = readBool8(stream);
   if (stream->readFlag())
   {
      // One character more than the limit, for the terminator.
      char keys[MaxVisibilityKeys + 1];
      stream->readLongString(MaxVisibilityKeys, keys);
      visibilityKeys = StringTable->insert(keys, true);
   }
   else
      visibilityKeys = StringTable->insert("");
   groupIndex = -1;
   if (stream->readFlag())
      stream->read(&groupIndex);
   inheritGroupTiming = S32(stream->readInt(4));
   mIdsToResolve = true;
   // Checked once at the end: a packet that ran short has left unreliable values, and the flag
   // makes onAdd and preload reject them.
   if (!stream->isValid())
      mBadPacket = true;
}

bool zphEffectWrapperData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphEffectWrapperData::unpackData()");
      return false;
   }
   // A local game unpacks its datablocks in place and never adds them again: the effect read
   // as an id is looked up here, as onAdd looks it up on a remote client.
   if (!server && !effect && mEffectId && !Sim::findObject(mEffectId, effect))
   {
      std::snprintf(errorBuffer, 256, "zphEffectWrapperData::preload() -- bad datablockId: 0x%x", mEffectId);
      return false;
   }
   // Runs on the client side only, and once per unpack, since the flag is cleared afterwards. A
   // modifier that cannot be found is logged and its slot stays null; unlike a missing effect, it
   // does not fail the preload.
   if (!server && mIdsToResolve)
   {
      for (U32 i = 0; i < MaxModifiers; i++)
      {
         xfmModifiers[i] = nullptr;
         if (mModifierIds[i] && !Sim::findObject(mModifierIds[i], xfmModifiers[i]))
            Con::errorf("zphEffectWrapperData::preload() -- bad datablockId: 0x%x (xfm_modifiers[%d])",
                        mModifierIds[i], S32(i));
      }
      mIdsToResolve = false;
   }
   return true;
}
