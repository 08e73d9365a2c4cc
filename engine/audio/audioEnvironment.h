// The environment datablocks: AudioEnvironment, a listener reverb preset (a named room or
// explicit reverb values), which objects that hold a sound environment (interiors, water) name
// and send to their ghosts; AudioSampleEnvironment, per-sound values (direct and room levels,
// obstruction, occlusion) that a profile names. The audio layer applies no environment effects:
// both are declared, checked by type, sent and referenced, and reach no OpenAL call.
//
// On the network every value travels in the bits of its range: integers as value - minimum,
// floats as a fixed-point fraction of the range; both are clamped to the range when packed.
#pragma once

#include "console/consoleTypes.h"
#include "console/simDatablock.h"

class AudioEnvironment : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   /// The room presets of `room`.
   enum Room
   {
      RoomGeneric,
      RoomPaddedCell,
      RoomRoom,
      RoomBathroom,
      RoomLivingRoom,
      RoomStoneRoom,
      RoomAuditorium,
      RoomConcertHall,
      RoomCave,
      RoomArena,
      RoomHangar,
      RoomCarpetedHallway,
      RoomHallway,
      RoomStoneCorridor,
      RoomAlley,
      RoomForest,
      RoomCity,
      RoomMountains,
      RoomQuarry,
      RoomPlain,
      RoomParkingLot,
      RoomSewerPipe,
      RoomUnderwater,
      RoomDrugged,
      RoomDizzy,
      RoomPsychotic,
      RoomCount,
   };

   DECLARE_CONOBJECT(AudioEnvironment);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   bool mUseRoom = true;
   S32 mRoom = RoomGeneric;
   S32 mRoomHF = 0;
   S32 mReflections = 0;
   S32 mReverb = 0;
   F32 mRoomRolloffFactor = 0.1f;
   F32 mDecayTime = 0.1f;
   F32 mDecayHFRatio = 0.1f;
   F32 mReflectionsDelay = 0.0f;
   F32 mReverbDelay = 0.0f;
   S32 mRoomVolume = 0;
   F32 mEffectVolume = 0.0f;
   F32 mDamping = 0.0f;
   F32 mEnvironmentSize = 10.0f;
   F32 mEnvironmentDiffusion = 1.0f;
   F32 mAirAbsorption = 0.0f;
   S32 mFlags = 0;
};

class AudioSampleEnvironment : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   DECLARE_CONOBJECT(AudioSampleEnvironment);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   S32 mDirect = 0;
   S32 mDirectHF = 0;
   S32 mRoom = 0;
   S32 mRoomHF = 0; // no script name: always 0, sent all the same
   F32 mObstruction = 0.0f;
   F32 mObstructionLFRatio = 0.0f;
   F32 mOcclusion = 0.0f;
   F32 mOcclusionLFRatio = 0.0f;
   F32 mOcclusionRoomRatio = 0.0f;
   F32 mRoomRolloff = 0.0f;
   F32 mAirAbsorption = 0.0f;
   S32 mOutsideVolumeHF = 0;
   S32 mFlags = 0;
};

DefineConsoleType(TypeAudioEnvironmentPtr)
DefineConsoleType(TypeAudioSampleEnvironmentPtr)
