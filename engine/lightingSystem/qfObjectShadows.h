// qfObjectShadows: the dynamic shadows of one shape-based object, one projected Shadow per light
// that casts on it, made on first use and keyed by the light record's address. Each time the
// object renders its shadow, the lights chosen for it by the light manager (its best lights, the
// first vector light moved last) each cast one shadow when it casts shadows and is strong enough:
// a vector light along a direction smoothed over time, another light away from itself with the
// strength of its attenuation. With "$pref::LightManager::qfMultipleDynamicShadows" off the
// object casts one shadow whose direction blends its two strongest lights. The shape, its
// mounted images, its first mounted object and a wheeled vehicle's tires are rendered into a
// shadow's bitmap whenever the shadow asks for it.
//
// Times are a monotonic millisecond tick count (U32), compared by signed difference, so a
// wrap or a clock that went back never frees shadows in use. Shadows not used for 6 s are freed
// by an ageing pass at most every 2 s; an owner not rendered for 6 s loses every shadow and
// leaves the list of owners.
#pragma once

#include "core/vector.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/qfHashMap.h"
#include <cstdint>

class SceneObject;
class Shadow;
class TSShapeInstance;

class qfObjectShadows
{
public:
   qfObjectShadows();
   /// Frees every shadow and leaves the owner list.
   virtual ~qfObjectShadows();
   qfObjectShadows(const qfObjectShadows&) = delete;
   qfObjectShadows& operator=(const qfObjectShadows&) = delete;

   /// Draws the object's shadows (see above). Nothing when dynamic shadows are off, when the
   /// no-shadow level is above the shadow detail level or when the shape has no detail; a generic
   /// shadow when the generic level is. node, when 0 or more, moves the shadow with that node.
   void render(SceneObject* object, TSShapeInstance* instance, F32 distance, F32 fog, F32 genericLevel,
               F32 noShadowLevel, S32 node, bool canMove, bool canAnimate);
   /// The ageing pass, at most every 2000 ms of tick count.
   static void purgeStaleShadows();

   /// The tick count shadows run on (monotonic ms). Tests put a clock of their own in its place
   /// (null restores the real one).
   typedef U32 (*TickClock)();
   static void setTickClock(TickClock clock);
   static U32 getTickCount() { return smTickClock(); }

   U32 getShadowCount() const { return U32(mShadows.size()); }
   /// The shadow of a light record, or null.
   Shadow* getShadow(const LightRecord* light) const;
   static U32 getOwnerCount() { return smOwners.size(); }
   /// The grey record the object's shadow shape takes when nothing else lights it.
   const LightRecord& getDefaultLight() const { return mDefaultLight; }

protected:
   /// A new shadow; tests make recording ones.
   virtual Shadow* createShadow();

private:
   /// The shadow of a light, made when missing.
   Shadow& shadowFor(const LightRecord* light);
   /// The shadow's smoothed direction towards the target, moved at most every 20 ms.
   void smoothDirection(Shadow& shadow, const Point3F& target, U32 now) const;
   /// Where a light's shadow falls with multiple shadows off: the two strongest lights blended.
   static Point3F blendedDirection(const Vector<LightRecord*>& lights, const Point3F& position, bool outdoors);
   /// The shape and what it carries, rendered into the shadow's bitmap.
   void renderCasters(Shadow& shadow, SceneObject& object, TSShapeInstance* instance, const Point3F& centre,
                      F32 distance) const;
   /// Frees the shadows not used for 6 s (all of them when onlyStale is false).
   void freeShadows(bool onlyStale, U32 now);
   void leaveOwnerList();

   bool mInOwnerList = false;
   U32 mLastRenderTick = 0;
   qfHashMap<std::uintptr_t, Shadow*> mShadows;
   LightRecord mDefaultLight;

   static Vector<qfObjectShadows*> smOwners;
   static U32 smLastPurge;
   static TickClock smTickClock;
};
