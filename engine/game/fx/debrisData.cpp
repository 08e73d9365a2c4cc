// DebrisData: fields, validation, the shape and texture, per-instance copies and the wire form.
#include "game/fx/debris.h"

#include "console/consoleTypes.h"
#include "math/mathTypes.h"
#include "core/bitStream.h"
#include "game/dataBlockRefs.h"
#include "game/fx/explosion.h"
#include "game/fx/fxValues.h"
#include "game/fx/particleEmitter.h"
#include "platform/platformFile.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// Turns script fields or a network packet into a checked debris datablock. On the receiving side
// unpackData keeps references as ids, onAdd turns them into pointers and takes the texture, and
// preload loads the shape on a client. cloneWithSubstitutions branches off a temporary copy, whose
// shape onPerformSubstitutions loads again. Both onAdd and onPerformSubstitutions end in validate,
// so a substituted value passes the same checks as a declared one. packData and unpackData share
// one fixed field order and must change together.
IMPLEMENT_CO_DATABLOCK(DebrisData);
ConsoleDatablockType(DebrisData)

using FxValues::finiteOr;

namespace
{
const F32 MaxSpeed = 10000.0f; // the largest launch speed a datablock may give

// An unnamed object may return a null name, which must not reach the %s of the warnings.
const char* nameOf(const SimObject* object)
{
   return object->getName() ? object->getName() : "";
}

// Takes a whole byte, not a single bit, so it pairs only with readBool; reading it with readFlag
// would shift everything after it.
void writeBool(BitStream* stream, bool value)
{
   stream->write(U8(value ? 1 : 0));
}

// Any nonzero byte counts as true. The value starts at 0, so a read that stores nothing gives
// false.
bool readBool(BitStream* stream)
{
   U8 value = 0;
   stream->read(&value);
   return value != 0;
}
} // namespace

// ---- Construction ------------------------------------------------------------------------------------

DebrisData::DebrisData() : textureName(StringTable->insert("")), shapeName(StringTable->insert("")) {}

// Copies member by member, so a field added to the class has to be added here too; otherwise a
// copy silently carries the field's default instead of the source's value.
DebrisData::DebrisData(const DebrisData& source, bool clone)
   : GameBaseData(source, clone), textureName(source.textureName), shapeName(source.shapeName),
     render2D(source.render2D), explosion(source.explosion), elasticity(source.elasticity), friction(source.friction),
     numBounces(source.numBounces), bounceVariance(source.bounceVariance), minSpinSpeed(source.minSpinSpeed),
     maxSpinSpeed(source.maxSpinSpeed), gravModifier(source.gravModifier), terminalVelocity(source.terminalVelocity),
     velocity(source.velocity), velocityVariance(source.velocityVariance), lifetime(source.lifetime),
     lifetimeVariance(source.lifetimeVariance), useRadiusMass(source.useRadiusMass), baseRadius(source.baseRadius),
     explodeOnMaxBounce(source.explodeOnMaxBounce), staticOnMaxBounce(source.staticOnMaxBounce),
     snapOnMaxBounce(source.snapOnMaxBounce), fade(source.fade), ignoreWater(source.ignoreWater),
     explosionId(source.explosionId), mShape(source.mShape), mTexture(source.mTexture)
{
   // Arrays cannot be copied from the initialiser list by name, so the two per-slot arrays are
   // filled here. The pointers are shared with the source; the copy does not duplicate the emitter
   // datablocks.
   for (U32 i = 0; i < EmitterCount; i++)
   {
      emitterList[i] = source.emitterList[i];
      emitterIds[i] = source.emitterIds[i];
   }
}

void DebrisData::registerFields()
{
   Parent::registerFields();
   addGroup("Display");
   addField("texture", TypeFilename, Offset(textureName, DebrisData));
   addField("shapeFile", TypeFilename, Offset(shapeName, DebrisData));
   addField("render2D", TypeBool, Offset(render2D, DebrisData));
   endGroup("Display");

   addGroup("Datablocks");
   // One field name covers both slots: script writes emitters[0] and emitters[1], and the element
   // count keeps the index within emitterList.
   addField("emitters", TypeParticleEmitterDataPtr, Offset(emitterList, DebrisData), EmitterCount);
   addField("explosion", TypeExplosionDataPtr, Offset(explosion, DebrisData));
   endGroup("Datablocks");

   addGroup("Physical Properties");
   addField("elasticity", TypeF32, Offset(elasticity, DebrisData));
   addField("friction", TypeF32, Offset(friction, DebrisData));
   addField("numBounces", TypeS32, Offset(numBounces, DebrisData));
   addField("bounceVariance", TypeS32, Offset(bounceVariance, DebrisData));
   addField("minSpinSpeed", TypeF32, Offset(minSpinSpeed, DebrisData));
   addField("maxSpinSpeed", TypeF32, Offset(maxSpinSpeed, DebrisData));
   addField("gravModifier", TypeF32, Offset(gravModifier, DebrisData));
   addField("terminalVelocity", TypeF32, Offset(terminalVelocity, DebrisData));
   addField("velocity", TypeF32, Offset(velocity, DebrisData));
   addField("velocityVariance", TypeF32, Offset(velocityVariance, DebrisData));
   addField("lifetime", TypeF32, Offset(lifetime, DebrisData));
   addField("lifetimeVariance", TypeF32, Offset(lifetimeVariance, DebrisData));
   addField("useRadiusMass", TypeBool, Offset(useRadiusMass, DebrisData));
   addField("baseRadius", TypeF32, Offset(baseRadius, DebrisData));
   endGroup("Physical Properties");

   addGroup("Behavior");
   addField("explodeOnMaxBounce", TypeBool, Offset(explodeOnMaxBounce, DebrisData));
   addField("staticOnMaxBounce", TypeBool, Offset(staticOnMaxBounce, DebrisData));
   addField("snapOnMaxBounce", TypeBool, Offset(snapOnMaxBounce, DebrisData));
   addField("fade", TypeBool, Offset(fade, DebrisData));
   addField("ignoreWater", TypeBool, Offset(ignoreWater, DebrisData));
   endGroup("Behavior");

   onlyKeepClearSubstitutions("emitters");
   onlyKeepClearSubstitutions("explosion");
}

// ---- Validation ----------------------------------------------------------------------------------------

void DebrisData::validate()
{
   const char* name = nameOf(this);
   // Floats no test below looks at must still be finite: they reach velocities and divisors.
   finiteOr(velocityVariance, 0.0f);
   // These values have no range test, only the finite test: an infinite gravModifier becomes 1,
   // while a large finite one stays as given.
   finiteOr(gravModifier, 1.0f);
   finiteOr(terminalVelocity, 0.0f);
   finiteOr(baseRadius, 1.0f);
   // Runs before the variance test, which compares against the repaired speed. NaN fails the
   // comparison and lands here too.
   if (!(mFabs(velocity) <= MaxSpeed))
   {
      Con::warnf("DebrisData(%s)::onAdd: velocity invalid", name);
      // Clamps by sign: 20000 becomes 10000 and minus infinity becomes -10000. NaN is neither
      // above nor below zero, so it falls through to 0.
      velocity = velocity > 0.0f ? MaxSpeed : velocity < 0.0f ? -MaxSpeed : 0.0f;
   }

   // Each test is the negated in-range test, so NaN takes the replacement.
   if (!(velocity >= velocityVariance))
   {
      Con::warnf("DebrisData(%s)::onAdd: velocityVariance invalid", name);
      // The variance comes down to the speed itself: velocity 5 with a variance of 8 ends with a
      // variance of 5.
      velocityVariance = velocity;
   }
   // Negative values down to -10 are accepted, so code that uses friction cannot assume it is
   // positive. The same holds for elasticity below.
   if (!(friction >= -10.0f && friction <= 10.0f))
   {
      Con::warnf("DebrisData(%s)::onAdd: friction invalid", name);
      friction = 0.2f;
   }
   if (!(elasticity >= -10.0f && elasticity <= 10.0f))
   {
      Con::warnf("DebrisData(%s)::onAdd: elasticity invalid", name);
      elasticity = 0.2f;
   }
   if (!(lifetime >= 0.0f && lifetime <= 1000.0f))
   {
      Con::warnf("DebrisData(%s)::onAdd: lifetime invalid", name);
      lifetime = 3.0f;
   }
   // Has to follow the lifetime repair, because the upper bound is the lifetime. A lifetime of
   // 5000 with a variance of 4 first becomes 3, and then the variance exceeds it and drops to 0.
   if (!(lifetimeVariance >= 0.0f && lifetimeVariance <= lifetime))
   {
      Con::warnf("DebrisData(%s)::onAdd: lifetimeVariance invalid", name);
      lifetimeVariance = 0.0f;
   }
   // The integer tests are unsigned: a negative count fails them.
   if (U32(numBounces) > 10000u)
   {
      Con::warnf("DebrisData(%s)::onAdd: numBounces invalid", name);
      // A count of -1 becomes 4294967295 as U32 and so ends here, as does 10001.
      numBounces = 3;
   }
   // Compares with the count as repaired above: numBounces -1 with a variance of 5 becomes 3 and
   // 0. It also keeps the count minus its variance from going below zero.
   if (U32(bounceVariance) > U32(numBounces))
   {
      Con::warnf("DebrisData(%s)::onAdd: bounceVariance invalid", name);
      bounceVariance = 0;
   }
   // The minimum is tested against the maximum before the maximum itself is tested, so it can
   // end up above a repaired maximum.
   if (!(minSpinSpeed >= -10000.0f && minSpinSpeed <= 10000.0f && minSpinSpeed <= maxSpinSpeed))
   {
      Con::warnf("DebrisData(%s)::onAdd: minSpinSpeed invalid", name);
      // One below the maximum, so the range stays ordered: a minimum of 200 with a maximum of 100
      // becomes 99.
      minSpinSpeed = maxSpinSpeed - 1.0f;
   }
   if (!(maxSpinSpeed >= -10000.0f && maxSpinSpeed <= 10000.0f))
   {
      Con::warnf("DebrisData(%s)::onAdd: maxSpinSpeed invalid", name);
      maxSpinSpeed = 0.0f;
   }
   // A minimum taken from a maximum that was not a number is not one either.
   if (!std::isfinite(minSpinSpeed))
      minSpinSpeed = maxSpinSpeed - 1.0f;
}

// Resolves references before anything uses them. On a receiving client the pointers come from the
// ids that unpackData stored; the "%x" in each message is there for the id that could not be
// found.
bool DebrisData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   for (U32 i = 0; i < EmitterCount; i++)
      FxValues::resolve(emitterList[i], emitterIds[i], "DebrisData::onAdd: Invalid packet, bad datablockId(emitter): 0x%x");
   FxValues::resolve(explosion, explosionId,
                     "DebrisData::onAdd: Invalid packet, bad datablockId(particle emitter): 0x%x");
   // An empty or rejected path leaves an explicitly empty handle, so a missing texture does not
   // stop the datablock from registering.
   if (textureName && textureName[0] && Platform::isSafePath(textureName))
      mTexture = TextureHandle(textureName, TexMesh, false);
   else
      mTexture = TextureHandle();
   validate();
   return true;
}

// ---- Shape, preload and copies ----------------------------------------------------------------------------

bool DebrisData::loadShape()
{
   // The handle is replaced in either case, so a failed load also drops whatever shape was held
   // before.
   mShape = Platform::isSafePath(shapeName) ? ResourceHandle<TSShape>(shapeName) : ResourceHandle<TSShape>();
   return !mShape.isNull();
}

// Only a shape that is named and cannot be loaded makes this fail. A datablock without a shape
// name succeeds, since a piece may draw a part instance instead.
bool DebrisData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // The server never loads the shape here, and a shape already held is kept, so a repeated
   // preload does no further work.
   if (server || !shapeName || !shapeName[0] || !mShape.isNull())
      return true;
   if (!loadShape())
   {
      // The bound matches the size of the caller's buffer, so a long shape name is cut off rather
      // than written past the end.
      std::snprintf(errorBuffer, 256, "DebrisData::load: Couldn't load shape \"%s\"", shapeName);
      return false;
   }
   // The shape's textures load once here, ahead of the first piece.
   TSShapeInstance warmUp(mShape, true);
   return true;
}

// Unlike preload, this loads even when a shape is held, because the copy starts out with its
// source's shape. A failed load is only logged: the copy goes on with no shape, and validate still
// runs.
void DebrisData::onPerformSubstitutions()
{
   if (shapeName && shapeName[0] && !loadShape())
      Con::errorf("DebrisData::onPerformSubstitutions(): failed to load shape \"%s\"", shapeName);
   validate();
}

DebrisData* DebrisData::cloneWithSubstitutions(SimObject* source, S32 index)
{
   // The common case allocates nothing and returns the shared datablock, so a caller must check
   // whether it got a temporary copy before deleting the result.
   if (!source || getSubstitutionCount() == 0)
      return this;
   // The copy starts from values that are already resolved and validated; onAdd is not run for it
   // here.
   DebrisData* copy = new DebrisData(*this, true);
   performSubstitutions(copy, source, index);
   return copy;
}

// ---- Wire form --------------------------------------------------------------------------------------------

void DebrisData::packData(BitStream* stream)
{
   // The parent's data goes first, and every write below has its read at the same place in
   // unpackData. Inserting, removing or retyping one alone misreads all that follows.
   Parent::packData(stream);
   stream->write(elasticity);
   stream->write(friction);
   stream->write(numBounces);
   stream->write(bounceVariance);
   stream->write(minSpinSpeed);
   stream->write(maxSpinSpeed);
   writeBool(stream, render2D);
   writeBool(stream, explodeOnMaxBounce);
   writeBool(stream, staticOnMaxBounce);
   writeBool(stream, snapOnMaxBounce);
   stream->write(lifetime);
   stream->write(lifetimeVariance);
   stream->write(velocity);
   stream->write(velocityVariance);
   writeBool(stream, fade);
   writeBool(stream, useRadiusMass);
   stream->write(baseRadius);
   stream->write(gravModifier);
   stream->write(terminalVelocity);
   writeBool(stream, ignoreWater);
   // A null name is sent as an empty string, so the reader always finds two strings here, in this
   // order.
   stream->writeString(textureName ? textureName : "", NameLength);
   stream->writeString(shapeName ? shapeName : "", NameLength);
   for (const ParticleEmitterData* emitter : emitterList)
      writeDataBlockRef(stream, emitter);
   writeDataBlockRef(stream, explosion);
}

// References arrive as offsets from DataBlockObjectIdFirst and are stored as full ids. They stay
// numbers until onAdd, because the datablocks they name are looked up only there.
void DebrisData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&elasticity);
   stream->read(&friction);
   stream->read(&numBounces);
   stream->read(&bounceVariance);
   stream->read(&minSpinSpeed);
   stream->read(&maxSpinSpeed);
   render2D = readBool(stream);
   explodeOnMaxBounce = readBool(stream);
   staticOnMaxBounce = readBool(stream);
   snapOnMaxBounce = readBool(stream);
   stream->read(&lifetime);
   stream->read(&lifetimeVariance);
   stream->read(&velocity);
   stream->read(&velocityVariance);
   fade = readBool(stream);
   useRadiusMass = readBool(stream);
   stream->read(&baseRadius);
   stream->read(&gravModifier);
   stream->read(&terminalVelocity);
   ignoreWater = readBool(stream);
   // One buffer serves both strings, so the first has to be interned before the second read
   // overwrites it.
   char text[BitStream::StringBufferSize];
   stream->readString(text);
   textureName = StringTable->insert(text);
   stream->readString(text);
   shapeName = StringTable->insert(text);
   // An absent emitter leaves its id as it was; an absent explosion reads as none.
   for (S32& id : emitterIds)
      if (stream->readFlag())
         id = S32(stream->readInt(GameBase::DataBlockIdBits) + DataBlockObjectIdFirst);
   explosionId = readDataBlockRef(stream);
}
