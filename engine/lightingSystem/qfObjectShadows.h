// qfObjectShadows: the lighting kit's shadow state of one shape-based object. It owns one
// projected Shadow per light that casts on the object (keyed by the light record's address,
// made on first use), decides the direction and strength of each frame's shadow, renders the
// shape into the shadow's mask when the shadow asks for it, and draws the shadow. One shadow is
// drawn per frame: from the first of the frame's lights chosen for the object that is strong
// enough, or from the object's own grey record straight down when no light was chosen.
//
// Shadows not used for six seconds are freed by an ageing pass that the frame runs at most
// every two seconds of real time (purgeStaleShadows); an owner not rendered for that long loses
// every shadow and leaves the owner list.
#pragma once

#include "core/vector.h"
#include "lightingSystem/lightManager.h"

class SceneObject;
class Shadow;
class TSShapeInstance;

class qfObjectShadows
{
public:
   qfObjectShadows();
   /// Frees every shadow and leaves the owner list.
   ~qfObjectShadows();
   qfObjectShadows(const qfObjectShadows&) = delete;
   qfObjectShadows& operator=(const qfObjectShadows&) = delete;

   /// Draws the object's shadow: nothing when the no-shadow level is above the shadow detail
   /// level or the shape has no detail; a generic (simple) shadow when the generic level is.
   /// node, when 0 or more, moves the shadow with that node.
   void render(SceneObject* object, TSShapeInstance* instance, F32 distance, F32 fog, F32 genericLevel,
               F32 noShadowLevel, S32 node, bool canMove, bool canAnimate);
   /// The ageing pass, at most every 2000 ms of real time.
   static void purgeStaleShadows();
   /// The same at a given real time (ms).
   static void purgeStaleShadows(U32 now);

   U32 getShadowCount() const;
   Shadow* getShadow(U32 index) const { return index < mShadows.size() ? mShadows[index].shadow : nullptr; }
   static U32 getOwnerCount() { return smOwners.size(); }

private:
   struct Entry
   {
      const LightRecord* light; ///< the key
      Shadow* shadow;           ///< null once freed
   };

   Shadow* shadowFor(const LightRecord* light);
   /// The shadow's direction, moved a fifth of the way toward the target every 20 ms at most.
   Point3F smoothedDirection(Shadow& shadow, const Point3F& target, U32 now) const;
   void freeShadows(bool onlyStale, U32 now);
   void leaveOwnerList();

   bool mInOwnerList = false;
   U32 mLastRenderTick = 0;
   Vector<Entry> mShadows;
   LightRecord mDefaultLight;

   static Vector<qfObjectShadows*> smOwners;
   static U32 smLastPurge;
};
