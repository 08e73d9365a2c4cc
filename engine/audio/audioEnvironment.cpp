/*
 * Exposes reverb environments and per-sound environment settings to script and packs them into few
 * bits for the network. Two tables list the members with their ranges and widths, and packValues
 * and unpackValues walk the same table, so writing and reading stay in step. An AudioEnvironment
 * sends either a room number or its full set of values, chosen by a flag, while an
 * AudioSampleEnvironment sends its full set each time.
 */
#include "audio/audioEnvironment.h"

#include "core/bitStream.h"
#include "platform/platform.h"

IMPLEMENT_CO_DATABLOCK(AudioEnvironment);
IMPLEMENT_CO_DATABLOCK(AudioSampleEnvironment);

ConsoleDatablockType(AudioEnvironment)
ConsoleDatablockType(AudioSampleEnvironment)

namespace
{
// The names script uses for the "room" field. The table below is built with RoomCount as its
// length, so a new preset needs a row here as well as its enum value.
const EnumTable::Enums sRoomEnums[] = {
   {AudioEnvironment::RoomGeneric, "GENERIC"},
   {AudioEnvironment::RoomPaddedCell, "PADDEDCELL"},
   {AudioEnvironment::RoomRoom, "ROOM"},
   {AudioEnvironment::RoomBathroom, "BATHROOM"},
   {AudioEnvironment::RoomLivingRoom, "LIVINGROOM"},
   {AudioEnvironment::RoomStoneRoom, "STONEROOM"},
   {AudioEnvironment::RoomAuditorium, "AUDITORIUM"},
   {AudioEnvironment::RoomConcertHall, "CONCERTHALL"},
   {AudioEnvironment::RoomCave, "CAVE"},
   {AudioEnvironment::RoomArena, "ARENA"},
   {AudioEnvironment::RoomHangar, "HANGAR"},
   {AudioEnvironment::RoomCarpetedHallway, "CARPETEDHALLWAY"},
   {AudioEnvironment::RoomHallway, "HALLWAY"},
   {AudioEnvironment::RoomStoneCorridor, "STONECORRIDOR"},
   {AudioEnvironment::RoomAlley, "ALLEY"},
   {AudioEnvironment::RoomForest, "FOREST"},
   {AudioEnvironment::RoomCity, "CITY"},
   {AudioEnvironment::RoomMountains, "MOUNTAINS"},
   {AudioEnvironment::RoomQuarry, "QUARRY"},
   {AudioEnvironment::RoomPlain, "PLAIN"},
   {AudioEnvironment::RoomParkingLot, "PARKINGLOT"},
   {AudioEnvironment::RoomSewerPipe, "SEWERPIPE"},
   {AudioEnvironment::RoomUnderwater, "UNDERWATER"},
   {AudioEnvironment::RoomDrugged, "DRUGGED"},
   {AudioEnvironment::RoomDizzy, "DIZZY"},
   {AudioEnvironment::RoomPsychotic, "PSYCHOTIC"},
};
const EnumTable sRoomTable(AudioEnvironment::RoomCount, sRoomEnums);

// Five bits carry 0 to 31, which is more than the presets need.
constexpr U32 RoomBits = 5;

/// One value of an environment's network form: an integer or a float of a class, its range and
/// its bits.
template <class T>
struct RangedValue
{
   // Exactly one of the two member pointers is set in a row and the other is null. The pack and
   // unpack loops test this one first and otherwise use the float without a further check.
   S32 T::*integer;
   F32 T::*real;
   // The bounds are floats for both kinds; an integer row casts them back, so its bounds have to
   // be whole numbers.
   F32 minimum;
   F32 maximum;
   // For an integer row the width must cover maximum - minimum: -10000 to 10000 has 20000 steps,
   // which needs 15 bits because 14 end at 16383.
   S32 bits;
};

// Writes the values in table order with no names or markers between them, so the reader depends on
// having the same rows.
template <class T>
void packValues(BitStream* stream, const T& object, const RangedValue<T>* values, U32 count)
{
   for (U32 i = 0; i < count; i++)
   {
      const RangedValue<T>& v = values[i];
      if (v.integer)
      {
         // Clamped first, then shifted so that the minimum is sent as 0, since writeInt takes an
         // unsigned number. In the range -10000 to 0, a value of -1000 is sent as 9000 and 50 is
         // clamped to 0 and sent as 10000.
         const S32 value = getMax(getMin(object.*v.integer, S32(v.maximum)), S32(v.minimum));
         stream->writeInt(U32(value - S32(v.minimum)), v.bits);
      }
      else
      {
         // writeFloat clamps to 0..1 and sends NaN as 0.
         stream->writeFloat((object.*v.real - v.minimum) / (v.maximum - v.minimum), v.bits);
      }
   }
}

// The inverse of packValues: a stored 9000 with minimum -10000 gives -1000 again. A float comes
// back as a fraction of its range, so 0.5 in 0.1 to 20 gives 10.05. Floats are rounded to the
// row's bits and may differ slightly from what was sent.
template <class T>
void unpackValues(BitStream* stream, T& object, const RangedValue<T>* values, U32 count)
{
   for (U32 i = 0; i < count; i++)
   {
      const RangedValue<T>& v = values[i];
      if (v.integer)
         object.*v.integer = S32(stream->readInt(v.bits)) + S32(v.minimum);
      else
         object.*v.real = v.minimum + stream->readFloat(v.bits) * (v.maximum - v.minimum);
   }
}

typedef AudioEnvironment Env;
// The row order is the network order: moving a row, or changing a range or width, has to happen on
// both ends together. The fifteen rows take 148 bits.
const RangedValue<Env> sEnvironmentValues[] = {
   {&Env::mRoomHF, nullptr, -10000, 0, 14},
   {&Env::mReflections, nullptr, -10000, 10000, 15},
   {&Env::mReverb, nullptr, -10000, 2000, 14},
   {nullptr, &Env::mRoomRolloffFactor, 0.1f, 10.0f, 8},
   {nullptr, &Env::mDecayTime, 0.1f, 20.0f, 8},
   {nullptr, &Env::mDecayHFRatio, 0.1f, 20.0f, 8},
   {nullptr, &Env::mReflectionsDelay, 0.0f, 0.3f, 9},
   {nullptr, &Env::mReverbDelay, 0.0f, 0.1f, 7},
   {&Env::mRoomVolume, nullptr, -10000, 0, 14},
   {nullptr, &Env::mEffectVolume, 0.0f, 1.0f, 8},
   {nullptr, &Env::mDamping, 0.0f, 2.0f, 9},
   {nullptr, &Env::mEnvironmentSize, 1.0f, 100.0f, 10},
   {nullptr, &Env::mEnvironmentDiffusion, 0.0f, 1.0f, 8},
   {nullptr, &Env::mAirAbsorption, -100.0f, 0.0f, 10},
   {&Env::mFlags, nullptr, 0, 63, 6},
};

typedef AudioSampleEnvironment Sample;
// Follows the same rules as the table above. The thirteen rows take 134 bits, and the flags row
// uses its three bits fully, 0 to 7.
const RangedValue<Sample> sSampleValues[] = {
   {&Sample::mDirect, nullptr, -10000, 1000, 14},
   {&Sample::mDirectHF, nullptr, -10000, 0, 14},
   {&Sample::mRoom, nullptr, -10000, 1000, 14},
   {&Sample::mRoomHF, nullptr, -10000, 0, 14},
   {nullptr, &Sample::mObstruction, 0.0f, 1.0f, 9},
   {nullptr, &Sample::mObstructionLFRatio, 0.0f, 1.0f, 8},
   {nullptr, &Sample::mOcclusion, 0.0f, 1.0f, 9},
   {nullptr, &Sample::mOcclusionLFRatio, 0.0f, 1.0f, 8},
   {nullptr, &Sample::mOcclusionRoomRatio, 0.0f, 10.0f, 9},
   {nullptr, &Sample::mRoomRolloff, 0.0f, 10.0f, 9},
   {nullptr, &Sample::mAirAbsorption, 0.0f, 10.0f, 9},
   {&Sample::mOutsideVolumeHF, nullptr, -10000, 0, 14},
   {&Sample::mFlags, nullptr, 0, 7, 3},
};

// Takes the array by reference, so the count follows the table when rows are added, and passing a
// plain pointer does not compile.
template <class T, U32 N>
constexpr U32 countOf(const T (&)[N])
{
   return N;
}

/// A room outside the presets (a server may send 26-31) reads back as its number.
const char* getRoomField(ConsoleObject* object, const char* data)
{
   // Text that is already there is returned as it is; only an empty value falls back to the
   // number, so a room of 28 reads as "28".
   if (data && *data)
      return data;
   return Platform::formatTemp("%d", static_cast<AudioEnvironment*>(object)->mRoom);
}
} // namespace

void AudioEnvironment::registerFields()
{
   Parent::registerFields();
   addField("useRoom", TypeBool, Offset(mUseRoom, AudioEnvironment));
   // Setting goes through the default path with the name table; only reading is special, through
   // getRoomField.
   addProtectedField("room", TypeEnum, Offset(mRoom, AudioEnvironment), &AbstractClassRep::defaultSetData, &getRoomField, 1,
                     &sRoomTable);
   addField("roomHF", TypeS32, Offset(mRoomHF, AudioEnvironment));
   addField("reflections", TypeS32, Offset(mReflections, AudioEnvironment));
   addField("reverb", TypeS32, Offset(mReverb, AudioEnvironment));
   addField("roomRolloffFactor", TypeF32, Offset(mRoomRolloffFactor, AudioEnvironment));
   addField("decayTime", TypeF32, Offset(mDecayTime, AudioEnvironment));
   addField("decayHFRatio", TypeF32, Offset(mDecayHFRatio, AudioEnvironment));
   addField("reflectionsDelay", TypeF32, Offset(mReflectionsDelay, AudioEnvironment));
   addField("reverbDelay", TypeF32, Offset(mReverbDelay, AudioEnvironment));
   addField("roomVolume", TypeS32, Offset(mRoomVolume, AudioEnvironment));
   addField("effectVolume", TypeF32, Offset(mEffectVolume, AudioEnvironment));
   addField("damping", TypeF32, Offset(mDamping, AudioEnvironment));
   addField("environmentSize", TypeF32, Offset(mEnvironmentSize, AudioEnvironment));
   addField("environmentDiffusion", TypeF32, Offset(mEnvironmentDiffusion, AudioEnvironment));
   addField("airAbsorption", TypeF32, Offset(mAirAbsorption, AudioEnvironment));
   addField("flags", TypeS32, Offset(mFlags, AudioEnvironment));
}

void AudioEnvironment::packData(BitStream* stream)
{
   Parent::packData(stream);
   // The flag decides which form follows. A room costs 6 bits with the flag, the full set 149. The
   // room is clamped to what five bits hold, so -3 is sent as 0 and 40 as 31.
   if (stream->writeFlag(mUseRoom))
      stream->writeInt(U32(getMax(getMin(mRoom, S32((1 << RoomBits) - 1)), 0)), RoomBits);
   else
      packValues(stream, *this, sEnvironmentValues, countOf(sEnvironmentValues));
}

// Only the form that was sent is overwritten: with a room the separate values keep what they held,
// and without one mRoom does.
void AudioEnvironment::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   mUseRoom = stream->readFlag();
   if (mUseRoom)
      mRoom = S32(stream->readInt(RoomBits));
   else
      unpackValues(stream, *this, sEnvironmentValues, countOf(sEnvironmentValues));
}

void AudioSampleEnvironment::registerFields()
{
   Parent::registerFields();
   addField("direct", TypeS32, Offset(mDirect, AudioSampleEnvironment));
   addField("directHF", TypeS32, Offset(mDirectHF, AudioSampleEnvironment));
   addField("room", TypeS32, Offset(mRoom, AudioSampleEnvironment));
   addField("obstruction", TypeF32, Offset(mObstruction, AudioSampleEnvironment));
   addField("obstructionLFRatio", TypeF32, Offset(mObstructionLFRatio, AudioSampleEnvironment));
   addField("occlusion", TypeF32, Offset(mOcclusion, AudioSampleEnvironment));
   addField("occlusionLFRatio", TypeF32, Offset(mOcclusionLFRatio, AudioSampleEnvironment));
   addField("occlusionRoomRatio", TypeF32, Offset(mOcclusionRoomRatio, AudioSampleEnvironment));
   addField("roomRolloff", TypeF32, Offset(mRoomRolloff, AudioSampleEnvironment));
   addField("airAbsorption", TypeF32, Offset(mAirAbsorption, AudioSampleEnvironment));
   addField("outsideVolumeHF", TypeS32, Offset(mOutsideVolumeHF, AudioSampleEnvironment));
   addField("flags", TypeS32, Offset(mFlags, AudioSampleEnvironment));
}

// No flag comes first: all rows are written each time, even those still at their defaults.
void AudioSampleEnvironment::packData(BitStream* stream)
{
   Parent::packData(stream);
   packValues(stream, *this, sSampleValues, countOf(sSampleValues));
}

// Must use the same table as packData, since a different row would shift the bits of everything
// read after it.
void AudioSampleEnvironment::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   unpackValues(stream, *this, sSampleValues, countOf(sSampleValues));
}
