// SceneLighting::TerrainProxy: the scene lighting pass's view of one terrain block. It ties the
// block to the pass by the CRC of the block's terrain file and moves the block's 512 x 512
// 5-5-5-1 light map into and out of the lighting cache (a terrain chunk).
//
// Every vector light is swept across the heightfield with the terrain's own shadows into a
// scratch buffer, clamped to 0..1 and added to the sun buffer; at the end the sum, clamped, is
// packed into the light map (each channel rounded to 5 bits, bit 0 set). The kit's static point
// and spot lights are lit all at once, at the first one's turn, into a qfTerrainLightMap over the
// whole block: each lexel in a light's reach takes the model's diffuse unless a ray from the light
// meets a static occluder; the map is smoothed and added to the static buffer.
//
// Static scenery shapes shade the terrain under a vector light: the squares their box's shadow
// may reach are marked, their polygons facing the light go into a shadow-volume tree, and a
// texel on a marked square takes the light by the share of its quad the tree leaves lit (none
// when the texel faces away; all of it with lexel splits allowed). Interiors in the outside zone
// shade it alike, by their lowest detail's outside surfaces.
//
// Both per-lexel shares run on the pass's worker pool: the static lights' lexel rows (a row a
// job, each light's occluders gathered on the main thread, every worker binding models of its
// own) and the texels' area tests, measured row by row before the sweep, which then reads them in
// its own order on the main thread. Each job writes only its own row, so the light map is the
// same for every worker count.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "lightingSystem/qfLightMap.h"
#include "lightingSystem/sceneLighting.h"
#include "terrain/terrData.h"

#include <vector>

class InteriorInstance;
class qfLightingModelSet;
class SceneObject;
class ShadowVolumeBSP;

/// The static lights' map of one terrain block: 512 x 512 lexels, two per square a side, lexel
/// (0, 0) at the block's corner (-128 x square size, -128 x square size, 0).
class qfTerrainLightMap : public qfLightMap
{
public:
   explicit qfTerrainLightMap(TerrainBlock* terrain);

   /// Adds one static light's diffuse to the lexels of its reach, shadowed by static occluders.
   /// The last row and column lie past every reach's end index and are never lit.
   void processLight(const LightRecord& light) override;
   /// Adds the lights as processLight does, one after another at each lexel, over up to workers
   /// threads: each row of lexels is one job, which alone writes it, so the map is the same for
   /// every worker count. The lights' occluders are gathered on the calling (main) thread.
   void processLights(const Vector<const LightRecord*>& lights, U32 workers);

private:
   /// One light's share of the map, set up on the main thread; the rows only read it.
   struct Span
   {
      LightRecord bound; ///< the copy the workers' models bind
      U32 firstColumn = 0, endColumn = 0, firstRow = 0, endRow = 0;
      bool shadows = false;
      Vector<SceneObject*> occluders; ///< the static occluders within the light's reach
   };
   /// Lights one row of lexels with every span that covers it, in order; answers the lexels tried.
   U32 lightRow(std::vector<Span>& spans, U32 row, const qfLightingModelSet& models, bool lightingRay);
   static bool shadowed(const Span& span, const Point3F& from, const Point3F& to, bool lightingRay);

   TerrainBlock* mTerrain; ///< not owned
};

class SceneLighting::TerrainProxy : public SceneLighting::ObjectProxy, private TerrainShadowSource
{
public:
   explicit TerrainProxy(TerrainBlock* terrain);

   /// Vector lights and static point and spot lights; never without a terrain.
   ~TerrainProxy() override;
   /// Zeroes the sun and static buffers and forgets the static lights.
   void beginLighting() override;
   /// Vector lights, and static lights, which it lists (once each).
   bool acceptsLight(const LightRecord& light) override;
   /// Sweeps a vector light into the sun buffer; at the first listed static light's turn lights
   /// every listed static light into the static buffer (later ones then add nothing).
   void applyLight(const LightRecord& light) override;
   /// With last set, writes the sun and static buffers into the block's light map.
   void endLight(bool last) override;
   U32 computeValidationCrc() override;
   bool restoreFromChunk(PersistInfo::PersistChunk& chunk) override;
   bool storeToChunk(PersistInfo::PersistChunk& chunk) override;
   PersistInfo::PersistChunk::ChunkType chunkType() const override { return PersistInfo::PersistChunk::TerrainChunkType; }
   bool isTerrain() const override { return true; }

private:
   TerrainBlock* getTerrain() const;
   /// The block's light map texels, 512 x 512; null without a terrain or light map.
   U16* lightMapTexels() const;
   /// The block's light map changed: its derived bitmap and texture go, and the textures blended
   /// with it.
   void lightMapChanged();

   void lightStaticLights();
   /// Marks the squares the shadows of the static shapes may reach and fills the tree with the
   /// shapes' polygons that face the light; false when nothing was marked.
   bool gatherShapeShadows(const Point3F& direction);
   /// Adds the shadow polygons of an interior in the outside zone: the surfaces of its lowest
   /// detail that its zones list, seen from outside and facing the light, in fan order, their
   /// planes reversed. False when it added none.
   bool addInteriorShadows(const InteriorInstance& instance, const LightRecord& sun);
   void markSquares(const Box3F& box, const Point3F& direction);
   /// Measures every texel's lit share for the sweep, the rows over the worker pool.
   void measureLitShares();
   F32 texelLitShare(U32 x, U32 y) override;
   /// The share of the texel's quad the shadow tree leaves lit; reads only, so rows of texels
   /// are measured on several threads at once.
   F32 measureLitShare(U32 x, U32 y) const;

   /// One bit per terrain square (row x 256 + column): an object's shadow may cover it.
   Vector<U32> mSquareFlags;
   /// The current vector light's shadow volumes while it is swept; else null. Owned.
   ShadowVolumeBSP* mShadows = nullptr;
   /// The lit share of every texel (row x 512 + column) while a vector light is swept; else empty.
   Vector<F32> mLitShares;
   Point3F mLightDirection = Point3F(0.0f, 0.0f, -1.0f);
   bool mLexelSplits = false;

   /// 512 x 512 colours each, rows first; null before beginLighting. Owned.
   ColorF* mSunBuffer = nullptr;
   ColorF* mStaticBuffer = nullptr;
   /// The static lights offered, in offer order; not owned (the pass's records).
   Vector<const LightRecord*> mStaticLights;
};
