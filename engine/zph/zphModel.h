// zphModel: the client-side world object of the model effect. The model adapter makes one when
// the effect starts, places, scales and fades it every update and deletes it (or hands it to the
// residue manager) at the end; it also goes with the connection to the server. It plays the
// datablock's sequence from the start, forces material flags on its own material list, answers
// rays with its line-of-sight (else collision) details, and draws with the datablock's fog and
// alpha multipliers and the lighting kit's shadows.
//
// Other effects start clips on it by tag: a blend clip's tag has the top bit set (negative), a
// main clip's is the counter value itself; the counter is shared by every model and stays in
// 1 .. 2^31 - 1.
#pragma once

#include "game/gameBase.h"
#include "lightingSystem/qfObjectShadows.h"
#include "zph/zphResidueMgr.h"

class SceneState;
class TSShapeInstance;
class TSThread;
class zphModelData;

class zphModel : public GameBase, public zphResidueObject
{
   typedef GameBase Parent;

public:
   zphModel();
   ~zphModel() override;
   DECLARE_CONOBJECT(zphModel);

   /// Fails without a connection to a server.
   bool onAdd() override;
   void onRemove() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void advanceTime(F32 seconds) override;
   /// Object space: the nearest hit over the line-of-sight details, else the collision details.
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   /// The main thread's time scale becomes sequenceRate x factor.
   void setSequenceRateFactor(F32 factor);
   void setFade(F32 fade) { mFade = fade; }
   /// The residue manager fades a model handed to it.
   void setResidueFade(F32 fade) override { mFade = fade; }
   F32 getFade() const { return mFade; }
   void setVisibility(bool visible) { mVisible = visible; }
   void setSortPriority(U8 priority) { mSortPriority = priority; }

   /// Starts the named clip at position (0..1) with the rate; a transition below 0 blends over
   /// 0.25 s, 0 sets the clip at once. The clip's tag, 0 on failure.
   S32 setAnimClip(const char* name, F32 position, F32 rate, F32 transition);
   /// Stops the clip of the tag: a blend clip goes; the main clip returns to the datablock's
   /// sequence (or the main thread goes when there is none). 0 or an unknown tag: nothing.
   void resetAnimation(S32 tag);
   /// The named sequence's duration in seconds, 0 when there is none.
   F32 getAnimClipDuration(const char* name) const;

   TSShapeInstance* getShapeInstance() const { return mShapeInstance; }
   TSThread* getMainThread() const { return mMainThread; }
   const Vector<S32>& getCollisionDetails() const { return mCollisionDetails; }
   const Vector<S32>& getLOSDetails() const { return mLOSDetails; }
   U32 getClipCount() const { return mClips.size(); }

   /// The next clip counter value, kept in 1 .. 2^31 - 1.
   static U32 nextClipTag();

private:
   struct Clip
   {
      TSThread* thread;
      S32 tag;
   };

   /// Whether a sequence animates any object's visibility.
   bool animatesVisibility(S32 sequence) const;
   /// Clamps a thread position into 0..1 (a non-finite one is 0).
   static F32 safePosition(F32 position);

   zphModelData* mModelData = nullptr;
   TSShapeInstance* mShapeInstance = nullptr;
   TSThread* mMainThread = nullptr;
   S32 mMainSequence = -1;
   F32 mRateFactor = 1.0f;
   S32 mMainTag = 0;
   bool mMainAnimatesVisibility = false;
   Vector<Clip> mClips;
   F32 mFade = 1.0f;
   bool mVisible = true;
   U8 mSortPriority = 0;
   Vector<S32> mCollisionDetails;
   Vector<S32> mLOSDetails;
   qfObjectShadows mShadows;
};
