// Interior render preparation and the frame's surface lists. Preparation runs once per
// interior: textures of the materials (the special materials load none) and of the static
// meshes, the light maps handed to the light-map manager, environment maps from the material
// property map, the four lighting textures and the average texel size. Each frame then builds
// the render list: the surfaces of the zones that render, merged without repeats from the
// zones' sorted runs, culled by the side of their plane the camera is on, and the fog test and
// fog coordinates of their points. The lists live in the frame allocator; the caller restores
// its watermark after drawing.
#include "interior/interior.h"

#include "Lumenforge/lfInterior.h"
#include "console/console.h"
#include "console/simManager.h"
#include "constructor/constructorSimpleMesh.h"
#include "core/frameAllocator.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "dgl/materialPropertyMap.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "ts/tsMaterialList.h"

namespace
{
/// Materials that load no texture; the names are compared with case.
bool isSpecialMaterial(const char* name)
{
   for (const char* special : {"NULL", "ORIGIN", "TRIGGER", "FORCEFIELD"})
      if (!Platform::strcmp(name, special))
         return true;
   return false;
}

const char* const LightingTextureNames[Interior::NumLightingTextures] = {
   "QMV/data/lighting/whiteAlpha255",
   "QMV/data/lighting/whiteNoAlpha",
   "QMV/data/lighting/black",
   "QMV/data/lighting/lightFalloffMono",
};

/// Smallest fog amount that shows in 8-bit colour.
const F32 VisibleFog = 1.0f / 255.0f;

/// Merges two sorted runs into out without repeats; the merged count.
U32 mergeRuns(const U16* a, U32 na, const U16* b, U32 nb, U16* out)
{
   U32 i = 0, j = 0, n = 0;
   while (i < na || j < nb)
   {
      U16 next;
      if (j == nb || (i < na && a[i] < b[j]))
         next = a[i++];
      else if (i == na || b[j] < a[i])
         next = b[j++];
      else
      {
         next = a[i++];
         j++;
      }
      out[n++] = next;
   }
   return n;
}
} // namespace

// ---- Preparation ------------------------------------------------------------------------------------

bool Interior::prepForRender(const char* path)
{
   if (mRenderPrepared)
      return true;
   bool loaded = true;
   if (mMaterialList)
   {
      mMaterialList->setTextureType(TexInterior);
      mMaterialList->setClampToEdge(false);
      for (U32 i = 0; i < mMaterialList->size(); i++)
      {
         const char* name = mMaterialList->getMaterialName(i);
         if (name && *name && !isSpecialMaterial(name) && !mMaterialList->loadMaterial(i, path))
            loaded = false;
      }
   }
   // A static mesh's missing texture leaves that mesh untextured; it does not refuse the interior.
   for (ConstructorSimpleMesh* mesh : mStaticMeshes)
      if (mesh->mMaterialList)
      {
         mesh->mMaterialList->setTextureType(TexMesh);
         mesh->mMaterialList->setClampToEdge(false);
         mesh->mMaterialList->load(path);
      }
   if (!loaded)
      return false;

   if (mLightMapHandle == -1)
      gInteriorLMManager.registerInterior(&mLightMapHandle, mLightMaps.size(), this);

   const U32 materials = mMaterialList ? mMaterialList->size() : 0;
   mEnvironmentMaps.setSize(materials);
   mEnvironmentMapFactors.setSize(materials);
   mEnvironmentMapCount = 0;
   mShaderData->loadMaterials(mMaterialList, path);
   mDetailMapping.init(this, mMaterialList);
   MaterialPropertyMap* properties = dynamic_cast<MaterialPropertyMap*>(Sim::findObject("MaterialPropertyMap"));
   for (U32 i = 0; i < materials; i++)
   {
      mEnvironmentMapFactors[i] = 1.0f;
      mEnvironmentMaps[i] = TextureHandle();
      const char* name = mMaterialList->getMaterialName(i);
      const MaterialPropertyMap::MapEntry* entry = properties && name ? properties->getMapEntry(name) : nullptr;
      if (!entry || !entry->environMapName)
         continue;
      mEnvironmentMaps[i] = TextureHandle(entry->environMapName, TexMesh, false);
      mEnvironmentMapFactors[i] = entry->environMapFactor;
      mEnvironmentMapCount++;
   }

   for (U32 i = 0; i < NumLightingTextures; i++)
      mLightingTextures[i] = i == LightFalloffMono ? TextureHandle(LightingTextureNames[i], TexBitmap, true)
                                                   : TextureHandle(LightingTextureNames[i], TexMesh, false);
   mRenderPrepared = true;
   computeAverageTexelSize();
   return true;
}

void Interior::computeAverageTexelSize()
{
   if (mSurfaces.empty())
   {
      mAverageTexelSize = 0;
      return;
   }
   F32 sum = 0;
   for (const Surface& surface : mSurfaces)
   {
      const PlaneF& planeX = mTexGens[surface.texGenIndex].planeX;
      const U32 width = mMaterialList && surface.textureIndex < mMaterialList->size()
                           ? mMaterialList->getMaterial(surface.textureIndex).getWidth()
                           : 0;
      sum += Point3F(planeX.x, planeX.y, planeX.z).len() * F32(width);
   }
   mAverageTexelSize = sum / F32(mSurfaces.size());
}

// ---- The frame's render list ------------------------------------------------------------------------

void Interior::setupRenderLists(const RenderInfo& info, SceneState* state, const Point3F& camera,
                                const Point3F& viewDir, const Point3F& up, F32 worldHeightOffset,
                                const Point3F& scale)
{
   RenderState& rs = smRenderState;
   rs.surfaces = rs.envMapSurfaces = nullptr;
   rs.surfaceCount = rs.envMapSurfaceCount = 0;
   rs.fogActive = false;
   rs.fogCoords = nullptr;
   if (mZones.empty())
      return;

   // Each rendered zone's sorted run of surfaces, and the camera's side of each of its planes.
   const U32 zones = mZones.size();
   U16** runs = static_cast<U16**>(FrameAllocator::alloc(U32(sizeof(U16*)) * zones));
   U32* runCounts = static_cast<U32*>(FrameAllocator::alloc(U32(sizeof(U32)) * zones));
   U16* sides = static_cast<U16*>(FrameAllocator::alloc(U32(sizeof(U16)) * getMax(mPlanes.size(), 1u)));
   if (!runs || !runCounts || !sides)
      return;
   U32 runTotal = 0, surfaceTotal = 0;
   for (U32 z = 0; z < zones; z++)
   {
      const Zone& zone = mZones[z];
      if (!zone.surfaceCount || !isZoneRendered(info, z))
         continue;
      for (U32 p = 0; p < zone.planeCount; p++)
      {
         const U16 plane = mZonePlanes[zone.planeStart + p];
         sides[plane] = mPlanes[plane].distToPlane(camera) >= 0.0f ? U16(PlaneFlip) : 0;
      }
      runs[runTotal] = mZoneSurfaces.address() + zone.surfaceStart;
      runCounts[runTotal++] = zone.surfaceCount;
      surfaceTotal += zone.surfaceCount;
   }
   if (!runTotal)
      return;

   // Pairwise merges of the sorted runs until one is left.
   while (runTotal > 1)
   {
      U32 merged = 0;
      for (U32 r = 0; r < runTotal; r += 2)
      {
         if (r + 1 == runTotal)
         {
            runs[merged] = runs[r];
            runCounts[merged++] = runCounts[r];
            continue;
         }
         U16* out = static_cast<U16*>(FrameAllocator::alloc(U32(sizeof(U16)) * (runCounts[r] + runCounts[r + 1])));
         if (!out)
            return;
         runCounts[merged] = mergeRuns(runs[r], runCounts[r], runs[r + 1], runCounts[r + 1], out);
         runs[merged++] = out;
      }
      runTotal = merged;
   }

   U16* surfaces = static_cast<U16*>(FrameAllocator::alloc(U32(sizeof(U16)) * surfaceTotal));
   const bool envMaps = gGLCaps.multitexture && !gGLCaps.disableARBMultitexture &&
                        InteriorInstance::smShowEnvironmentMaps && mEnvironmentMapCount > 0;
   U16* envSurfaces = envMaps ? static_cast<U16*>(FrameAllocator::alloc(U32(sizeof(U16)) * surfaceTotal)) : nullptr;
   if (!surfaces || (envMaps && !envSurfaces))
      return;
   U32 kept = 0, envKept = 0;
   for (U32 i = 0; i < runCounts[0]; i++)
   {
      const U16 index = runs[0][i];
      const Surface& surface = mSurfaces[index];
      // Drawn when the camera is in front of the surface's oriented plane.
      if ((surface.planeIndex & PlaneFlip) == sides[surface.planeIndex & PlaneIndexMask])
         continue;
      surfaces[kept++] = index;
      if (envMaps && surface.textureIndex < mEnvironmentMaps.size() && mEnvironmentMaps[surface.textureIndex])
         envSurfaces[envKept++] = index;
   }
   rs.surfaces = surfaces;
   rs.surfaceCount = kept;
   rs.envMapSurfaces = envSurfaces;
   rs.envMapSurfaceCount = envKept;

   // Fog: the nearest point of the box to the camera, and the fog plane through it facing away.
   Point3F nearest = camera;
   nearest.setMax(mBoundingBox.min);
   nearest.setMin(mBoundingBox.max);
   Point3F offset = nearest - camera;
   offset.convolve(scale);
   const F32 g = offset.len();
   Point3F direction = g > 0.0f ? offset : viewDir;
   direction.normalize();
   const Point3F normal(direction.x / scale.x, direction.y / scale.y, direction.z / scale.z);
   const PlaneF fogPlane(normal.x, normal.y, normal.z, -mDot(normal, nearest));
   const F32 cameraHeight = state->getCameraPosition().z;
   F32 most = 0.0f;
   for (U32 c = 0; c < 8; c++)
   {
      const Point3F corner((c & 1) ? mBoundingBox.max.x : mBoundingBox.min.x,
                           (c & 2) ? mBoundingBox.max.y : mBoundingBox.min.y,
                           (c & 4) ? mBoundingBox.max.z : mBoundingBox.min.z);
      const F32 amount = state->getHazeAndFog(g + mFabs(fogPlane.distToPlane(corner)),
                                              mDot(up, corner) + worldHeightOffset - cameraHeight);
      most = getMax(most, amount);
   }
   rs.fogActive = most >= VisibleFog;
   if (!rs.fogActive || !gClientSceneGraph)
      return;

   // Each point's fog coordinates, once, for the points of the listed surfaces.
   Point2F* coords = static_cast<Point2F*>(FrameAllocator::alloc(U32(sizeof(Point2F)) * getMax(mPoints.size(), 1u)));
   U32* done = static_cast<U32*>(FrameAllocator::alloc(U32(sizeof(U32)) * ((mPoints.size() + 31) / 32 + 1)));
   if (!coords || !done)
   {
      rs.fogActive = false;
      return;
   }
   for (U32 i = 0; i < (mPoints.size() + 31) / 32 + 1; i++)
      done[i] = 0;
   const F32 visible = gClientSceneGraph->getVisibleDistance() * gVisibleDistanceMod;
   const F32 invVisible = gClientSceneGraph->getFogInvVisibleDistance();
   const F32 heightBase = gClientSceneGraph->getFogBaseHeight();
   const F32 heightScale = gClientSceneGraph->getFogInvHeightRange();
   for (U32 i = 0; i < kept; i++)
   {
      const Surface& surface = mSurfaces[surfaces[i]];
      for (U32 w = 0; w < surface.windingCount; w++)
      {
         const U32 point = mWindings[surface.windingStart + w];
         if (done[point >> 5] & (1u << (point & 31)))
            continue;
         done[point >> 5] |= 1u << (point & 31);
         const Point3F& p = mPoints[point].point;
         coords[point].x = (visible - g - fogPlane.distToPlane(p)) * invVisible;
         coords[point].y = (mDot(up, p) + worldHeightOffset - heightBase) * heightScale;
      }
   }
   rs.fogCoords = coords;
}

// ---- Vertex colours ---------------------------------------------------------------------------------

void Interior::buildVertexColors(S32 instanceHandle, Vector<ColorI>& colors, Vector<ColorI>& alarmColors) const
{
   colors.setSize(mWindings.size());
   if (mHasAlarmState)
      alarmColors.setSize(mWindings.size());
   else
      alarmColors.clear();

   // The texel under a point, held inside the map; white without a map.
   auto sample = [](const GBitmap* bitmap, const TexGenPlanes& planes, const Point3F& p) {
      ColorI color(255, 255, 255, 255);
      if (!bitmap || bitmap->isEmpty())
         return color;
      const S32 w = S32(bitmap->getWidth()), h = S32(bitmap->getHeight());
      const F32 s = mFloor(planes.planeX.distToPlane(p) * F32(w));
      const F32 t = mFloor(planes.planeY.distToPlane(p) * F32(h));
      const S32 x = mClamp(s >= F32(w) ? w - 1 : (s > 0.0f ? S32(s) : 0), 0, w - 1);
      const S32 y = mClamp(t >= F32(h) ? h - 1 : (t > 0.0f ? S32(t) : 0), 0, h - 1);
      bitmap->getColor(U32(x), U32(y), color);
      color.alpha = 255;
      return color;
   };
   for (U32 s = 0; s < mSurfaces.size(); s++)
   {
      const Surface& surface = mSurfaces[s];
      const GBitmap* normal = gInteriorLMManager.lightMapBitmap(mLightMapHandle, instanceHandle, mNormalLMapIndices[s]);
      const GBitmap* alarm =
         mHasAlarmState ? gInteriorLMManager.lightMapBitmap(mLightMapHandle, instanceHandle, mAlarmLMapIndices[s])
                        : nullptr;
      for (U32 w = 0; w < surface.windingCount; w++)
      {
         const U32 entry = surface.windingStart + w;
         const Point3F& p = mPoints[mWindings[entry]].point;
         colors[entry] = sample(normal, mLightMapTexGens[s], p);
         if (mHasAlarmState)
            alarmColors[entry] = sample(alarm, mLightMapTexGens[s], p);
      }
   }
}
