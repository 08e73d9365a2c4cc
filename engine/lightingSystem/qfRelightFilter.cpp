/*
 * Decides which objects a relight includes, by testing their world boxes against a cube around the
 * editor camera, and outlines the interiors that pass. It also holds the shared lighting counters,
 * which the lighting code adds to while it runs and which resetStats clears and printStats writes
 * to the console. The filter settings and the camera position are read afresh on each call, so a
 * moved camera or a changed setting takes effect at once.
 */
#include "lightingSystem/qfRelightFilter.h"
#include "console/console.h"
#include "lightingSystem/lightManager.h"
#include "sim/container.h"
#include "sim/missionEditor.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

LightingStats gLightingStats;

namespace
{
/// The cube around the editor camera that the filter keeps.
Box3F editorCube()
{
   // The radius is half the side of the cube: 50 gives a cube 100 units wide. Corners therefore
   // reach further from the camera than the radius.
   const F32 half = LightManager::getRelightFilter().radius;
   const Point3F& centre = gEditorCamera.position;
   return Box3F(centre - Point3F(half, half, half), centre + Point3F(half, half, half));
}
} // namespace

// Without forced, the cube matters only when filterRelight and byDistance are both set; with
// either one off, every box is included. With forced, those two settings are ignored and the box
// is always put to the tests below.
bool qfRelightFilter::isIncluded(const Box3F& worldBox, bool forced)
{
   const LightManager::RelightFilter& filter = LightManager::getRelightFilter();
   if ((!filter.filterRelight || !filter.byDistance) && !forced)
      return true;
   // Reached only when the filter applies or is forced; with visible off, nothing is included
   // then, however near it is.
   if (!filter.visible)
      return false;
   // Overlap is enough: a large object whose centre lies far outside the cube is included when a
   // part of its box reaches in.
   return worldBox.isOverlapped(editorCube());
}

void qfRelightFilter::renderOutlines(const std::function<bool(SceneObject*)>& classIgnored,
                                     const std::function<void(SceneObject*, const ColorI&)>& renderObjectBox)
{
   // Only interiors that overlap the cube pass the forced test, so the search is kept to it.
   Vector<SceneObject*> interiors;
   // The search takes its results through an untyped key, so the lambda captures nothing and casts
   // the key back to the list. Objects are collected first and drawn after the search has ended.
   gServerContainer.findObjectsInBox(
      editorCube(), InteriorObjectType,
      [](SceneObject* object, void* key) { static_cast<Vector<SceneObject*>*>(key)->push_back(object); }, &interiors);
   const ColorI magenta(255, 0, 255, 255);
   for (SceneObject* interior : interiors)
      if (!classIgnored(interior) && isIncluded(interior->getWorldBox(), true))
         renderObjectBox(interior, magenta);
}

// The counters only ever add up, so without a reset the figures of several passes run together.
void LightManager::resetStats()
{
   gLightingStats.reset();
}

void LightManager::printStats()
{
   const LightingStats& s = gLightingStats;
   // A count of 0 is raised to 1, so a pass that lit nothing prints 0 instead of dividing by zero.
   // Both values are converted first to keep the fraction: 30 ms over 1200 lexels gives 0.025.
   auto average = [](LightingStats::Counter total, LightingStats::Counter count) {
      return F64(gLightingStats.get(total)) / F64(getMax(gLightingStats.get(count), 1u));
   };
   Con::printf("");
   Con::printf("  Glowmere lighting system stats:");
   Con::printf("    Interior Lexel Count:                %u", s.get(LightingStats::InteriorLexelCount));
   // Unlike the count above, this one grows with each light that reaches a surface and includes
   // the extra samples: 100 lexels and 6 samples under 3 such lights add 318 here and 100 there.
   Con::printf("    Interior Lexel Illumination Count:           %u", s.get(LightingStats::InteriorLexelIlluminationCount));
   Con::printf("    Interior Lexel Illumination Time (ms):       %f",
               average(LightingStats::InteriorLexelIlluminationTime, LightingStats::InteriorLexelIlluminationCount));
   // Each map adds its own elapsed time, so with several threads at work the total can exceed the
   // time that really passed.
   Con::printf("    Interior Lexel Illumination Time Total (ms): %u", s.get(LightingStats::InteriorLexelIlluminationTime));
   Con::printf("    Interior Lexel Diffuse Count:           %u", s.get(LightingStats::InteriorLexelDiffuseCount));
   Con::printf("    Interior Object Count:               %u", s.get(LightingStats::InteriorObjectCount));
   Con::printf("    Interior Object Included Count:      %u", s.get(LightingStats::InteriorObjectIncludedCount));
   Con::printf("    Interior Object Illumination Count:  %u", s.get(LightingStats::InteriorObjectIlluminationCount));
   Con::printf("    Interior Surface Included Count:     %u", s.get(LightingStats::InteriorSurfaceIncludedCount));
   Con::printf("    Interior Surface Illumination Count: %u", s.get(LightingStats::InteriorSurfaceIlluminationCount));
   Con::printf("    Interior Surface Illuminated Count:  %u", s.get(LightingStats::InteriorSurfaceIlluminatedCount));
   Con::printf("    Interior Surface Smoothed Count:        %u", s.get(LightingStats::InteriorSurfaceSmoothedCount));
   Con::printf("    Interior Surface Smoothed Lexel Count:  %u", s.get(LightingStats::InteriorSurfaceSmoothedLexelCount));
   Con::printf("    Interior Surface Setup Count:           %u", s.get(LightingStats::InteriorSurfaceSetupCount));
   Con::printf("    Interior Surface Setup Time Total (ms): %u", s.get(LightingStats::InteriorSurfaceSetupTime));
   Con::printf("    Interior Surface Merge Count:           %u", s.get(LightingStats::InteriorSurfaceMergeCount));
   Con::printf("    Interior Surface Merge Time Total (ms): %u", s.get(LightingStats::InteriorSurfaceMergeTime));
   Con::printf("    Static Mesh BVPT Potential Occluder Count:   %u", s.get(LightingStats::StaticMeshPotentialOccluderCount));
   Con::printf("    Static Mesh Cast Ray Mesh Count:             %u", s.get(LightingStats::StaticMeshCastRayMeshCount));
   Con::printf("    Static Mesh Surface Occluder Count:     %u", s.get(LightingStats::StaticMeshSurfaceOccluderCount));
   Con::printf("    Terrain Lexel Count:                 %u", s.get(LightingStats::TerrainLexelCount));
   Con::printf("    Terrain Lexel Time (ms):                %f", average(LightingStats::TerrainLexelTime, LightingStats::TerrainLexelCount));
   Con::printf("    Terrain Lexel Time Total (ms):          %u", s.get(LightingStats::TerrainLexelTime));
}
