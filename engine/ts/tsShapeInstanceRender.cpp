// Drawing an instance: cross-fading between details, one detail's base pass, separate passes,
// decals and fog, the choice of texturing methods, the fog texture, and shadow rasterising.
#include "ts/tsShapeInstance.h"

#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "ts/tsDecalMesh.h"
#include "ts/tsLastDetail.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsMeshRender.h"
#include "ts/tsShapeRenderScope.h"

#include <cmath>

namespace
{
/// The fog values from one setupFog to the next.
struct FogValues
{
   bool on = false;
   ColorF color = ColorF(0.0f, 0.0f, 0.0f, 0.0f); ///< with the amount as alpha
   // No colour in the 0 to 1 range equals these negative components, so the first setupFog with an
   // ordinary colour writes the bitmap's colour bytes.
   ColorF rememberedColor = ColorF(-1.0f, -1.0f, -1.0f, 1.0f);
   F32 rememberedAmount = -1.0f;
   GBitmap* bitmap = nullptr; ///< owned until the texture takes it
   TextureHandle texture;
};
// One set of fog values shared by every instance: setupFog fills it, setupTexturing copies it into
// the draw state, and destroy puts it back to its starting values.
FogValues sFog;

/// Fog below this amount is no fog.
const F32 MinFogAmount = 1.0f / 64.0f;
const U32 FogBitmapSize = 8;
} // namespace

// The transform now pushed on the GL matrix stack, or null when none is. It is compared by
// address, so it has to be cleared before the pose it points into changes.
const MatrixF* TSShapeRenderScope::smOnStack = nullptr;
const Point3F* TSShapeRenderScope::smObjectScale = nullptr;
const MatrixF* TSShapeRenderScope::smNodeTransforms = nullptr;
U32 TSShapeRenderScope::smNodeCount = 0;

// ---- the per-draw scope ----

TSShapeRenderScope::TSShapeRenderScope(TSShapeInstance& instance, S32 detail, F32 intraDetail,
                                       const Point3F* objectScale)
   : mInstance(instance), mPose(instance.mNodeTransforms.address(), instance.mNodeTransforms.size()),
     mSavedNodeTransforms(smNodeTransforms), mSavedNodeCount(smNodeCount)
{
   // From here to the destructor, nodeTransform lookups go to this instance's pose. The previous
   // pointer and count were saved in the initialiser list, so a draw started inside another one
   // hands the outer pose back.
   smNodeTransforms = instance.mNodeTransforms.address();
   smNodeCount = instance.mNodeTransforms.size();
   smObjectScale = objectScale;
   TSMeshRender::State& s = TSMeshRender::state();
   s.alwaysAlpha = instance.mAlphaAlways;
   s.alwaysAlphaValue = instance.mAlphaAlways ? instance.mAlphaAlwaysValue : 1.0f;
   s.renderScaleOn = instance.mRenderScaleOn;
   s.renderScale = instance.mRenderScaleOn ? instance.mRenderScale : 1.0f;
   s.useOverrideTexture = instance.mUseOverrideTexture;
   s.overrideTexture = instance.mUseOverrideTexture ? instance.mOverrideTexture.getObject() : nullptr;
   s.objectScale = objectScale;
   s.visibility = 1.0f;
   const TSShape* shape = instance.mShape;
   // Out-of-range details and billboard details (negative sub-shape) have no mesh objects, so they
   // leave before a range is computed and no mesh gets a merge blend.
   if (!shape || detail < 0 || U32(detail) >= shape->details.size() || shape->details[U32(detail)].subShapeNum < 0)
      return;
   const TSShape::Detail& d = shape->details[U32(detail)];
   mObjectDetail = d.objectDetailNum;
   // The range is stored, not worked out again in the destructor, so the meshes restored are the
   // ones blended here even if the solid-only or translucent-only switch changes meanwhile.
   drawnRange(instance, d.subShapeNum, &mStart, &mEnd);
   for (S32 o = mStart; o < mEnd; o++)
   {
      const TSShapeInstance::MeshObjectInstance& object = instance.mMeshObjects[U32(o)];
      // An object may have no mesh at this detail; the null test skips it here and in the
      // destructor alike.
      if (TSMesh* mesh = object.getMesh(mObjectDetail))
         mesh->setMergeBlend(object.frame, object.matFrame, intraDetail);
   }
}

TSShapeRenderScope::~TSShapeRenderScope()
{
   // Undoes setMergeBlend over the same objects and detail as the constructor. Meshes belong to
   // the shape, so a blend left in place would show up in other instances' draws.
   for (S32 o = mStart; o < mEnd; o++)
   {
      const TSShapeInstance::MeshObjectInstance& object = mInstance.mMeshObjects[U32(o)];
      if (TSMesh* mesh = object.getMesh(mObjectDetail))
         mesh->restoreMerge(object.frame, object.matFrame);
   }
   // The state is shared between draws and holds borrowed pointers to the override texture and the
   // caller's scale, so both are dropped before their owners can go away.
   TSMeshRender::State& s = TSMeshRender::state();
   s.overrideTexture = nullptr;
   s.useOverrideTexture = false;
   s.objectScale = nullptr;
   smObjectScale = nullptr;
   smNodeTransforms = mSavedNodeTransforms;
   smNodeCount = mSavedNodeCount;
}

void TSShapeRenderScope::drawnRange(const TSShapeInstance& instance, S32 subShape, S32* start, S32* end)
{
   // A sub-shape keeps its solid objects first and its translucent ones after. With first 10, 6
   // objects and translucent start 13, a plain draw covers 10 to 15, solid only 10 to 12,
   // translucent only 13 to 15. Both switches together give 13 to 13, an empty range.
   const TSShape& shape = *instance.mShape;
   const S32 first = shape.subShapeFirstObject[U32(subShape)];
   const S32 translucent = shape.subShapeFirstTranslucentObject[U32(subShape)];
   *start = TSShapeInstance::smDrawTranslucentOnly ? translucent : first;
   *end = TSShapeInstance::smDrawSolidOnly ? translucent : first + shape.subShapeNumObjects[U32(subShape)];
}

void TSShapeRenderScope::pushNodeTransform(const MatrixF* transform)
{
   // Consecutive objects on the same node share one push, and a second null call does nothing.
   // Because only the address is tested, new contents at the same address would not be loaded.
   if (transform == smOnStack)
      return;
   if (smOnStack)
      glPopMatrix();
   // Recorded for null too, so that the next call does not pop a matrix that is already gone. The
   // stack holds at most one node transform at a time.
   smOnStack = transform;
   if (transform)
   {
      glPushMatrix();
      dglMultMatrix(*transform);
   }
}

// Has to follow each run of object draws. Otherwise the node matrix stays on the GL stack and
// applies to whatever is drawn next.
void TSShapeRenderScope::popNodeTransform() { pushNodeTransform(nullptr); }

// ---- object records ----

void TSShapeInstance::ObjectInstance::setupNodeTransform() const
{
   // The node transforms of the draw in progress are the pose the scope made current.
   TSShapeRenderScope::pushNodeTransform(TSShapeRenderScope::nodeTransform(nodeIndex));
}

TSMesh* TSShapeInstance::MeshObjectInstance::getShownMesh(S32 objectDetail) const
{
   // The base pass, the separate passes and the shadow all ask here, so an object at 0.01
   // visibility or less disappears from all of them together. Null also means the object has no
   // mesh at this detail.
   return visible > 0.01f ? getMesh(objectDetail) : nullptr;
}

template <class F> void TSShapeInstance::MeshObjectInstance::withRenderScale(F draw) const
{
   const TSMeshRender::State& s = TSMeshRender::state();
   if (!s.renderScaleOn)
   {
      draw();
      return;
   }
   // A push of its own on top of the node transform keeps smOnStack true to the stack: after the
   // pop the node matrix is on top again for the next object. The scale acts in node space, about
   // the node's origin.
   glPushMatrix();
   glScalef(s.renderScale, s.renderScale, s.renderScale);
   draw();
   glPopMatrix();
}

void TSShapeInstance::MeshObjectInstance::render(S32 objectDetail, TSMaterialList* materials)
{
   TSMesh* mesh = getShownMesh(objectDetail);
   if (!mesh)
      return;
   setupNodeTransform();
   // Nearly full visibility counts as full and relies on the state's visibility already being 1,
   // as the scope sets it.
   if (visible > 0.99f)
   {
      withRenderScale([&] { mesh->render(frame, matFrame, materials); });
      return;
   }
   TSMeshRender::setVisibility(visible);
   withRenderScale([&] { mesh->render(frame, matFrame, materials); });
   // Back to 1 for the next object, because the branch for full visibility does not set it.
   TSMeshRender::setVisibility(1.0f);
}

void TSShapeInstance::MeshObjectInstance::renderEnvironmentMap(S32 objectDetail, TSMaterialList* materials)
{
   if (TSMesh* mesh = getShownMesh(objectDetail))
   {
      setupNodeTransform();
      withRenderScale([&] { mesh->renderEnvironmentMap(frame, matFrame, materials); });
   }
}

void TSShapeInstance::MeshObjectInstance::renderDetailMap(S32 objectDetail, TSMaterialList* materials)
{
   TSMesh* mesh = getShownMesh(objectDetail);
   // Meshes without the flag are left out before the node transform is pushed, so they cost no
   // matrix work. The light map pass does the same with its own flag.
   if (mesh && mesh->getFlag(TSMesh::HasDetailTexture))
   {
      setupNodeTransform();
      withRenderScale([&] { mesh->renderDetailMap(frame, matFrame, materials); });
   }
}

void TSShapeInstance::MeshObjectInstance::renderLightMap(S32 objectDetail, TSMaterialList* materials)
{
   TSMesh* mesh = getShownMesh(objectDetail);
   if (mesh && mesh->getFlag(TSMesh::HasLightTexture))
   {
      setupNodeTransform();
      withRenderScale([&] { mesh->renderLightMap(frame, matFrame, materials); });
   }
}

void TSShapeInstance::MeshObjectInstance::renderFog(S32 objectDetail, TSMaterialList* materials)
{
   if (TSMesh* mesh = getShownMesh(objectDetail))
   {
      setupNodeTransform();
      withRenderScale([&] { mesh->renderFog(frame, materials); });
   }
}

void TSShapeInstance::DecalObjectInstance::render(S32 objectDetail, TSMaterialList* materials)
{
   // A decal is hidden with the object it lies on, by the same 0.01 limit as getShownMesh. A
   // negative frame means that no decal is showing.
   if (!targetObject || targetObject->visible <= 0.01f || frame < 0)
      return;
   TSMesh* mesh = getMesh(objectDetail);
   if (!mesh)
      return;
   setupNodeTransform();
   const TSMeshRender::State& s = TSMeshRender::state();
   // The same scale as withRenderScale gives the target object; without it the decal would leave
   // the scaled surface.
   if (s.renderScaleOn)
   {
      glPushMatrix();
      glScalef(s.renderScale, s.renderScale, s.renderScale);
   }
   // The geometry frame comes from the target, so the decal follows its animated vertices, while
   // the decal's own frame goes in the material frame's place.
   mesh->render(targetObject->frame, frame, materials);
   if (s.renderScaleOn)
      glPopMatrix();
}

// ---- fog ----

void TSShapeInstance::setupFog(F32 fogAmount, const ColorF& fogColor)
{
   // The limit is strict: an amount of exactly 0.015625 is still no fog. The colour and amount are
   // stored below either way.
   sFog.on = fogAmount > MinFogAmount;
   bool changed = false;
   // True on the first call and again after destroy. The bitmap can be filled before the texture
   // manager exists; it then waits in sFog for a later call.
   if (!sFog.bitmap && sFog.texture.isNull())
   {
      sFog.bitmap = new GBitmap(FogBitmapSize, FogBitmapSize, false, GBitmap::RGBA);
      std::memset(sFog.bitmap->getWritableBits(), 0, FogBitmapSize * FogBitmapSize * 4);
   }
   GBitmap* bitmap = sFog.bitmap ? sFog.bitmap : sFog.texture.getBitmap();
   // The colour is compared exactly and the pixels are rewritten only on a change, so calling this
   // every frame with the same colour costs no upload.
   if (bitmap && (fogColor.red != sFog.rememberedColor.red || fogColor.green != sFog.rememberedColor.green ||
                  fogColor.blue != sFog.rememberedColor.blue))
   {
      // Clamped before the conversion, since a float outside the U8 range has no defined result.
      // The fraction is cut off: 0.5 gives 127.5 and so 127.
      const U8 r = U8(mClampF(fogColor.red, 0.0f, 1.0f) * 255.0f);
      const U8 g = U8(mClampF(fogColor.green, 0.0f, 1.0f) * 255.0f);
      const U8 b = U8(mClampF(fogColor.blue, 0.0f, 1.0f) * 255.0f);
      U8* bits = bitmap->getWritableBits();
      for (U32 i = 0; i < FogBitmapSize * FogBitmapSize; i++)
      {
         // The fourth byte is left alone here; it holds the fog amount and is written in the block
         // below.
         bits[i * 4 + 0] = r;
         bits[i * 4 + 1] = g;
         bits[i * 4 + 2] = b;
      }
      changed = true;
   }
   if (bitmap && smFogTexture && fogAmount != sFog.rememberedAmount)
   {
      const U8 a = U8(mClampF(fogAmount, 0.0f, 1.0f) * 255.0f);
      U8* bits = bitmap->getWritableBits();
      for (U32 i = 0; i < FogBitmapSize * FogBitmapSize; i++)
         bits[i * 4 + 3] = a;
      changed = true;
   }
   // The first texture is made from the finished pixels and needs no refresh. Later calls take the
   // other branch and upload only when a byte block was rewritten.
   if (sFog.bitmap && TextureManager::isCreated())
   {
      sFog.texture = TextureHandle(TextureManager::registerTexture("fog_texture", sFog.bitmap, true));
      // Cleared because the texture now holds the bitmap; destroy would otherwise delete it as
      // well.
      sFog.bitmap = nullptr;
   }
   else if (changed && !sFog.texture.isNull())
      sFog.texture.refresh();
   sFog.rememberedColor = fogColor;
   sFog.rememberedAmount = fogAmount;
   // The alpha here is the amount as given, unclamped, unlike the byte in the bitmap.
   sFog.color.set(fogColor.red, fogColor.green, fogColor.blue, fogAmount);
}

// Before the hand-over the pixels are in sFog, afterwards they are reached through the texture.
const GBitmap* TSShapeInstance::getFogBitmap() { return sFog.bitmap ? sFog.bitmap : sFog.texture.getBitmap(); }

bool TSShapeInstance::isFogOn() { return sFog.on; }

const ColorF& TSShapeInstance::getFogColor() { return sFog.color; }

void TSShapeInstance::destroy()
{
   sFog.texture = TextureHandle();
   // Only a bitmap that no texture took is still set here; deleting null does nothing. The
   // assignment after it also resets the remembered values, so the next setupFog builds everything
   // anew.
   delete sFog.bitmap;
   sFog = FogValues();
}

// ---- texturing methods ----

void TSShapeInstance::setupTexturing(S32 detail, F32 intraDetail)
{
   TSMeshRender::State& s = TSMeshRender::state();
   const TSShape& shape = *mShape;
   // A higher detail number is a coarser detail. For merged shapes the limit is half the smallest
   // visible one, rounded down: 5 gives 2, so details 0 to 2 may have the environment map.
   const S32 lastEnvironmentDetail = shape.meshesMergedOnExport ? shape.smallestVisibleDL / 2 : mMaxEnvironmentMapDL;
   const bool environmentWanted = mEnvironmentMapOn && !mEnvironmentMap.isNull() && mEnvironmentMapAlpha > 0.01f &&
                                  detail <= lastEnvironmentDetail;
   const bool detailWanted = detail <= mMaxDetailMapDL;
   const bool lightWanted = detail <= mMaxLightMapDL;
   const bool fogWanted = sFog.on && !smSkipFog;

   // Full strength before the last detail that has the map; on that last one it fades over the
   // lower half of intraDetail. At 0.3 the amount is 0.6, at 0.5 it reaches 1. The environment
   // alpha below fades the same way.
   s.detailAmount = detail < mMaxDetailMapDL || intraDetail > 0.5f ? 1.0f : 2.0f * intraDetail;
   s.environmentAlpha = detail < lastEnvironmentDetail || intraDetail > 0.5f ? mEnvironmentMapAlpha
                                                                             : 2.0f * intraDetail * mEnvironmentMapAlpha;
   s.environmentTexture = environmentWanted ? mEnvironmentMap.getGLName() : 0;
   s.fogAmount = sFog.color.alpha;
   s.fogColor = sFog.color;
   s.fogTexture = sFog.texture.getGLName();
   s.fogFactor = 1.0f;
   s.environmentAmount = 1.0f;
   // A picture keeps the materials' own colours (lit when the billboard draws), so a snapshot
   // counts as lit though GL lighting is off while it is taken.
   s.lightingOn = smTakingSnapshot || glIsEnabled(GL_LIGHTING) != 0;
   s.baseUnit = 0;
   s.environmentUnit = s.detailUnit = s.fogUnit = s.lightMapUnit = 0;

   const bool multitexture = TSMeshRender::multitextureUsable();
   // Starting choices, which need no extra texture unit: a separate pass where the effect is
   // wanted, or none. The code below moves effects into the base pass while units last.
   s.environmentMethod = TSMeshRender::NoEnvironmentMap;
   s.detailMethod = detailWanted && mAllowTwoPassDetailMap ? TSMeshRender::DetailMapTwoPass : TSMeshRender::NoDetailMap;
   s.fogMethod = fogWanted ? TSMeshRender::FogTwoPass : TSMeshRender::NoFog;
   s.lightMapMethod = lightWanted ? TSMeshRender::LightMapTwoPass : TSMeshRender::NoLightMap;
   // Without combine support only the environment choice changes, and the other effects keep their
   // separate passes. Without multitexturing neither branch runs, so there is no environment map.
   if (multitexture && !TSMeshRender::combineUsable())
      s.environmentMethod = environmentWanted && mAllowTwoPassEnvironmentMap ? TSMeshRender::EnvironmentMapTwoPass
                                                                             : TSMeshRender::NoEnvironmentMap;
   else if (multitexture)
   {
      GLint units = 1;
      glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
      // Unit 0 belongs to the base texture, so this is the next free one. The order of the blocks
      // below is the order of priority: environment, detail, fog, light map.
      S32 next = 1;
      if (environmentWanted && mAlphaIsTranslucent && next < units)
      {
         s.environmentMethod = TSMeshRender::EnvironmentMapOneUnit;
         s.environmentUnit = next++;
      }
      else if (environmentWanted && units >= 4)
      {
         // Takes units 1 to 3 beside the base texture, hence the test for at least 4.
         s.environmentMethod = TSMeshRender::EnvironmentMapThreeUnits;
         s.environmentUnit = next;
         next += 3;
      }
      else if (environmentWanted && mAllowTwoPassEnvironmentMap)
         s.environmentMethod = TSMeshRender::EnvironmentMapTwoPass;

      // One unit serves only at full strength. Between 0.9 and 0.99 neither detail block applies
      // and the starting choice stands.
      if (detailWanted && s.detailAmount > 0.99f && next < units)
      {
         s.detailMethod = TSMeshRender::DetailMapOneUnit;
         s.detailUnit = next++;
      }
      else if (detailWanted && s.detailAmount <= 0.9f && next + 1 < units)
      {
         // The detail texture takes unit 0 and the base moves up, with the environment unit.
         s.detailMethod = TSMeshRender::DetailMapTwoUnits;
         // Example with 4 units, a one-unit environment map on unit 1 and a detail amount of 0.8:
         // next is 2, the detail goes to unit 0, the base to 1, the environment to 2, and next
         // becomes 4. Fog and light map then find no unit and keep their own passes.
         s.detailUnit = 0;
         s.baseUnit = 1;
         if (s.environmentMethod == TSMeshRender::EnvironmentMapOneUnit ||
             s.environmentMethod == TSMeshRender::EnvironmentMapThreeUnits)
            s.environmentUnit++;
         next += 2;
      }
      // A two-pass environment map is drawn after the base pass and would cover fog already mixed
      // in there, so fog then stays a pass of its own, which renderDetail runs later.
      if (fogWanted && next < units && s.environmentMethod != TSMeshRender::EnvironmentMapTwoPass)
      {
         s.fogMethod = TSMeshRender::FogOneUnit;
         s.fogUnit = next++;
      }
      if (lightWanted && next < units)
      {
         s.lightMapMethod = TSMeshRender::LightMapOneUnit;
         s.lightMapUnit = next++;
      }
   }
   if (s.environmentMethod == TSMeshRender::NoEnvironmentMap)
      s.environmentAlpha = 1.0f;
}

// ---- drawing ----

void TSShapeInstance::render(const Point3F* objectScale)
{
   if (!mShape || mCurrentDetail < 0 || mCurrentDetail >= getNumDetails())
      return;
   gGLCaps.countCategory = 3;
   const S32 d = mCurrentDetail;
   const F32 x = mCurrentIntraDetail;
   const F32 a = mAlphaAlways ? mAlphaAlwaysValue : 1.0f;
   // With in 0.2 and out 0.3, x above 0.5 draws this detail alone. From 0.5 down to 0.3 the next
   // detail fades in beneath it, and from 0.3 to 0 this detail fades out over the next one.
   const F32 in = mShape->alphaIn[U32(d)];
   const F32 out = mShape->alphaOut[U32(d)];
   const bool nextExists = d + 1 < getNumDetails() && mShape->details[U32(d + 1)].size > 0.0f;
   // A band without width (out at or below 0) draws the detail alone.
   if (out <= 0.0f || x > in + out)
      renderDetail(d, x, objectScale);
   else if (out < x)
   {
      if (nextExists)
      {
         // At x 0.4 this is (0.5 - 0.4) / 0.2, half of a. The division is sound because x lies
         // above out and not above in + out, so in is positive. renderDetail copies the alpha when
         // its scope is built, so it is set before the call.
         setAlpha((out + in - x) * a / in);
         renderDetail(d + 1, 0.0f, objectScale);
      }
      setAlpha(a);
      renderDetail(d, x, objectScale);
   }
   else
   {
      if (nextExists)
         renderDetail(d + 1, 0.0f, objectScale);
      // out is above 0 here, as the first branch took the rest. At x 0.15 with out 0.3 this detail
      // is drawn at half of a, over the next one at full a.
      setAlpha(x * a / out);
      renderDetail(d, x, objectScale);
      setAlpha(a);
   }
   gGLCaps.countCategory = 0;
}

void TSShapeInstance::renderDetail(S32 detail, F32 intraDetail, const Point3F* objectScale)
{
   if (!mShape || detail < 0 || detail >= getNumDetails())
      return;
   // Has to outlive every pass below: its destructor takes back the merge blends and the pose, on
   // the early return for billboards too.
   TSShapeRenderScope scope(*this, detail, intraDetail, objectScale);
   const TSShape::Detail& d = mShape->details[U32(detail)];
   if (d.subShapeNum < 0)
   {
      TSLastDetail* billboard =
         U32(detail) < mShape->billboardDetails.size() ? mShape->billboardDetails[U32(detail)] : nullptr;
      if (billboard && !smDrawSolidOnly)
         billboard->render(mAlphaAlways ? mAlphaAlwaysValue : 1.0f, sFog.on);
      return;
   }
   if (mMaterialList)
      for (const IflMaterialInstance& ifl : mIflMaterialInstances)
      {
         // Animated materials copy the current frame's material into their slot before anything is
         // drawn. With firstFrame 12 and frame 3 the source is 15; a negative frame counts as 0.
         // The sum is 64-bit so that it cannot overflow before the range check.
         const S64 source = S64(ifl.iflMaterial->firstFrame) + getMax(ifl.frame, 0);
         if (ifl.iflMaterial->materialSlot >= 0 && U32(ifl.iflMaterial->materialSlot) < mMaterialList->size() &&
             source >= 0 && U64(source) < mMaterialList->size())
            mMaterialList->setMaterial(U32(ifl.iflMaterial->materialSlot), U32(source));
      }
   // Fills the state that setup and the passes below go by, so it comes first.
   setupTexturing(detail, intraDetail);
   TSMeshRender::setup();

   S32 start, end;
   TSShapeRenderScope::drawnRange(*this, d.subShapeNum, &start, &end);
   for (S32 o = start; o < end; o++)
      mMeshObjects[U32(o)].render(d.objectDetailNum, mMaterialList);
   // The passes that follow start without a node transform on the stack and push their own.
   TSShapeRenderScope::popNodeTransform();
   TSMeshRender::reset();

   // The separate passes take every object of the sub-shape; fog only the drawn range.
   const S32 first = mShape->subShapeFirstObject[U32(d.subShapeNum)];
   const S32 last = first + mShape->subShapeNumObjects[U32(d.subShapeNum)];
   TSShapeRenderScope::separatePasses([&](void (MeshObjectInstance::*slot)(S32, TSMaterialList*)) {
      for (S32 o = first; o < last; o++)
         (mMeshObjects[U32(o)].*slot)(d.objectDetailNum, mMaterialList);
   });
   if (smDrawDecals && !smDrawSolidOnly && mShape->subShapeNumDecals[U32(d.subShapeNum)] > 0)
      renderDecals(d.subShapeNum, d.objectDetailNum);
   // Last, so that it fogs what the separate passes added. With FogOneUnit the base pass already
   // carries the fog and this is skipped.
   if (TSMeshRender::state().fogMethod == TSMeshRender::FogTwoPass)
      TSShapeRenderScope::fogPass([&](void (MeshObjectInstance::*slot)(S32, TSMaterialList*)) {
         for (S32 o = start; o < end; o++)
            (mMeshObjects[U32(o)].*slot)(d.objectDetailNum, mMaterialList);
      });
   TSMeshRender::reset();
}

void TSShapeInstance::renderDecals(S32 subShape, S32 objectDetail)
{
   TSDecalMesh::setupDecals();
   const S32 first = mShape->subShapeFirstDecal[U32(subShape)];
   const S32 end = first + mShape->subShapeNumDecals[U32(subShape)];
   for (S32 i = first; i < end; i++)
      mDecalObjects[U32(i)].render(objectDetail, mMaterialList);
   TSShapeRenderScope::popNodeTransform();
   TSDecalMesh::resetDecals();
}

void TSShapeInstance::renderShadow(S32 detail, const MatrixF& projection, S32 dim, U32* bits)
{
   if (!mShape || detail < 0 || detail >= getNumDetails() || mShape->details[U32(detail)].subShapeNum < 0)
      return;
   TSShapeRenderScope scope(*this, detail, 0.0f, nullptr);
   const TSShape::Detail& d = mShape->details[U32(detail)];
   // The solid-only and translucent-only switches do not limit the shadow: it takes the whole
   // sub-shape.
   const S32 first = mShape->subShapeFirstObject[U32(d.subShapeNum)];
   const S32 end = first + mShape->subShapeNumObjects[U32(d.subShapeNum)];
   for (S32 o = first; o < end; o++)
   {
      MeshObjectInstance& object = mMeshObjects[U32(o)];
      TSMesh* mesh = object.getShownMesh(d.objectDetailNum);
      if (!mesh)
         continue;
      // The shadow is drawn by the CPU into bits, so the node transform is multiplied in here and
      // not pushed on the GL stack. An object without a node uses the projection alone.
      const MatrixF m = object.nodeIndex >= 0 ? projection * mNodeTransforms[U32(object.nodeIndex)] : projection;
      mesh->renderShadow(object.frame, m, dim, bits, mMaterialList);
   }
}
