// Audio emitters: fields and their validation, the editor's apply, the update stream, the
// client's sound and its loop events, and the client's emitter list.
#include "game/audioEmitter.h"
#include "audio/audioBuffer.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "math/mMathFn.h"
#include "math/mRandom.h"
#include "math/mathTypes.h"
#include "platform/platformAL.h"
#include "platform/platformFile.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"
#include "sim/objectTypes.h"
#include <cmath>
#include <utility>

// Carries a sound's settings from a server object to its client ghosts, where they drive one
// OpenAL source. On the server the editor's changes become bits in mDirty, and packUpdate sends
// the fields those bits name. On the client unpackUpdate gathers the same bits, and update uses
// them to decide between starting the source anew and adjusting the one that plays. A sound with
// gaps or a loop count is played once at a time, and a timed event leads back into update for each
// repeat. Client emitters also stand in a shared list, through which their gain can be set again.
IMPLEMENT_CO_NETOBJECT(AudioEmitter);

namespace
{
const char* const InvalidUpdate = "Invalid packet AudioEmitter::unpackUpdate()";
const U32 DataBlockIdBits = 13; // datablock ids 3 to 8194 travel as id - 3
const S32 DataBlockIdBase = 3;
const S32 MaxAudioType = 31;

/// The emitters' own gaps: one generator for every emitter, so one run repeats its gaps.
MRandomLCG sLoopRandom(S32(0xDEADBEEF));

// Server objects and ghosts both start from these values, and a first update leaves out fields
// equal to them. Both ends must therefore agree on them, or a field left out would mean something
// else to the client.
AudioSourceDescription makeDefaultDescription()
{
   AudioSourceDescription d;
   d.mIsLooping = true;
   d.mIs3D = true;
   return d;
}
const AudioSourceDescription sDefault = makeDefaultDescription();

/// What the editor's apply compares with: the server emitter's state before the inspector
/// wrote its fields.
struct InspectorCopy
{
   Point3F position;
   // The pointers are only compared with the later ones and never followed.
   AudioProfile* profile = nullptr;
   AudioDescription* description = nullptr;
   StringTableEntry fileName = nullptr;
   bool useProfileDescription = false;
   bool outsideAmbient = true;
   AudioSourceDescription own;
} sInspectorCopy;

// Plain pointers to client emitters: onAdd enters them and onRemove must take them out before the
// object goes away.
Vector<AudioEmitter*> sClientEmitters;
SimObjectPtr<AudioProfile> sPowerProfiles[2];

bool isFinitePoint(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool isFiniteMatrix(const MatrixF& m)
{
   for (const F32 value : m.m)
      if (!std::isfinite(value))
         return false;
   return true;
}

// Null and the empty name both count as no file; unpackUpdate stores the empty name for a path it
// refuses.
bool isEmpty(StringTableEntry name)
{
   return !name || !*name;
}

// Must be posted to an AudioEmitter only, because the cast is not checked.
class AudioEmitterLoopEvent : public SimEvent
{
public:
   void process(SimObject* object) override { static_cast<AudioEmitter*>(object)->onLoopEvent(); }
};

// Null costs a single flag bit. Id 3 travels as 0 and id 8194 as 8191, the largest value 13 bits
// hold.
void writeDataBlockRef(BitStream* stream, const SimObject* dataBlock)
{
   if (stream->writeFlag(dataBlock != nullptr))
      stream->writeInt(U32(S32(dataBlock->getId()) - DataBlockIdBase), DataBlockIdBits);
}

// The result 0 means no datablock; it cannot be mistaken for a sent id, as those begin at 3.
S32 readDataBlockRef(BitStream* stream)
{
   return stream->readFlag() ? S32(stream->readInt(DataBlockIdBits)) + DataBlockIdBase : 0;
}

/// One sound field under its dirty bit: a flag, then the value's four bytes.
template <class T> void writeSoundField(BitStream* stream, U32 dirty, U32 bit, const T& value)
{
   if (stream->writeFlag((dirty & bit) != 0))
      stream->write(value);
}

template <class T> void readSoundField(BitStream* stream, U32& dirty, U32 bit, T* value)
{
   // The flag rebuilds the dirty bit on the client, so update knows which values arrived. A field
   // that was not sent keeps the value the caller put in.
   if (stream->readFlag())
   {
      dirty |= bit;
      stream->read(value);
   }
}
} // namespace

const AudioSourceDescription& AudioEmitter::getDefaultDescription()
{
   return sDefault;
}

AudioEmitter::AudioEmitter() : mDescription(sDefault)
{
   mTypeMask |= MarkerObjectType;
   mNetFlags |= Ghostable | ScopeAlways;
}

void AudioEmitter::registerFields()
{
   // The fields write straight into the members, without a range check or a dirty bit. Ranges are
   // therefore enforced by validate when the object is added, and the editor's changes are found
   // by comparing before and after.
   Parent::registerFields();
   addGroup("Profile");
   addField("profile", TypeAudioProfilePtr, Offset(mAudioProfile, AudioEmitter));
   addField("useProfileDescription", TypeBool, Offset(mUseProfileDescription, AudioEmitter));
   endGroup("Profile");
   addGroup("Media");
   addField("description", TypeAudioDescriptionPtr, Offset(mAudioDescription, AudioEmitter));
   addField("fileName", TypeFilename, Offset(mFileName, AudioEmitter));
   addField("type", TypeS32, Offset(mDescription.mType, AudioEmitter));
   endGroup("Media");
   addGroup("Sound");
   addField("volume", TypeF32, Offset(mDescription.mVolume, AudioEmitter));
   addField("outsideAmbient", TypeBool, Offset(mOutsideAmbient, AudioEmitter));
   addField("ReferenceDistance", TypeF32, Offset(mDescription.mReferenceDistance, AudioEmitter));
   addField("maxDistance", TypeF32, Offset(mDescription.mMaxDistance, AudioEmitter));
   endGroup("Sound");
   addGroup("Looping");
   addField("isLooping", TypeBool, Offset(mDescription.mIsLooping, AudioEmitter));
   addField("loopCount", TypeS32, Offset(mDescription.mLoopCount, AudioEmitter));
   addField("minLoopGap", TypeS32, Offset(mDescription.mMinLoopGap, AudioEmitter));
   addField("maxLoopGap", TypeS32, Offset(mDescription.mMaxLoopGap, AudioEmitter));
   endGroup("Looping");
   addGroup("Advanced");
   addField("enableVisualFeedback", TypeBool, Offset(mEnableVisualFeedback, AudioEmitter));
   addField("is3D", TypeBool, Offset(mDescription.mIs3D, AudioEmitter));
   addField("coneInsideAngle", TypeS32, Offset(mDescription.mConeInsideAngle, AudioEmitter));
   addField("coneOutsideAngle", TypeS32, Offset(mDescription.mConeOutsideAngle, AudioEmitter));
   addField("coneOutsideVolume", TypeF32, Offset(mDescription.mConeOutsideVolume, AudioEmitter));
   // On the server each setTransform replaces this value with the transform's own axis.
   addField("coneVector", TypePoint3F, Offset(mDescription.mConeVector, AudioEmitter));
   endGroup("Advanced");
}

// ---- Adding and removing ----------------------------------------------------------------------------------

void AudioEmitter::validate()
{
   AudioSourceDescription& d = mDescription;
   d.mVolume = mClampF(d.mVolume, 0.0f, 1.0f);
   // Every negative count means endless and becomes -1, the value update compares with.
   if (d.mLoopCount < 0)
      d.mLoopCount = -1;
   // A minimum above the maximum: the two trade places.
   if (d.mMinLoopGap > d.mMaxLoopGap)
      std::swap(d.mMinLoopGap, d.mMaxLoopGap);
   // This follows the swap, so a minimum of 0 with a maximum of -1 ends as 0 and 0.
   if (d.mMinLoopGap <= 0)
      d.mMinLoopGap = 0;
   // The fields below matter only to a positional sound; otherwise they stay as they were set, out
   // of range or not.
   if (!d.mIs3D)
      return;
   if (d.mReferenceDistance < 0.0f)
      d.mReferenceDistance = 0.0f;
   // Written as a negation so that a maximum that is not a number is replaced too. A reference
   // distance of 20 with a maximum of 10 gives a maximum of 20.01.
   if (!(d.mMaxDistance > d.mReferenceDistance))
      d.mMaxDistance = d.mReferenceDistance + 0.01f;
   d.mConeInsideAngle = d.mConeInsideAngle > 360 ? 360 : getMax(d.mConeInsideAngle, 0);
   // The outer cone is never narrower than the inner one, so the inner angle has to be clamped
   // first: 400 inside and 90 outside become 360 and 360.
   d.mConeOutsideAngle = getMax(getMin(d.mConeOutsideAngle, 360), d.mConeInsideAngle);
   d.mConeOutsideVolume = mClampF(d.mConeOutsideVolume, 0.0f, 1.0f);
   d.mConeVector.normalize();
}

bool AudioEmitter::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (isServerObject())
      validate();
   // The scale serves as half the box's size: a scale of 1 on each axis gives a box two units wide
   // around the origin.
   const Point3F& scale = getScale();
   mObjectBox.min.set(-scale.x, -scale.y, -scale.z);
   mObjectBox.max = scale;
   resetWorldBox();
   addToScene();
   if (isClientObject())
   {
      // The ghost's first update was unpacked before this point and left its bits in mDirty, so
      // the sound starts here. A sound that cannot start is reported, but the emitter is still
      // added.
      if (!update())
         Con::errorf("AudioEmitter::onAdd: client failed initial update!");
      // Comes after update because addEmitter sets the gain at once, which needs a source handle.
      AudioEmitterManager::addEmitter(this);
   }
   return true;
}

void AudioEmitter::onRemove()
{
   if (isClientObject())
   {
      // The list entry and the pending event both refer to this object, so they go before the
      // parent's removal; an event left behind would run on a removed emitter.
      AudioEmitterManager::removeEmitter(this);
      cancelLoopEvent();
      alxStop(mAudioHandle);
      mAudioHandle = NULL_AUDIOHANDLE;
   }
   removeFromScene();
   Parent::onRemove();
}

void AudioEmitter::setTransform(const MatrixF& transform)
{
   // The cone points along the transform's second column. Only the server derives the field; on
   // the client update aims a playing source from the transform itself.
   if (isServerObject())
      transform.getColumn(1, &mDescription.mConeVector);
   Parent::setTransform(transform);
   if (isServerObject())
      setMaskBits(TransformUpdateMask);
}

// ---- The editor's apply -------------------------------------------------------------------------------------

void AudioEmitter::beforeInspectorApply()
{
   if (!isServerObject())
      return;
   // One copy serves all emitters, so the calls before and after an apply must pair up on the same
   // object, with no other emitter's apply between them.
   sInspectorCopy.position = getPosition();
   sInspectorCopy.profile = mAudioProfile;
   sInspectorCopy.description = mAudioDescription;
   sInspectorCopy.fileName = mFileName;
   sInspectorCopy.useProfileDescription = mUseProfileDescription;
   sInspectorCopy.outsideAmbient = mOutsideAmbient;
   sInspectorCopy.own = mDescription;
}

void AudioEmitter::afterInspectorApply()
{
   if (!isServerObject())
      return;
   const InspectorCopy& was = sInspectorCopy;
   const AudioSourceDescription& a = was.own;
   const AudioSourceDescription& b = mDescription;
   // Each row ties a comparison to the bit that sends the field. A new field needs a row here, a
   // place in packUpdate and one in unpackUpdate, or an edit of it never reaches the clients.
   const struct
   {
      bool changed;
      U32 bit;
   } fields[] = {
       {getPosition() != was.position, TransformDirty},
       {mAudioProfile != was.profile, ProfileDirty},
       {mAudioDescription != was.description, DescriptionDirty},
       {mFileName != was.fileName, FileNameDirty},
       {mUseProfileDescription != was.useProfileDescription, UseProfileDescriptionDirty},
       {mOutsideAmbient != was.outsideAmbient, OutsideAmbientDirty},
       {a.mVolume != b.mVolume, VolumeDirty},
       {a.mIsLooping != b.mIsLooping, IsLoopingDirty},
       {a.mIs3D != b.mIs3D, Is3DDirty},
       {a.mReferenceDistance != b.mReferenceDistance, ReferenceDistanceDirty},
       {a.mMaxDistance != b.mMaxDistance, MaxDistanceDirty},
       {a.mConeInsideAngle != b.mConeInsideAngle, ConeInsideAngleDirty},
       {a.mConeOutsideAngle != b.mConeOutsideAngle, ConeOutsideAngleDirty},
       {a.mConeOutsideVolume != b.mConeOutsideVolume, ConeOutsideVolumeDirty},
       {a.mConeVector != b.mConeVector, ConeVectorDirty},
       {a.mLoopCount != b.mLoopCount, LoopCountDirty},
       {a.mMinLoopGap != b.mMinLoopGap, MinLoopGapDirty},
       {a.mMaxLoopGap != b.mMaxLoopGap, MaxLoopGapDirty},
       {a.mType != b.mType, TypeDirty},
   };
   // The bits are added to those still waiting, so two applies before the next packet are both
   // sent.
   for (const auto& field : fields)
      if (field.changed)
         mDirty |= field.bit;
   // The mask asks for an update of the object; mDirty then tells packUpdate which fields to
   // write.
   if (mDirty)
      setMaskBits(FieldsUpdateMask);
}

// ---- The update stream --------------------------------------------------------------------------------------

U32 AudioEmitter::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   // The stream is a fixed run of flags, each followed by its value when set, and unpackUpdate
   // reads it in exactly this order. A step moved or added on one side only would misread
   // everything after it.
   Parent::packUpdate(connection, mask, stream);
   const AudioSourceDescription& d = mDescription;

   // The field bits belong to the object, not to a connection: the first update packed after
   // an edit carries it and clears them.
   const bool initial = stream->writeFlag((mask & InitialUpdateMask) != 0);
   U32 dirty = mDirty;
   if (initial)
   {
      // Starts from every field and then drops those with nothing to tell: null datablocks, an
      // empty file name, a profile description not in use, and outside ambient when it is on. The
      // ghost keeps its starting value for whatever is left out.
      dirty = AllDirty;
      if (!mAudioProfile)
         dirty &= ~U32(ProfileDirty);
      if (!mAudioDescription)
         dirty &= ~U32(DescriptionDirty);
      if (isEmpty(mFileName))
         dirty &= ~U32(FileNameDirty);
      if (!mUseProfileDescription)
         dirty &= ~U32(UseProfileDescriptionDirty);
      if (mOutsideAmbient)
         dirty &= ~U32(OutsideAmbientDirty);
   }

   if (stream->writeFlag(initial || (mask & TransformUpdateMask)))
      stream->writeAffineTransform(getTransform());
   if (stream->writeFlag((dirty & ProfileDirty) != 0))
      writeDataBlockRef(stream, mAudioProfile);
   if (stream->writeFlag((dirty & DescriptionDirty) != 0))
      writeDataBlockRef(stream, mAudioDescription);
   if (stream->writeFlag((dirty & FileNameDirty) != 0))
      stream->writeString(mFileName ? mFileName : "", MaxFileNameLength);
   if (stream->writeFlag((dirty & UseProfileDescriptionDirty) != 0))
   {
      // While the profile supplies the description, the emitter's own sound fields are not sent.
      // When that ends they are all sent, changed or not, because the ghost may never have
      // received them.
      if (mUseProfileDescription && mAudioProfile)
         dirty &= ~U32(SourceDirty);
      else
      {
         // Without a profile there is no profile description to use.
         mUseProfileDescription = false;
         dirty |= SourceDirty;
      }
      stream->writeFlag(mUseProfileDescription);
   }
   // A description datablock also replaces the emitter's own sound fields. The test has to follow
   // the block above, which may just have switched the profile description off.
   if (mAudioDescription && !mUseProfileDescription)
      dirty &= ~U32(SourceDirty);

   if (initial && !mUseProfileDescription)
   {
      // The first update leaves out what the ghost starts with anyway.
      const AudioSourceDescription& z = sDefault;
      const struct
      {
         bool isDefault;
         U32 bit;
      } defaults[] = {
          {d.mVolume == z.mVolume, VolumeDirty},
          {d.mLoopCount == z.mLoopCount, LoopCountDirty},
          {d.mMinLoopGap == z.mMinLoopGap, MinLoopGapDirty},
          {d.mMaxLoopGap == z.mMaxLoopGap, MaxLoopGapDirty},
          {d.mReferenceDistance == z.mReferenceDistance, ReferenceDistanceDirty},
          {d.mMaxDistance == z.mMaxDistance, MaxDistanceDirty},
          {d.mConeInsideAngle == z.mConeInsideAngle, ConeInsideAngleDirty},
          {d.mConeOutsideAngle == z.mConeOutsideAngle, ConeOutsideAngleDirty},
          {d.mConeOutsideVolume == z.mConeOutsideVolume, ConeOutsideVolumeDirty},
          {d.mConeVector == z.mConeVector, ConeVectorDirty},
          {d.mType == z.mType, TypeDirty},
      };
      for (const auto& field : defaults)
         if (field.isDefault)
            dirty &= ~field.bit;
      // The default is a looping sound. If this one loops as well, the flag is left out and only
      // loop values that differ are sent; if it does not, the flag is sent and the loop values are
      // dropped as meaningless. The 3D flag and the positional values are treated alike below.
      if (d.mIsLooping == z.mIsLooping)
         dirty &= ~U32(IsLoopingDirty);
      else
         dirty &= ~U32(LoopDirty);
      if (d.mIs3D == z.mIs3D)
         dirty &= ~U32(Is3DDirty);
      else
         dirty &= ~U32(PositionalDirty);
   }

   writeSoundField(stream, dirty, VolumeDirty, d.mVolume);
   if (stream->writeFlag((dirty & IsLoopingDirty) != 0))
   {
      // Turning looping on brings along the count and gaps even when they did not change, since
      // they may have been dropped while it was off. This must happen before those fields are
      // written further down.
      dirty = d.mIsLooping ? dirty | LoopDirty : dirty & ~U32(LoopDirty);
      stream->writeFlag(d.mIsLooping);
   }
   if (stream->writeFlag((dirty & Is3DDirty) != 0))
   {
      // The same rule for distances and cone: they accompany a switch to 3D and are left out on a
      // switch away from it.
      dirty = d.mIs3D ? dirty | PositionalDirty : dirty & ~U32(PositionalDirty);
      stream->writeFlag(d.mIs3D);
   }
   writeSoundField(stream, dirty, ReferenceDistanceDirty, d.mReferenceDistance);
   writeSoundField(stream, dirty, MaxDistanceDirty, d.mMaxDistance);
   writeSoundField(stream, dirty, ConeInsideAngleDirty, d.mConeInsideAngle);
   writeSoundField(stream, dirty, ConeOutsideAngleDirty, d.mConeOutsideAngle);
   writeSoundField(stream, dirty, ConeOutsideVolumeDirty, d.mConeOutsideVolume);
   if (stream->writeFlag((dirty & ConeVectorDirty) != 0))
   {
      stream->write(d.mConeVector.x);
      stream->write(d.mConeVector.y);
      stream->write(d.mConeVector.z);
   }
   writeSoundField(stream, dirty, LoopCountDirty, d.mLoopCount);
   writeSoundField(stream, dirty, MinLoopGapDirty, d.mMinLoopGap);
   writeSoundField(stream, dirty, MaxLoopGapDirty, d.mMaxLoopGap);
   writeSoundField(stream, dirty, TypeDirty, d.mType);
   if (stream->writeFlag((dirty & OutsideAmbientDirty) != 0))
      stream->writeFlag(mOutsideAmbient);
   // Has no dirty bit and goes out as one byte in every update.
   stream->write(U8(mEnableVisualFeedback ? 1 : 0));
   mDirty = 0;
   // No mask bits are handed back, so nothing is held over for a later packet.
   return 0;
}

void AudioEmitter::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   // Everything is read into a copy first: a bad update changes nothing.
   const bool initial = stream->readFlag();
   // Gathers this packet's bits apart from mDirty, which must not change if the packet turns out
   // to be bad.
   U32 dirty = 0;
   MatrixF transform = getTransform();
   const bool hasTransform = stream->readFlag();
   if (hasTransform)
      stream->readAffineTransform(&transform);
   // Only ids are taken from the stream. The datablocks are looked up in update, when the source
   // is started anew.
   S32 profileId = mAudioProfileId;
   S32 descriptionId = mAudioDescriptionId;
   if (stream->readFlag())
   {
      dirty |= ProfileDirty;
      profileId = readDataBlockRef(stream);
   }
   if (stream->readFlag())
   {
      dirty |= DescriptionDirty;
      descriptionId = readDataBlockRef(stream);
   }
   StringTableEntry fileName = mFileName;
   if (stream->readFlag())
   {
      dirty |= FileNameDirty;
      char buffer[BitStream::StringBufferSize];
      stream->readString(buffer);
      // A name from the server is read only from under the working directory.
      fileName = StringTable->insert(Platform::isSafePath(buffer) ? buffer : "");
   }
   bool useProfileDescription = mUseProfileDescription;
   if (stream->readFlag())
   {
      dirty |= UseProfileDescriptionDirty;
      useProfileDescription = stream->readFlag();
   }
   // Starting from the present values lets fields that were not sent keep what they have.
   AudioSourceDescription d = mDescription;
   readSoundField(stream, dirty, VolumeDirty, &d.mVolume);
   if (stream->readFlag())
   {
      dirty |= IsLoopingDirty;
      d.mIsLooping = stream->readFlag();
   }
   if (stream->readFlag())
   {
      dirty |= Is3DDirty;
      d.mIs3D = stream->readFlag();
   }
   readSoundField(stream, dirty, ReferenceDistanceDirty, &d.mReferenceDistance);
   readSoundField(stream, dirty, MaxDistanceDirty, &d.mMaxDistance);
   readSoundField(stream, dirty, ConeInsideAngleDirty, &d.mConeInsideAngle);
   readSoundField(stream, dirty, ConeOutsideAngleDirty, &d.mConeOutsideAngle);
   readSoundField(stream, dirty, ConeOutsideVolumeDirty, &d.mConeOutsideVolume);
   if (stream->readFlag())
   {
      dirty |= ConeVectorDirty;
      stream->read(&d.mConeVector.x);
      stream->read(&d.mConeVector.y);
      stream->read(&d.mConeVector.z);
   }
   readSoundField(stream, dirty, LoopCountDirty, &d.mLoopCount);
   readSoundField(stream, dirty, MinLoopGapDirty, &d.mMinLoopGap);
   readSoundField(stream, dirty, MaxLoopGapDirty, &d.mMaxLoopGap);
   readSoundField(stream, dirty, TypeDirty, &d.mType);
   bool outsideAmbient = mOutsideAmbient;
   if (stream->readFlag())
   {
      dirty |= OutsideAmbientDirty;
      outsideAmbient = stream->readFlag();
   }
   U8 feedback = 0;
   stream->read(&feedback);
   // Floats reach OpenAL and the position; none may be other than finite.
   const bool finite = isFiniteMatrix(transform) && std::isfinite(d.mVolume) && std::isfinite(d.mReferenceDistance) &&
                       std::isfinite(d.mMaxDistance) && std::isfinite(d.mConeOutsideVolume) &&
                       isFinitePoint(d.mConeVector);
   // Checked once after the last read. The parent has already taken its own part of the packet by
   // now; the emitter's members are still untouched.
   if (!stream->isValid() || !finite)
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }

   // A ghost does not run validate, so the values that steer the loop timing and the type are
   // brought into range here. A type outside 0 to 31 becomes 0.
   d.mMinLoopGap = getMax(d.mMinLoopGap, 0);
   d.mMaxLoopGap = getMax(d.mMaxLoopGap, 0);
   if (d.mType < 0 || d.mType > MaxAudioType)
      d.mType = 0;

   if (hasTransform)
   {
      dirty |= TransformDirty;
      Parent::setTransform(transform);
   }
   mAudioProfileId = profileId;
   mAudioDescriptionId = descriptionId;
   mFileName = fileName;
   mUseProfileDescription = useProfileDescription;
   mDescription = d;
   mOutsideAmbient = outsideAmbient;
   mEnableVisualFeedback = feedback != 0;
   // Added to what is there, since update may have returned earlier without applying some bits,
   // for instance while there was no source.
   mDirty |= dirty;
   // The first update is applied when the ghost is added.
   if (!initial && isProperlyAdded())
      update();
}

// ---- The client's sound -------------------------------------------------------------------------------------

void AudioEmitter::cancelLoopEvent()
{
   // An id of 0 means no event is waiting.
   if (mEventId)
      Sim::cancelEvent(mEventId);
   mEventId = 0;
}

void AudioEmitter::postLoopEvent(U32 soundMs, S32 gapMin, S32 gapMax)
{
   // Keeps at most one event per emitter; two would make the repeats overlap and use up the count
   // twice as fast.
   cancelLoopEvent();
   // The sound's length, the least gap, then a gap from least to most: the silence lies in
   // [2 x least, least + most]. In 64 bits, so no gap a mission sets can wrap.
   const U64 range = U64(S64(gapMax) - S64(gapMin) + 1);
   // The least gap must not exceed the most, or the range could become 0 and the remainder
   // undefined; update passes them sorted. For a 1000 ms sound with gaps 200 and 500 the range is
   // 301, the random part 200 to 500, and the delay 1400 to 1700 ms.
   const S64 random = S64(gapMin) + S64(U64(U32(sLoopRandom.randI())) % range);
   const S64 delay = S64(soundMs) + S64(gapMin) + random;
   // A time past the 32-bit limit is held at the limit, as wrapping would make the event due at
   // once.
   const SimTime due = SimTime(getMin<S64>(S64(Sim::getCurrentTime()) + delay, S64(0xFFFFFFFF)));
   mEventId = Sim::postEvent(this, new AudioEmitterLoopEvent, due);
}

bool AudioEmitter::update()
{
   AudioSourceDescription& d = mDescription;
   // The count is refilled only when its own bit is set. onLoopEvent sets other bits, so after a
   // successful start has cleared mDirty, a repeat goes on counting down.
   if (mDirty & LoopCountDirty)
      mLoopsRemaining = d.mLoopCount;

   // Changes that a playing source cannot take on require a new one. The emitter's own loop, type
   // and 3D fields count only while the profile's description is not in use; the remaining changes
   // are applied to the running source further down.
   const bool restart = (mDirty & RestartDirty) ||
                        (!mUseProfileDescription && ((d.mIsLooping && (mDirty & LoopDirty)) ||
                                                     (mDirty & (TypeDirty | Is3DDirty | IsLoopingDirty))));
   if (restart)
   {
      alxStop(mAudioHandle);
      mAudioHandle = NULL_AUDIOHANDLE;
      // onLoopEvent sets both bits again, so each repeat looks the ids up afresh.
      if (mDirty & ProfileDirty)
         Sim::findObject(SimObjectId(mAudioProfileId), mAudioProfile);
      if (mDirty & DescriptionDirty)
         Sim::findObject(SimObjectId(mAudioDescriptionId), mAudioDescription);

      if (mUseProfileDescription && mAudioProfileId)
         mAudioHandle = alxCreateSourceFromProfile(mAudioProfile, &getTransform());
      else
      {
         // The emitter's own file name wins over the profile's. A profile can thus supply the file
         // even when its description is not used.
         StringTableEntry fileName = !isEmpty(mFileName) ? mFileName : (mAudioProfile ? mAudioProfile->getFileName() : nullptr);
         if (isEmpty(fileName))
         {
            Con::errorf("AudioEmitter::update: invalid audio filename!");
            // mDirty is kept on failure, so the next update tries the restart again.
            return false;
         }
         if (mAudioDescription)
            mAudioHandle = alxCreateSource(mAudioDescription->getDescription(), fileName, &getTransform());
         else if (!d.mIsLooping)
            mAudioHandle = alxCreateSource(d, fileName, &getTransform());
         else
         {
            // Sorted and raised to 0 here because the two values come from the stream and may be
            // in either order: 500 and 200 are used as 200 and 500.
            const S32 gapMin = getMax(getMin(d.mMinLoopGap, d.mMaxLoopGap), 0);
            const S32 gapMax = getMax(d.mMinLoopGap, d.mMaxLoopGap);
            // Only an endless loop without any gap is left to the source itself. A count of 3, or
            // a largest gap of 200, needs separate plays.
            if (d.mLoopCount == -1 && gapMax == 0)
               mAudioHandle = alxCreateSource(d, fileName, &getTransform());
            else
            {
               // Each repeat is a new play of the sound, started by the loop event.
               AudioSourceDescription once = d;
               once.mIsLooping = false;
               mAudioHandle = alxCreateSource(once, fileName, &getTransform());
               ResourceHandle<AudioBuffer> buffer = AudioBuffer::findOrCreate(fileName);
               const U32 alBuffer = buffer.isNull() ? 0 : buffer->loadALBuffer();
               // Without a known length the next play cannot be timed: no event is posted, and the
               // sound is heard once.
               const S32 length = alBuffer ? alxGetWaveLen(alBuffer) : 0;
               if (length > 0)
               {
                  postLoopEvent(U32(length), gapMin, gapMax);
                  if (!mAudioHandle)
                     return true; // the event tries again
               }
            }
         }
      }
      if (!mAudioHandle)
      {
         Con::errorf("AudioEmitter::update: failed to create source!");
         return false;
      }
      alxPlay(mAudioHandle);
      // A new source is created from the current values of all fields, so nothing is left to
      // apply.
      mDirty = 0;
      return true;
   }

   // With nothing playing there is nothing to adjust; the bits stay and join those of the next
   // update.
   if (!mAudioHandle)
      return true;
   if (mDirty & TransformDirty)
   {
      const Point3F position = getPosition();
      Point3F direction;
      getTransform().getColumn(1, &direction);
      alxSource3f(mAudioHandle, AL_POSITION, position.x, position.y, position.z);
      alxSource3f(mAudioHandle, AL_DIRECTION, direction.x, direction.y, direction.z);
   }
   // The values come from whichever description is in force: the profile's, then the datablock's,
   // then the emitter's own. A changed own field therefore does not override a datablock on a
   // running source.
   const AudioSourceDescription* params = &d;
   if (mUseProfileDescription && mAudioProfile)
   {
      params = mAudioProfile->getDescription();
      if (!params)
         return true;
   }
   else if (mAudioDescription)
      params = mAudioDescription->getDescription();
   if (mDirty & VolumeDirty)
      alxSourcef(mAudioHandle, Audio::GainLinear, params->mVolume);
   if (mDirty & (ReferenceDistanceDirty | MaxDistanceDirty))
   {
      alxSourcef(mAudioHandle, AL_REFERENCE_DISTANCE, params->mReferenceDistance);
      alxSourcef(mAudioHandle, AL_MAX_DISTANCE, params->mMaxDistance);
   }
   if (mDirty & ConeInsideAngleDirty)
      alxSourcei(mAudioHandle, AL_CONE_INNER_ANGLE, params->mConeInsideAngle);
   if (mDirty & ConeOutsideAngleDirty)
      alxSourcei(mAudioHandle, AL_CONE_OUTER_ANGLE, params->mConeOutsideAngle);
   if (mDirty & ConeOutsideVolumeDirty)
      alxSourcef(mAudioHandle, AL_CONE_OUTER_GAIN, params->mConeOutsideVolume);
   mDirty = 0;
   return true;
}

void AudioEmitter::onLoopEvent()
{
   // The event is already running, so its id is forgotten first; otherwise postLoopEvent would try
   // to cancel it.
   mEventId = 0;
   // The count tells how many repeats follow the first play. With 2, the events find 2, 1 and 0:
   // two of them play the sound again and the third stops here, making three plays in all. A
   // negative count is never lowered and goes on without end.
   if (mLoopsRemaining == 0)
      return;
   const bool counted = mLoopsRemaining > 0;
   if (counted)
      mLoopsRemaining--;
   const AudioSourceDescription& d = mDescription;
   const bool ownLoop = !mUseProfileDescription || !mAudioProfileId;
   // The settings may have changed while the event was waiting. The repeats end if a profile
   // description took over, looping was switched off, or neither a count nor a gap remains.
   if (!ownLoop || !d.mIsLooping || !(d.mLoopCount > 0 || d.mMaxLoopGap != 0))
      return;
   const U32 source = Audio::findSource(mAudioHandle);
   // A handle without a source is treated as a sound that has finished.
   ALint state = AL_STOPPED;
   if (source != Audio::InvalidSource)
      alGetSourcei(source, AL_SOURCE_STATE, &state);
   if (state == AL_PLAYING)
   {
      // Still playing: look again shortly, without using a loop.
      mEventId = Sim::postEvent(this, new AudioEmitterLoopEvent, Sim::getCurrentTime() + LoopRetryMs);
      // Gives back the repeat taken above, as nothing was played this time.
      if (counted)
         mLoopsRemaining++;
      return;
   }
   // These bits send update into its restart branch, which stops the old source, creates a new one
   // and posts the next event. Without them it would only adjust the finished source.
   mDirty |= ProfileDirty | DescriptionDirty | FileNameDirty;
   update();
}

// ---- The client's emitters ----------------------------------------------------------------------------------

void AudioEmitterManager::addEmitter(AudioEmitter* emitter)
{
   sClientEmitters.push_back(emitter);
   applyGain(emitter);
}

void AudioEmitterManager::removeEmitter(AudioEmitter* emitter)
{
   for (U32 i = 0; i < sClientEmitters.size(); i++)
      if (sClientEmitters[i] == emitter)
      {
         // The last entry fills the gap, so removal does not keep the list's order. An emitter
         // that is not listed changes nothing.
         sClientEmitters[i] = sClientEmitters.last();
         sClientEmitters.pop_back();
         return;
      }
}

void AudioEmitterManager::applyGain(AudioEmitter* emitter)
{
   // Emitters that are not outside ambient, or have no source yet, are passed over; the others get
   // their volume set again.
   if (emitter->isOutsideAmbient() && emitter->getHandle())
      alxSourcef(emitter->getHandle(), Audio::GainLinear, emitter->getVolume());
}

void AudioEmitterManager::update()
{
   for (AudioEmitter* emitter : sClientEmitters)
      applyGain(emitter);
}

U32 AudioEmitterManager::getEmitterCount()
{
   return sClientEmitters.size();
}

ConsoleFunction(setPowerAudioProfiles, void, 3, 3)
{
   for (S32 i = 0; i < 2; i++)
   {
      AudioProfile* profile = nullptr;
      Sim::findObject(argv[i + 1], profile);
      sPowerProfiles[i] = profile;
   }
}
