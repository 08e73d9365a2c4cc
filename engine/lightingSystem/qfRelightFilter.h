// The relight filter and the lighting statistics.
//
// While a mission is edited, relighting every interior takes long: the relight filter limits a
// relight to the interiors near the editor camera (a cube around it), and the world editor
// outlines the interiors the filter would relight. The filter reads the editors' shared camera
// state; the editor hands its class test and box drawer in, so the lighting kit includes
// nothing of the editors.
//
// The statistics are the process-wide counters that a scene lighting pass resets when it starts
// and prints when it ends (LightManager::resetStats and printStats). They are atomic, so lighting
// workers may count; times are milliseconds.
#pragma once

#include "core/color.h"
#include "math/mBox.h"
#include "platform/types.h"
#include <atomic>
#include <functional>

class SceneObject;

namespace qfRelightFilter
{
/// Whether an object with this world box is relit, or with forced set outlined: always when the
/// filter (or its distance test) is off and the call is not forced; never when the filter's
/// "visible" switch is off; else when the box overlaps the cube centred on the editor camera
/// whose half size is the filter's radius.
bool isIncluded(const Box3F& worldBox, bool forced);

/// Draws the box of every interior of the server container that the editor does not ignore
/// and that passes the forced filter test, in magenta.
void renderOutlines(const std::function<bool(SceneObject*)>& classIgnored,
                    const std::function<void(SceneObject*, const ColorI&)>& renderObjectBox);
} // namespace qfRelightFilter

/// The counters of one scene lighting pass, in the order they print.
struct LightingStats
{
   enum Counter
   {
      InteriorLexelCount,
      InteriorLexelIlluminationCount,
      InteriorLexelIlluminationTime,
      InteriorLexelDiffuseCount,
      InteriorObjectCount,
      InteriorObjectIncludedCount,
      InteriorObjectIlluminationCount,
      InteriorSurfaceIncludedCount,
      InteriorSurfaceIlluminationCount,
      InteriorSurfaceIlluminatedCount,
      InteriorSurfaceSmoothedCount,
      InteriorSurfaceSmoothedLexelCount,
      InteriorSurfaceSetupCount,
      InteriorSurfaceSetupTime,
      InteriorSurfaceMergeCount,
      InteriorSurfaceMergeTime,
      StaticMeshPotentialOccluderCount,
      StaticMeshCastRayMeshCount,
      StaticMeshSurfaceOccluderCount,
      TerrainLexelCount,
      TerrainLexelTime,
      CounterCount
   };

   void add(Counter counter, U32 amount = 1) { mCounters[counter].fetch_add(amount, std::memory_order_relaxed); }
   U32 get(Counter counter) const { return mCounters[counter].load(std::memory_order_relaxed); }
   void reset()
   {
      for (std::atomic<U32>& counter : mCounters)
         counter.store(0, std::memory_order_relaxed);
   }

private:
   std::atomic<U32> mCounters[CounterCount] = {};
};

extern LightingStats gLightingStats;
