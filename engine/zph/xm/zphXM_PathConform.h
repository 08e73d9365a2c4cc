// The path conform modifier: moves an effect along one or more paths (zphPathData). Every update
// the offsets of all paths at the effect's elapsed time are summed, scaled by each path's factor
// and the weight, turned into the effect's own frame and added to its position; optionally the
// effect also turns to face along the first path, rolled by that path's roll values. The paths
// are built when the effect starts, a path without a lifetime running over the effect's.
#pragma once

#include "zph/ce/zphPath3D.h"
#include "zph/xm/zphXfmModifier.h"
#include <memory>

class zphPathData;

class zphXM_PathConformData : public zphXM_WeightedBaseData
{
   typedef zphXM_WeightedBaseData Parent;

public:
   enum
   {
      MaxPathsText = 255, ///< characters of the paths field
   };

   zphXM_PathConformData();
   zphXM_PathConformData(const zphXM_PathConformData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_PathConformData);
   static void registerFields();
   /// Finds the path datablocks the paths field names.
   bool onAdd() override;
   /// Finds the received ids' datablocks.
   bool preload(bool server, char errorBuffer[256]) override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   const Vector<zphPathData*>& getPaths() const { return mPaths; }

   StringTableEntry paths;
   F32 pathMult = 1.0f;
   F32 pathTimeOffset = 0.0f;
   bool orientToPath = false;

private:
   Vector<zphPathData*> mPaths;
   Vector<SimObjectId> mPathIds;
   bool mBadPacket = false;
};

class zphXM_PathConform : public zphXM_WeightedBase
{
public:
   zphXM_PathConform(zphXM_PathConformData* data, zphEffectWrapper* wrapper);
   /// Builds the paths; the effect's lifetime plus fade-out is the lifetime of a path without one.
   void start(F32 startTime) override;
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;
   U32 getPathCount() const { return mPathCount; }

private:
   struct Entry
   {
      zphPath3D path;
      F32 factor = 1.0f;
      F32 timeOffset = 0.0f;
      std::unique_ptr<zphAnimCurve> roll; ///< degrees by time, or none
   };

   void buildPath(zphPathData* data, S32 index, F32 defaultLifetime);

   zphXM_PathConformData* mData;
   // One block for all the paths (one fetch less an update than a block each); the first
   // mPathCount are built.
   std::unique_ptr<Entry[]> mPaths;
   U32 mPathCount = 0;
};
