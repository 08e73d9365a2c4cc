// AudioEmitter: a mission object that plays a sound at its place, once, looping without a
// pause, or a number of times with random gaps between. The server holds the emitter as the
// mission declares it (its fields are script-visible and editable in the world editor) and
// brings the fields into range when it is added; every client gets a ghost that makes and
// drives the actual sound through the audio layer.
//
// The sound comes from an AudioProfile (with useProfileDescription, the profile's description
// too), from an AudioDescription with a file name, or from the emitter's own settings with a
// file name. Each field has a dirty bit: the server sends the fields whose bits are set (the
// first update only those that differ from the defaults), and the ghost's update applies them,
// restarting the sound when what it is made of changed and only setting source parameters
// otherwise. Repeats with gaps run on loop events that the ghost posts for when the sound ends
// plus a gap from the emitters' own random generator.
//
// AudioEmitterManager keeps the client's emitters and applies their volume every 125 ms.
#pragma once

#include "audio/audio.h"
#include "sim/sceneObject.h"

class AudioDescription;
class AudioProfile;

class AudioEmitter : public SceneObject
{
   typedef SceneObject Parent;

public:
   /// Which fields changed, one bit each.
   enum DirtyBits
   {
      ProfileDirty = 0x1,
      DescriptionDirty = 0x2,
      FileNameDirty = 0x4,
      UseProfileDescriptionDirty = 0x8,
      VolumeDirty = 0x10,
      IsLoopingDirty = 0x20,
      Is3DDirty = 0x40,
      ReferenceDistanceDirty = 0x80,
      MaxDistanceDirty = 0x100,
      ConeInsideAngleDirty = 0x200,
      ConeOutsideAngleDirty = 0x400,
      ConeOutsideVolumeDirty = 0x800,
      ConeVectorDirty = 0x1000,
      LoopCountDirty = 0x2000,
      MinLoopGapDirty = 0x4000,
      MaxLoopGapDirty = 0x8000,
      TransformDirty = 0x10000,
      TypeDirty = 0x20000,
      OutsideAmbientDirty = 0x40000,

      AllDirty = 0x7FFFF,
      SourceDirty = 0x2FFF0,  ///< the sound fields and the type: unused with a profile's or a description's
      LoopDirty = 0xE000,     ///< loop count and gaps: unused without looping
      PositionalDirty = 0x1F80, ///< distances and cone: unused for a flat sound
      RestartDirty = 0xF,     ///< what the sound is made of
   };

   enum NetMasks
   {
      InitialUpdateMask = 1,
      TransformUpdateMask = 2,
      FieldsUpdateMask = 4,
   };

   enum
   {
      MaxFileNameLength = 255,
      /// How long a loop event waits while the sound still plays.
      LoopRetryMs = 50,
   };

   AudioEmitter();
   DECLARE_CONOBJECT(AudioEmitter);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void setTransform(const MatrixF& transform) override;
   void beforeInspectorApply() override;
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   /// While the editor is active: one image per pass (audioEmitterRender.cpp).
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   /// Client: applies the dirty fields to the sound; false, with a console error, when no
   /// sound could be made of them.
   bool update();
   /// Client: a loop event fell due.
   void onLoopEvent();

   AUDIOHANDLE getHandle() const { return mAudioHandle; }
   bool isOutsideAmbient() const { return mOutsideAmbient; }
   F32 getVolume() const { return mDescription.mVolume; }
   const AudioSourceDescription& getDescription() const { return mDescription; }
   /// The emitter's own sound fields, as script and the editor set them.
   AudioSourceDescription& getDescriptionForEdit() { return mDescription; }
   StringTableEntry getFileName() const { return mFileName; }
   S32 getLoopsRemaining() const { return mLoopsRemaining; }
   U32 getDirty() const { return mDirty; }

   /// The field values every emitter starts from.
   static const AudioSourceDescription& getDefaultDescription();

private:
   /// Brings the fields into range (on the server, when added).
   void validate();
   /// Posts the next loop event after the sound's length and a gap.
   void postLoopEvent(U32 soundMs, S32 gapMin, S32 gapMax);
   void cancelLoopEvent();
   /// The cone and distance cloud, turning by a degree each frame.
   void renderVisualFeedback();
   /// The sound plays and the listener is within its far distance.
   bool isHeard() const;

   AUDIOHANDLE mAudioHandle = NULL_AUDIOHANDLE;
   S32 mAudioProfileId = 0;     // client: what arrived, resolved by update
   S32 mAudioDescriptionId = 0;
   AudioProfile* mAudioProfile = nullptr;
   AudioDescription* mAudioDescription = nullptr;
   StringTableEntry mFileName = nullptr;
   bool mUseProfileDescription = false;
   AudioSourceDescription mDescription;
   bool mOutsideAmbient = true;
   S32 mLoopsRemaining = -1;
   U32 mEventId = 0;            // the pending loop event, 0 for none
   bool mEnableVisualFeedback = true;
   F32 mSpinAngle = 0.0f; // degrees
   U32 mDirty = 0;
};

/// The client's emitters, whose volume is applied again every 125 ms, and the two profiles
/// script names with setPowerAudioProfiles (kept, not played).
class AudioEmitterManager
{
public:
   static void addEmitter(AudioEmitter* emitter);
   static void removeEmitter(AudioEmitter* emitter);
   /// Sets the emitter's volume on its sound, for emitters outside.
   static void applyGain(AudioEmitter* emitter);
   static void update();
   static U32 getEmitterCount();
};
