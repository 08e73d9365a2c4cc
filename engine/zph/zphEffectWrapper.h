// The effect side of the kit as its foundation needs it.
//
// zphEffectBaseData is the base datablock of everything an effect list holds (effect wrapper and
// effect group datablocks): it adds one operation, the gathering of its constraint definitions,
// which the choreographer datablocks call for their effect lists (collectConstraintDefs).
//
// zphEffectWrapper is one running effect, the base of every effect adapter: a SimObject that
// keeps the effect's updated transform, position, scale, in-scope state and altitudes for its
// adapter, and answers, through virtual operations the adapters override, what constraints and
// other effects ask of it (its shape, its clips). The effect's timing, its constraints and its
// adapter registry are built on this base.
#pragma once

#include "console/consoleTypes.h"
#include "console/simObject.h"
#include "core/vector.h"
#include "game/gameBase.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "zph/zphEffectDefs.h"

struct zphConstraintDef;
class TSShape;
class TSShapeInstance;

class zphEffectBaseData : public GameBaseData, public zphEffectDefs
{
   typedef GameBaseData Parent;

public:
   zphEffectBaseData() = default;
   zphEffectBaseData(const zphEffectBaseData& source, bool clone) : GameBaseData(source, clone) {}
   DECLARE_CONOBJECT(zphEffectBaseData);

   /// Appends the datablock's constraint definitions; nothing in the base.
   virtual void gatherConstraintDefs(Vector<zphConstraintDef>& definitions);
};

DefineConsoleType(TypezphEffectBaseDataPtr)

class zphEffectWrapper : public SimObject, public zphEffectDefs
{
   typedef SimObject Parent;

public:
   zphEffectWrapper() = default;
   DECLARE_CONOBJECT(zphEffectWrapper);

   /// The position other effects follow: the updated one; object adapters answer with their
   /// object's render position.
   virtual Point3F getUpdatedPosition();
   /// The effect's 3D shape and its instance, if any.
   virtual TSShape* getTSShape();
   virtual TSShapeInstance* getTSShapeInstance();
   /// Starts a clip and returns its tag (0: none); ends one by tag; a named clip's length.
   virtual U32 setAnimClip(const char* clip, F32 position, F32 rate, F32 transition, bool isDeathClip);
   virtual void resetAnimation(U32 clipTag, bool isDeathClip);
   virtual F32 getAnimClipDuration(const char* clip);

   const MatrixF& getUpdatedTransform() const { return mUpdatedTransform; }
   const Point3F& getStoredUpdatedPosition() const { return mUpdatedPosition; }
   const Point3F& getUpdatedScale() const { return mUpdatedScale; }
   /// The last scope status given to the adapter: out of scope, the effect has no valid place.
   bool isInScope() const { return mInScope; }
   /// The effect's time factor (1 unless its performance runs faster or slower).
   F32 getTimeFactor() const { return mTimeFactor; }
   /// Borrowed from the position constraint; -1 until measured.
   F32 getTerrainAltitude() const { return mTerrainAltitude; }
   F32 getInteriorAltitude() const { return mInteriorAltitude; }

protected:
   MatrixF mUpdatedTransform = MatrixF(true); ///< orientation with the updated position as translation
   Point3F mUpdatedPosition = Point3F(0, 0, 0);
   Point3F mUpdatedScale = Point3F(1, 1, 1);
   bool mInScope = true;
   F32 mTimeFactor = 1.0f;
   F32 mTerrainAltitude = -1.0f;
   F32 mInteriorAltitude = -1.0f;
};
