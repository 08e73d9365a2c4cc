// ParticleEmitterData: fields, validation, the resolution at preload, per-instance copies and
// the wire form.
#include "game/fx/particleEmitter.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "zph/zphParticlePool.h"
#include <cmath>
#include <cstdio>

// Turns script settings, or a received packet, into the repaired and resolved state that emitters
// work from. At registration validate clamps the numbers and turns the particle names into ids;
// preload then looks the ids up, settles the blend factors and, on a client, loads the texture and
// sizes the first particle block. The id list joins the two steps: a script datablock fills it
// from names, a received one from the stream, and resolve reads nothing else to find the particle
// kinds. A packet that can't be read sets mBadPacket, which makes both onAdd and preload fail.
// Per-instance copies skip validation and resolution: they take over their source's resolved state
// and rerun only the number repairs.
IMPLEMENT_CO_DATABLOCK(ParticleEmitterData);
ConsoleDatablockType(ParticleEmitterData)

namespace
{
// The GL blend factors by their GL values.
enum : S32
{
   // The script tables below map names straight to these values, so a field set from script
   // already holds the factor itself and needs no translation later. The base type S32 matches the
   // fields they are stored in.
   GlZero = 0,
   GlOne = 1,
   GlSrcColor = 0x0300,
   GlOneMinusSrcColor = 0x0301,
   GlSrcAlpha = 0x0302,
   GlOneMinusSrcAlpha = 0x0303,
   GlDstAlpha = 0x0304,
   GlOneMinusDstAlpha = 0x0305,
   GlDstColor = 0x0306,
   GlOneMinusDstColor = 0x0307,
   GlSrcAlphaSaturate = 0x0308,
};

// BlendUndefined has no name here: it is the state of a field nobody set, which resolveBlend
// replaces. The count given to each EnumTable below must match its array, since inTable and name
// lookups walk that many entries.
const EnumTable::Enums BlendStyleEnums[] = {
   {ParticleEmitterData::BlendNormal, "NORMAL"},
   {ParticleEmitterData::BlendAdditive, "ADDITIVE"},
   {ParticleEmitterData::BlendSubtractive, "SUBTRACTIVE"},
   {ParticleEmitterData::BlendPremultAlpha, "PREMULTALPHA"},
   {ParticleEmitterData::BlendUser, "USER"},
};
const EnumTable BlendStyleTable(5, BlendStyleEnums);

// The two factor tables differ: colour factors of the destination are listed only for the source
// side, and colour factors of the source only for the destination side. A value must therefore be
// checked against its own table; 0x0306 passes as a source factor but not as a destination factor.
const EnumTable::Enums SrcFactorEnums[] = {
   {GlZero, "ZERO"},
   {GlOne, "ONE"},
   {GlDstColor, "DST_COLOR"},
   {GlOneMinusDstColor, "ONE_MINUS_DST_COLOR"},
   {GlSrcAlpha, "SRC_ALPHA"},
   {GlOneMinusSrcAlpha, "ONE_MINUS_SRC_ALPHA"},
   {GlDstAlpha, "DST_ALPHA"},
   {GlOneMinusDstAlpha, "ONE_MINUS_DST_ALPHA"},
   {GlSrcAlphaSaturate, "SRC_ALPHA_SATURATE"},
};
const EnumTable SrcFactorTable(9, SrcFactorEnums);

const EnumTable::Enums DstFactorEnums[] = {
   {GlZero, "ZERO"},
   {GlOne, "ONE"},
   {GlSrcColor, "SRC_COLOR"},
   {GlOneMinusSrcColor, "ONE_MINUS_SRC_COLOR"},
   {GlSrcAlpha, "SRC_ALPHA"},
   {GlOneMinusSrcAlpha, "ONE_MINUS_SRC_ALPHA"},
   {GlDstAlpha, "DST_ALPHA"},
   {GlOneMinusDstAlpha, "ONE_MINUS_DST_ALPHA"},
};
const EnumTable DstFactorTable(8, DstFactorEnums);

// Defaults of the fields sent only when they differ from them.
const F32 DefaultEjectionOffset = 0.0f;
// packData compares with these constants and unpackData falls back to them when the flag is clear.
// Both ends must agree on them, and they must equal the member initialisers in the class, or an
// untouched field would arrive changed.
const F32 DefaultPhiReferenceVel = 0.0f;
const F32 DefaultPhiVariance = 360.0f;

// At this scale the default speed of 2.0 travels as 200. The 16-bit speed and offset reach 655.35,
// the 14-bit velocity variance 163.83.
const F32 SpeedScale = 100.0f; // speeds and the offset travel in hundredths
const U32 IdBits = 32;         // each particle id on the wire

// A linear search by value rather than by name; unpackData uses it to drop received factors that
// the script tables don't know.
bool inTable(const EnumTable& table, S32 value)
{
   for (S32 i = 0; i < table.size; i++)
      if (table.table[i].index == value)
         return true;
   return false;
}

/// The value clamped to the width of its field (writers never wrap).
U32 fitBits(S32 value, U32 bits)
{
   // The limit is computed in 64 bits, so even a width of 32 doesn't overflow the shift. In 10
   // bits a period of 5000 becomes 1023 and -1 becomes 0, where plain truncation would send 5000
   // as 904.
   return U32(mClamp<S64>(value, 0, (S64(1) << bits) - 1));
}

U32 fitBits(F32 value, U32 bits)
{
   return fitBits(mF32ToS32(value), bits);
}

// Has to run before the range checks in repairFields: a NaN compares false with everything, so it
// would slip through each of them unchanged.
void finiteOr(F32& value, F32 defaultValue)
{
   if (!std::isfinite(value))
      value = defaultValue;
}

/// The whole bits left to read.
U32 bitsLeft(const BitStream* stream)
{
   // Zero or negative sizes, as when the reader has reached or passed the end, count as no bits
   // left, so the unsigned product can't turn into a huge number.
   const S32 bytes = stream->getReadByteSize();
   return bytes > 0 ? U32(bytes) * 8 : 0;
}
} // namespace

// ---- Construction ----------------------------------------------------------------------------------

ParticleEmitterData::ParticleEmitterData() = default;

// Every member is listed by hand, so a new field must be added here too or copies silently get its
// default. The hidden state is copied because cloneWithSubstitutions never runs resolve on the
// copy. Copying particleDataBlocks copies pointers only: at this point the copy shares all its
// particle datablocks with the source.
ParticleEmitterData::ParticleEmitterData(const ParticleEmitterData& source, bool clone)
   : GameBaseData(source, clone), ejectionPeriodMS(source.ejectionPeriodMS), periodVarianceMS(source.periodVarianceMS),
     ejectionVelocity(source.ejectionVelocity), velocityVariance(source.velocityVariance),
     ejectionOffset(source.ejectionOffset), thetaMin(source.thetaMin), thetaMax(source.thetaMax),
     phiReferenceVel(source.phiReferenceVel), phiVariance(source.phiVariance), overrideAdvance(source.overrideAdvance),
     orientParticles(source.orientParticles), orientOnVelocity(source.orientOnVelocity),
     particleString(source.particleString), lifetimeMS(source.lifetimeMS),
     lifetimeVarianceMS(source.lifetimeVarianceMS), useEmitterSizes(source.useEmitterSizes),
     useEmitterColors(source.useEmitterColors), blendStyle(source.blendStyle), srcBlendFactor(source.srcBlendFactor),
     dstBlendFactor(source.dstBlendFactor), sortParticles(source.sortParticles), reverseOrder(source.reverseOrder),
     textureName(source.textureName), ejectionInvert(source.ejectionInvert), fadeColor(source.fadeColor),
     fadeAlpha(source.fadeAlpha), fadeSize(source.fadeSize), poolData(source.poolData), poolIndex(source.poolIndex),
     poolDepthFade(source.poolDepthFade), poolRadialFade(source.poolRadialFade),
     useEmitterTransform(source.useEmitterTransform), particleDataBlocks(source.particleDataBlocks),
     dataBlockIds(source.dataBlockIds), initialParticleCount(source.initialParticleCount),
     mixedInvAlpha(source.mixedInvAlpha), hasOldStyleParticles(source.hasOldStyleParticles),
     textureHandle(source.textureHandle), emissionSourceCount(source.emissionSourceCount),
     poolDataId(source.poolDataId), mBadPacket(source.mBadPacket)
{
}

ParticleEmitterData::~ParticleEmitterData()
{
   // Only a temporary copy can own particle datablocks, and even its list may mix owned copies
   // with shared, registered ones. Hence the second test for each entry: deleting a shared one
   // would pull it from under the source datablock and other emitters.
   if (!isTempClone())
      return;
   for (ParticleData* particle : particleDataBlocks)
      if (particle && particle->isTempClone())
         delete particle;
}

const EnumTable& ParticleEmitterData::blendStyleTable() { return BlendStyleTable; }
const EnumTable& ParticleEmitterData::srcFactorTable() { return SrcFactorTable; }
const EnumTable& ParticleEmitterData::dstFactorTable() { return DstFactorTable; }

void ParticleEmitterData::registerFields()
{
   Parent::registerFields();
   addField("ejectionPeriodMS", TypeS32, Offset(ejectionPeriodMS, ParticleEmitterData));
   addField("periodVarianceMS", TypeS32, Offset(periodVarianceMS, ParticleEmitterData));
   addField("ejectionVelocity", TypeF32, Offset(ejectionVelocity, ParticleEmitterData));
   addField("velocityVariance", TypeF32, Offset(velocityVariance, ParticleEmitterData));
   addField("ejectionOffset", TypeF32, Offset(ejectionOffset, ParticleEmitterData));
   addField("thetaMin", TypeF32, Offset(thetaMin, ParticleEmitterData));
   addField("thetaMax", TypeF32, Offset(thetaMax, ParticleEmitterData));
   addField("phiReferenceVel", TypeF32, Offset(phiReferenceVel, ParticleEmitterData));
   addField("phiVariance", TypeF32, Offset(phiVariance, ParticleEmitterData));
   addField("overrideAdvance", TypeBool, Offset(overrideAdvance, ParticleEmitterData));
   addField("orientParticles", TypeBool, Offset(orientParticles, ParticleEmitterData));
   addField("orientOnVelocity", TypeBool, Offset(orientOnVelocity, ParticleEmitterData));
   addField("particles", TypeString, Offset(particleString, ParticleEmitterData));
   addField("lifetimeMS", TypeS32, Offset(lifetimeMS, ParticleEmitterData));
   addField("lifetimeVarianceMS", TypeS32, Offset(lifetimeVarianceMS, ParticleEmitterData));
   addField("useEmitterSizes", TypeBool, Offset(useEmitterSizes, ParticleEmitterData));
   addField("useEmitterColors", TypeBool, Offset(useEmitterColors, ParticleEmitterData));
   // The default 0xFFFF of the factor fields is in neither table, so resolveBlend can tell an
   // unset factor from a given one, including ZERO, whose value is 0.
   addField("blendStyle", TypeEnum, Offset(blendStyle, ParticleEmitterData), 1, &BlendStyleTable);
   addField("srcBlendFactor", TypeEnum, Offset(srcBlendFactor, ParticleEmitterData), 1, &SrcFactorTable);
   addField("dstBlendFactor", TypeEnum, Offset(dstBlendFactor, ParticleEmitterData), 1, &DstFactorTable);
   addField("sortParticles", TypeBool, Offset(sortParticles, ParticleEmitterData));
   addField("reverseOrder", TypeBool, Offset(reverseOrder, ParticleEmitterData));
   addField("textureName", TypeFilename, Offset(textureName, ParticleEmitterData));
   addField("ejectionInvert", TypeBool, Offset(ejectionInvert, ParticleEmitterData));
   addField("fadeColor", TypeBool, Offset(fadeColor, ParticleEmitterData));
   addField("fadeAlpha", TypeBool, Offset(fadeAlpha, ParticleEmitterData));
   addField("fadeSize", TypeBool, Offset(fadeSize, ParticleEmitterData));
   addField("poolData", TypezphParticlePoolDataPtr, Offset(poolData, ParticleEmitterData));
   addField("poolIndex", TypeS32, Offset(poolIndex, ParticleEmitterData));
   addField("poolDepthFade", TypeBool, Offset(poolDepthFade, ParticleEmitterData));
   addField("poolRadialFade", TypeBool, Offset(poolRadialFade, ParticleEmitterData));
   addField("useEmitterTransform", TypeBool, Offset(useEmitterTransform, ParticleEmitterData));
   // A copy takes over the particle list already resolved and never parses the string again, so a
   // substituted string would have no effect on it.
   disableFieldSubstitutions("particles");
   onlyKeepClearSubstitutions("poolData");
}

// ---- Validation --------------------------------------------------------------------------------------

void ParticleEmitterData::repairFields()
{
   const char* name = getName() ? getName() : "";
   // Non-finite values go back to the field defaults first; the repairs after this can then rely
   // on ordinary comparisons.
   finiteOr(ejectionVelocity, 2.0f);
   finiteOr(velocityVariance, 1.0f);
   finiteOr(ejectionOffset, DefaultEjectionOffset);
   finiteOr(thetaMin, 0.0f);
   finiteOr(thetaMax, 90.0f);
   finiteOr(phiReferenceVel, DefaultPhiReferenceVel);
   finiteOr(phiVariance, DefaultPhiVariance);
   // The period is repaired before its variance, which is measured against it. A period of 0 with
   // a variance of 50 ends as 1 and 0. Afterwards period minus variance is at least 1, which
   // computeInitialListSize divides by.
   if (ejectionPeriodMS <= 0)
   {
      Con::warnf("ParticleEmitterData(%s) period < 1 ms", name);
      ejectionPeriodMS = 1;
   }
   if (periodVarianceMS >= ejectionPeriodMS)
   {
      Con::warnf("ParticleEmitterData(%s) periodVariance >= period", name);
      periodVarianceMS = ejectionPeriodMS - 1;
   }
   // A negative variance would turn the spread's modulus around.
   if (periodVarianceMS < 0)
   {
      Con::warnf("ParticleEmitterData(%s) periodVariance < 0", name);
      periodVarianceMS = 0;
   }
   // Same order as for the period: the speed first, then its variance. A speed of -3 with a
   // variance of 1 ends as 0 and 0, so speed minus variance can't fall below zero.
   if (ejectionVelocity < 0.0f)
   {
      Con::warnf("ParticleEmitterData(%s) ejectionVelocity < 0.0f", name);
      ejectionVelocity = 0.0f;
   }
   if (velocityVariance > ejectionVelocity)
   {
      Con::warnf("ParticleEmitterData(%s) velocityVariance > ejectionVelocity", name);
      velocityVariance = ejectionVelocity;
   }
   if (ejectionOffset < 0.0f)
   {
      Con::warnf("ParticleEmitterData(%s) ejectionOffset < 0", name);
      ejectionOffset = 0.0f;
   }
   if (thetaMin < 0.0f)
   {
      Con::warnf("ParticleEmitterData(%s) thetaMin < 0.0", name);
      thetaMin = 0.0f;
   }
   if (thetaMax > 180.0f)
   {
      Con::warnf("ParticleEmitterData(%s) thetaMax > 180.0", name);
      thetaMax = 180.0f;
   }
   // Comes after both outer limits have been applied, so it compares the clamped values: 200 and
   // 200 become 180 and 180. The minimum gives way, not the maximum.
   if (thetaMin > thetaMax)
   {
      Con::warnf("ParticleEmitterData(%s) thetaMin > thetaMax", name);
      thetaMin = thetaMax;
   }
   if (phiVariance < 0.0f || phiVariance > 360.0f)
   {
      Con::warnf("ParticleEmitterData(%s) invalid phiVariance", name);
      phiVariance = phiVariance < 0.0f ? 0.0f : 360.0f;
   }
   // The unsigned comparison also catches a negative variance, which looks huge: with a lifetime
   // of 500, a variance of -1 becomes 500. A variance equal to the lifetime is kept.
   if (U32(lifetimeVarianceMS) > U32(lifetimeMS))
   {
      Con::warnf("ParticleEmitterData(%s) lifetimeVarianceMS >= lifetimeMS", name);
      lifetimeVarianceMS = lifetimeMS;
   }
}

bool ParticleEmitterData::parseParticleString()
{
   const char* name = getName() ? getName() : "";
   // Both lists are rebuilt together, so that entry i of one belongs to entry i of the other and
   // repeated calls through reload don't add the kinds twice.
   particleDataBlocks.clear();
   dataBlockIds.clear();
   // The loop writes terminators into the text, so it works on a local copy; particleString is a
   // string table entry that others may share. validate has already refused anything over 255
   // characters, so nothing is cut off here.
   char tokens[MaxParticleString + 1];
   Platform::strncpy(tokens, particleString, sizeof(tokens));
   tokens[MaxParticleString] = 0;
   bool anyToken = false;
   char* p = tokens;
   while (*p)
   {
      while (*p == ' ' || *p == '\t')
         p++;
      if (!*p)
         break;
      char* token = p;
      while (*p && *p != ' ' && *p != '\t')
         p++;
      // Steps over the separator only if there is one. At the end of the string p stays on the
      // terminator, which ends the outer loop; stepping on would read past the text.
      if (*p)
         *p++ = 0;
      anyToken = true;
      // The names are looked up at registration, so the particle datablocks must exist before the
      // emitter datablock does. An unknown name is only skipped with a warning, and a name given
      // twice is kept twice.
      ParticleData* particle = dynamic_cast<ParticleData*>(Sim::findObject(token));
      if (!particle)
      {
         Con::warnf("ParticleEmitterData(%s) unable to find particle datablock: %s", name, token);
         continue;
      }
      particleDataBlocks.push_back(particle);
      dataBlockIds.push_back(S32(particle->getId()));
   }
   if (!anyToken)
   {
      Con::warnf("ParticleEmitterData(%s) invalid particles string.  No datablocks found", name);
      return false;
   }
   if (particleDataBlocks.empty())
   {
      Con::warnf("ParticleEmitterData(%s) unable to find any particle datablocks", name);
      return false;
   }
   return true;
}

bool ParticleEmitterData::validate()
{
   const char* name = getName() ? getName() : "";
   repairFields();
   // A null string is fine as long as ids are present: that is a received datablock, since
   // unpackData fills the ids and leaves the string alone. A string that was given but is empty
   // always fails.
   if ((!particleString && dataBlockIds.empty()) || (particleString && !particleString[0]))
   {
      Con::warnf("ParticleEmitterData(%s) no particleString, invalid datablock", name);
      return false;
   }
   if (particleString && Platform::strlen(particleString) > MaxParticleString)
   {
      Con::errorf("ParticleEmitterData(%s) particle string too long [> 255 chars]", name);
      return false;
   }
   // Without a string the received ids stay as they are; parsing would clear them.
   return !particleString || parseParticleString();
}

bool ParticleEmitterData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (mBadPacket)
   {
      Con::errorf("Invalid packet ParticleEmitterData::unpackData()");
      return false;
   }
   return validate();
}

void ParticleEmitterData::onPerformSubstitutions()
{
   // Only the numbers are repaired. The full validation would parse the particle names again and
   // refill the copy's lists.
   repairFields();
}

// ---- Resolution ----------------------------------------------------------------------------------------

void ParticleEmitterData::resolveBlend()
{
   const char* name = getName() ? getName() : "";
   const bool srcSet = srcBlendFactor != BlendFactorUnset;
   const bool dstSet = dstBlendFactor != BlendFactorUnset;
   // The user style needs both factors. With one missing it falls back to undefined, and the
   // particle kinds decide below. Two given factors without a style select the user style by
   // themselves; a single one is ignored and overwritten in the switch.
   if (blendStyle == BlendUser && (!srcSet || !dstSet))
   {
      blendStyle = BlendUndefined;
      Con::warnf("ParticleEmitterData(%s) incomplete blend factor specification.", name);
   }
   else if (blendStyle == BlendUndefined && srcSet && dstSet)
      blendStyle = BlendUser;

   if (blendStyle == BlendUndefined && !particleDataBlocks.empty())
   {
      // The first kind sets the style for the whole emitter; mixedInvAlpha records that a later
      // kind differs. This happens only for a derived style: an explicit one applies to all kinds
      // whatever their useInvAlpha says.
      const bool firstInvAlpha = particleDataBlocks[0]->useInvAlpha;
      blendStyle = firstInvAlpha ? BlendNormal : BlendAdditive;
      for (const ParticleData* particle : particleDataBlocks)
         if (particle->useInvAlpha != firstInvAlpha)
            mixedInvAlpha = true;
   }
   for (const ParticleData* particle : particleDataBlocks)
      if (particle->animateCycling)
      {
         Con::warnf("ParticleEmitterData(%s) particles use oldstyle multi-tetxure animation.", name);
         hasOldStyleParticles = true;
         break;
      }

   switch (blendStyle)
   {
   case BlendNormal:
      srcBlendFactor = GlSrcAlpha;
      dstBlendFactor = GlOneMinusSrcAlpha;
      break;
   case BlendSubtractive:
      // The source colour is dropped and the background scaled by one minus the particle's alpha:
      // at alpha 0.25 a background of 0.8 becomes 0.6.
      srcBlendFactor = GlZero;
      dstBlendFactor = GlOneMinusSrcAlpha;
      break;
   case BlendPremultAlpha:
      srcBlendFactor = GlOne;
      dstBlendFactor = GlOneMinusSrcAlpha;
      break;
   // Keeps the two factors as given; every other case overwrites them.
   case BlendUser:
      break;
   default:
      blendStyle = BlendAdditive;
      srcBlendFactor = GlSrcAlpha;
      dstBlendFactor = GlOne;
      break;
   }
}

bool ParticleEmitterData::resolve(bool server, char errorBuffer[256])
{
   const char* name = getName() ? getName() : "";
   // Built afresh from the ids, the only form in which a received datablock knows its kinds. Ids
   // that aren't found are left out of this list but stay in dataBlockIds, so the two can differ
   // in length after this.
   particleDataBlocks.clear();
   for (const S32 id : dataBlockIds)
   {
      ParticleData* particle = dynamic_cast<ParticleData*>(Sim::findObject(SimObjectId(id)));
      if (particle)
         particleDataBlocks.push_back(particle);
      else
         Con::warnf("ParticleEmitterData(%s) unable to find particle datablock: %d", name, id);
   }
   if (particleDataBlocks.empty())
   {
      Con::warnf("ParticleEmitterData(%s) unable to find any particle datablocks", name);
      std::snprintf(errorBuffer, 256, "ParticleEmitterData(%s) unable to find any particle datablocks", name);
      return false;
   }
   // The id is cleared once tried, found or not, so a later reload keeps the pool pointer instead
   // of looking it up again.
   if (!server && poolDataId != 0)
   {
      poolData = dynamic_cast<zphParticlePoolData*>(Sim::findObject(SimObjectId(poolDataId)));
      if (!poolData)
         Con::errorf("ParticleEmitterData::reload() -- bad datablockId: 0x%x (poolData)", U32(poolDataId));
      poolDataId = 0;
   }
   if (!server && textureName && textureName[0])
   {
      // A path that isSafePath refuses gives an empty handle and so ends in the same failure as a
      // texture that can't be loaded.
      textureHandle = Platform::isSafePath(textureName) ? TextureHandle(textureName, TexMesh, false) : TextureHandle();
      if (!textureHandle)
      {
         Con::warnf("Missing particle emitter texture: %s", textureName);
         std::snprintf(errorBuffer, 256, "Missing particle emitter texture: %s", textureName);
         return false;
      }
   }
   // Needs the particle list filled above, as does the sizing after it. The server settles the
   // blend as well but skips the texture, the pool lookup and the sizing.
   resolveBlend();
   if (!server)
      computeInitialListSize(-1);
   return true;
}

bool ParticleEmitterData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet ParticleEmitterData::unpackData()");
      return false;
   }
   return resolve(server, errorBuffer);
}

void ParticleEmitterData::visitDataBlocks(DataBlockVisit visit, void* context)
{
   Parent::visitDataBlocks(visit, context);
   // "particles" is a plain string field, so the datablocks it resolved to have to be reported
   // from the list.
   for (ParticleData* particle : particleDataBlocks)
      if (particle)
         visit(particle, context);
}

void ParticleEmitterData::reload()
{
   validate();
   char discarded[256];
   // resolve writes its message into a buffer of 256 characters, so one is needed even though
   // nobody reads it. Passing false takes the client path, with texture and sizing.
   resolve(false, discarded);
}

ConsoleMethod(ParticleEmitterData, reload, void, 2, 2)
{
   object->reload();
}

S32 ParticleEmitterData::computeInitialListSize(S32 request)
{
   if (request != -1)
      return 0;
   // The longest life over the shortest period, in 64 bits: neither sum nor quotient wraps.
   U64 longest = 0;
   for (const ParticleData* particle : particleDataBlocks)
      longest = getMax<U64>(longest, U64(U32(particle->lifetimeMS)) + U64(U32(particle->lifetimeVarianceMS)));
   const U32 shortest = U32(ejectionPeriodMS - periodVarianceMS);
   // With a life of 1000 + 200 ms and a period of 100 - 20 ms, up to 1200 / 80 = 15 particles are
   // alive at once, plus 18 spare makes 33. Three emission sources need 99 records; the call still
   // returns 33. A life of 10000 ms at a 1 ms period gives 10018 and is cut to 4096.
   const U64 count = longest / (shortest ? shortest : 1u) + 18u;
   const U64 sources = emissionSourceCount > 1 ? emissionSourceCount : 1u;
   const U64 records = count * sources;
   if (records > MaxInitialParticles)
      Con::warnf("ParticleEmitterData(%s) initialParticleCount limited to %d", getName() ? getName() : "",
                 S32(MaxInitialParticles));
   initialParticleCount = S32(getMin<U64>(records, MaxInitialParticles));
   return S32(getMin<U64>(count, MaxInitialParticles));
}

ParticleEmitterData* ParticleEmitterData::cloneWithSubstitutions(const SimObject* source, S32 index)
{
   if (!source)
      return this;
   // Statements in a particle datablock alone are enough to need a copy of the emitter datablock,
   // because the changed particle copy needs a list of its own to sit in.
   bool anyStatements = getSubstitutionCount() > 0;
   for (const ParticleData* particle : particleDataBlocks)
      anyStatements |= particle->getSubstitutionCount() > 0;
   if (!anyStatements)
      return this;
   ParticleEmitterData* copy = new ParticleEmitterData(*this, true);
   performSubstitutions(copy, source, index);
   // Iterates by reference so that the new pointer replaces the shared one in the copy's list,
   // where the destructor finds it. Kinds without statements stay shared. A kind listed twice gets
   // two copies, each deleted once. dataBlockIds keeps the ids of the originals.
   for (ParticleData*& particle : copy->particleDataBlocks)
      if (particle->getSubstitutionCount() > 0)
      {
         ParticleData* particleCopy = new ParticleData(*particle, true);
         particle->performSubstitutions(particleCopy, source, index);
         particle = particleCopy;
      }
   return copy;
}

// ---- Wire form -------------------------------------------------------------------------------------------

void ParticleEmitterData::packData(BitStream* stream)
{
   // unpackData must read exactly the same fields in the same order and widths. blendStyle isn't
   // sent: a receiver that gets both factors arrives at the user style in resolveBlend.
   Parent::packData(stream);
   stream->writeInt(fitBits(ejectionPeriodMS, 10), 10);
   stream->writeInt(fitBits(periodVarianceMS, 10), 10);
   stream->writeInt(fitBits(ejectionVelocity * SpeedScale, 16), 16);
   stream->writeInt(fitBits(velocityVariance * SpeedScale, 14), 14);
   if (stream->writeFlag(ejectionOffset != DefaultEjectionOffset))
      stream->writeInt(fitBits(ejectionOffset * SpeedScale, 16), 16);
   // Angles travel as whole degrees: 8 bits hold theta up to 180, 9 bits hold phi up to 360.
   stream->writeInt(fitBits(thetaMin, 8), 8);
   stream->writeInt(fitBits(thetaMax, 8), 8);
   if (stream->writeFlag(phiReferenceVel != DefaultPhiReferenceVel))
      stream->writeInt(fitBits(phiReferenceVel, 9), 9);
   if (stream->writeFlag(phiVariance != DefaultPhiVariance))
      stream->writeInt(fitBits(phiVariance, 9), 9);
   stream->writeFlag(overrideAdvance);
   stream->writeFlag(orientParticles);
   stream->writeFlag(orientOnVelocity);
   stream->write(lifetimeMS);
   stream->write(lifetimeVarianceMS);
   stream->writeFlag(useEmitterSizes);
   stream->writeFlag(useEmitterColors);
   stream->write(U32(dataBlockIds.size()));
   for (const S32 id : dataBlockIds)
      stream->write(id);
   // The unset value 0xFFFF just fits in 16 bits, so it arrives unchanged.
   stream->writeInt(fitBits(srcBlendFactor, 16), 16);
   stream->writeInt(fitBits(dstBlendFactor, 16), 16);
   stream->writeFlag(sortParticles);
   stream->writeFlag(reverseOrder);
   if (stream->writeFlag(textureName && textureName[0]))
      stream->writeString(textureName);
   stream->writeFlag(ejectionInvert);
   stream->writeFlag(fadeColor);
   stream->writeFlag(fadeAlpha);
   stream->writeFlag(fadeSize);
   if (stream->writeFlag(poolData != nullptr))
   {
      // Sent relative to the first datablock id so that it fits DataBlockIdBits; the reader adds
      // the base back.
      stream->writeInt(U32(poolData->getId() - DataBlockObjectIdFirst), GameBase::DataBlockIdBits);
      stream->write(poolIndex);
      stream->writeFlag(poolDepthFade);
      stream->writeFlag(poolRadialFade);
   }
   stream->writeFlag(useEmitterTransform);
}

void ParticleEmitterData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   ejectionPeriodMS = S32(stream->readInt(10));
   periodVarianceMS = S32(stream->readInt(10));
   ejectionVelocity = F32(stream->readInt(16)) / SpeedScale;
   velocityVariance = F32(stream->readInt(14)) / SpeedScale;
   ejectionOffset = stream->readFlag() ? F32(stream->readInt(16)) / SpeedScale : DefaultEjectionOffset;
   thetaMin = F32(stream->readInt(8));
   thetaMax = F32(stream->readInt(8));
   phiReferenceVel = stream->readFlag() ? F32(stream->readInt(9)) : DefaultPhiReferenceVel;
   phiVariance = stream->readFlag() ? F32(stream->readInt(9)) : DefaultPhiVariance;
   overrideAdvance = stream->readFlag();
   orientParticles = stream->readFlag();
   orientOnVelocity = stream->readFlag();
   stream->read(&lifetimeMS);
   stream->read(&lifetimeVarianceMS);
   useEmitterSizes = stream->readFlag();
   useEmitterColors = stream->readFlag();

   // The id count is checked against what the packet can hold before anything is reserved.
   U32 count = 0;
   stream->read(&count);
   dataBlockIds.clear();
   particleDataBlocks.clear();
   // Dividing the bits left by the size of an id avoids the overflow that multiplying a huge count
   // would risk. With 10 bytes left, 80 / 32 allows 2 ids. The flag is set anew by each unpack,
   // and after a failure the rest of the fields keep their earlier values.
   mBadPacket = !stream->isValid() || count > MaxParticleKinds || count > bitsLeft(stream) / IdBits;
   if (mBadPacket)
      return;
   for (U32 i = 0; i < count; i++)
   {
      S32 id = 0;
      stream->read(&id);
      dataBlockIds.push_back(id);
   }
   srcBlendFactor = S32(stream->readInt(16));
   dstBlendFactor = S32(stream->readInt(16));
   // An unknown factor becomes unset rather than failing the packet; resolveBlend then treats the
   // pair as incomplete and picks the blend from the particle kinds.
   if (!inTable(SrcFactorTable, srcBlendFactor))
      srcBlendFactor = BlendFactorUnset;
   if (!inTable(DstFactorTable, dstBlendFactor))
      dstBlendFactor = BlendFactorUnset;
   sortParticles = stream->readFlag();
   reverseOrder = stream->readFlag();
   textureName = nullptr;
   if (stream->readFlag())
   {
      char text[BitStream::StringBufferSize];
      stream->readString(text);
      // The buffer is local, so the name has to move into the string table before this block ends.
      textureName = StringTable->insert(text);
   }
   ejectionInvert = stream->readFlag();
   fadeColor = stream->readFlag();
   fadeAlpha = stream->readFlag();
   fadeSize = stream->readFlag();
   poolData = nullptr;
   poolDataId = 0;
   if (stream->readFlag())
   {
      // Only the id is kept here; the pointer stays null until resolve looks it up on the client,
      // when the pool's datablock can be expected to exist.
      poolDataId = S32(stream->readInt(GameBase::DataBlockIdBits)) + S32(DataBlockObjectIdFirst);
      stream->read(&poolIndex);
      poolDepthFade = stream->readFlag();
      poolRadialFade = stream->readFlag();
   }
   useEmitterTransform = stream->readFlag();
}
