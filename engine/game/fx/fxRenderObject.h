// Render quads: two small networked scene objects that draw one textured quad each where a
// mission places them. fxRenderObject draws a square picture spinning about the vertical axis
// at a set speed; fxVideoRenderObject is a video screen that shows a Theora video while it
// plays and a still picture otherwise, started and stopped from the server for every client.
// Both are made by script on the server and ghosted with their settings under update bit 0
// (the video screen's stop travels as bit 1); loading, playing and drawing happen on clients,
// and their clocks are the virtual millisecond clock. Video file names reach only the resource
// manager.
#pragma once

#include "core/color.h"
#include "dgl/gTexManager.h"
#include "dgl/gTheoraTexture.h"
#include "sim/sceneObject.h"

class fxRenderObject : public SceneObject
{
   typedef SceneObject Parent;

public:
   enum
   {
      SettingsMask = 1 << 0,
   };

   fxRenderObject();
   DECLARE_CONOBJECT(fxRenderObject);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   /// The spin after dt seconds more: (angle + speed x dt) kept within a turn.
   static F32 advanceSpin(F32 angle, F32 speed, F32 dt);
   F32 getSpinAngle() const { return mSpinAngle; }

   F32 quadSize = 5.0f;
   F32 quadRotateSpeed = 90.0f; ///< degrees per second about z
   StringTableEntry textureName;
   ColorI objColor = ColorI(255, 0, 0, 255); ///< sent; the picture does not use it

private:
   void updateBoxes();

   TextureHandle mTexture;
   F32 mSpinAngle = 0.0f;  ///< degrees
   U32 mLastRenderTime = 0; ///< virtual ms
};

class fxVideoRenderObject : public SceneObject
{
   typedef SceneObject Parent;

public:
   enum
   {
      SettingsMask = 1 << 0,
      StopMask = 1 << 1,
   };

   fxVideoRenderObject();
   DECLARE_CONOBJECT(fxVideoRenderObject);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   /// Server: names the video every client starts (an empty name changes nothing).
   void setFile(const char* fileName);
   /// Server: every client stops its video.
   void stop();
   /// The playback time of this object's own player in seconds; 0 while it does not play.
   F32 getCurrentTime();

   F32 getU() const { return mU; }
   F32 getV() const { return mV; }
   TheoraTexture& getPlayer() { return mPlayer; }

   F32 screenWidth = 14.4f;
   F32 screenHeight = 9.0f;
   StringTableEntry textureName; ///< the still picture
   StringTableEntry theoraFileName;
   bool done = false;
   bool stopOnSleep = false; ///< stored only

private:
   void updateBoxes();
   void startVideo();
   void stopVideo();

   TextureHandle mTexture;
   TheoraTexture mPlayer;
   F32 mU = 1.0f; ///< the share of the video texture the frame covers
   F32 mV = 1.0f;
};
