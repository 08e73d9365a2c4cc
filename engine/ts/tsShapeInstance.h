// What the scene asks of a shape instance (and of a shape split into parts): choose a detail
// level for a size on screen, report and take the current detail and the position between it
// and the next, count a detail's polygons, and keep the detail manager's record for the
// instance. Detail levels are ordered from the finest (0) down; each is drawn from its minimum
// pixel size up. The shape preferences ($pref::TS::...) live here and are bound at start-up;
// the shape reader consults two of them (levels not loaded, triangle lists).
#pragma once

#include "core/vector.h"
#include "platform/types.h"

struct DetailRecord;

/// A shape's detail levels and the choice among them.
class TSDetailLevels
{
public:
   struct Level
   {
      F32 minPixelSize; ///< drawn from this size on screen up
      U32 polyCount;
   };

   void addLevel(F32 minPixelSize, U32 polyCount) { mLevels.push_back({minPixelSize, polyCount}); }
   U32 getNumDetails() const { return mLevels.size(); }
   U32 getPolyCount(S32 detail) const;
   /// The finest level drawn at the size (negative when too small) and the position between it
   /// and the next coarser level (1 at the finer level's own size, towards 0 at the coarser one).
   S32 select(F32 pixelSize, F32* intraDetail) const;

private:
   Vector<Level> mLevels; ///< finest first, sizes falling
};

/// The detail choice shared by whole shapes and shapes split into parts: the level the last
/// selection chose and the position towards the next coarser one.
class TSDetailState
{
public:
   explicit TSDetailState(const TSDetailLevels& levels) : mLevels(levels) {}
   TSDetailState(const TSDetailState&) = delete;
   TSDetailState& operator=(const TSDetailState&) = delete;

   /// Chooses and sets the detail for the size; answers it (negative: not drawn).
   S32 selectCurrentDetail(F32 pixelSize);
   S32 getCurrentDetail() const { return mCurrentDetail; }
   F32 getCurrentIntraDetail() const { return mCurrentIntraDetail; }
   void setCurrentDetail(S32 detail, F32 intraDetail = 1.0f);
   U32 getNumDetails() const { return mLevels.getNumDetails(); }
   U32 getPolyCount(S32 detail) const { return mLevels.getPolyCount(detail); }

   DetailRecord* mDetailRecord = nullptr; ///< the detail manager's record of this instance

protected:
   ~TSDetailState() = default;

private:
   const TSDetailLevels& mLevels;
   S32 mCurrentDetail = 0;
   F32 mCurrentIntraDetail = 1.0f;
};

class TSShapeInstance : public TSDetailState
{
public:
   explicit TSShapeInstance(const TSDetailLevels& levels) : TSDetailState(levels) {}
   /// Lets go of the detail manager's record, which must not point at a dead instance.
   ~TSShapeInstance();

   /// Binds the shape preferences ($pref::TS::fogTexture and the rest) at start-up.
   static void init();

   /// Shapes draw without fog while set (the scene's first frame, on request).
   static bool smSkipFog;

   // The shape preferences.
   static bool smFogTexture;         ///< the fog amount goes into the fog bitmap's alpha
   static F32 smDetailAdjust;        ///< multiplies every projected size used for detail choice
   static S32 smNumSkipLoadDetails;  ///< the most detailed levels not loaded
   static S32 smNumSkipRenderDetails; ///< the most detailed levels never drawn
   static bool smSkipFirstFog;       ///< the scene skips shape fog in its first frame
   static F32 smScreenError;         ///< error tolerance in pixels for error-based detail choice
   static bool smUseTriangles;       ///< mesh assembly joins primitives into triangle lists
};

/// A shape split into parts that choose their detail together.
class TSPartInstance : public TSDetailState
{
public:
   explicit TSPartInstance(const TSDetailLevels& levels) : TSDetailState(levels) {}
   ~TSPartInstance();
};
