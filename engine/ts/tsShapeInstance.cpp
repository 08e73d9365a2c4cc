// The instance's construction, its materials and skins, and detail selection.
#include "ts/tsShapeInstance.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "sceneGraph/detailManager.h"
#include "sim/netStringTable.h"
#include "ts/tsDecalMesh.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsThread.h"

#include <cmath>
#include <cstring>

// Builds the per-copy records of a shared TSShape, then serves two kinds of later request:
// swapping textures and choosing the detail to draw. Both constructors end in build(), whose steps
// feed one another: materials, object records, decal records that point at those, then a first
// pose. Re-skinning writes to a private material list, so the shape's own list keeps its textures.
// The detail selectors turn a distance, projected size or error tolerance into mCurrentDetail and
// mCurrentIntraDetail, and choosesByError() picks which measure applies. The statics are shared by
// all instances, and init() binds some of them to console preferences.
bool TSShapeInstance::smDrawSolidOnly = false;
bool TSShapeInstance::smDrawTranslucentOnly = false;
bool TSShapeInstance::smDrawDecals = true;
bool TSShapeInstance::smSkipFog = false;
bool TSShapeInstance::smTakingSnapshot = false;
bool TSShapeInstance::smFogTexture = false;
F32 TSShapeInstance::smDetailAdjust = 1.0f;
S32 TSShapeInstance::smNumSkipLoadDetails = 0;
S32 TSShapeInstance::smNumSkipRenderDetails = 0;
bool TSShapeInstance::smSkipFirstFog = false;
F32 TSShapeInstance::smScreenError = 5.0f;
bool TSShapeInstance::smUseTriangles = false;

namespace
{
/// The skin word that material names carry where a skin name goes.
const char DefaultSkinKey[] = "base.";
/// The longest texture path a skin or material makes ("directory/name").
const U32 MaxSkinPathLength = 255;

/// A skin name that can become part of a file name: no separators, no "..", no control bytes.
bool isSafeSkinName(const char* skin)
{
   if (std::strstr(skin, ".."))
      return false;
   // The U8 casts matter where char is signed: a byte such as 0xE9 would otherwise be negative,
   // fall below 0x20 and be refused. As 233 it passes.
   for (const char* c = skin; *c; c++)
      if (*c == '/' || *c == '\\' || U8(*c) < 0x20 || U8(*c) == 0x7f)
         return false;
   return true;
}
} // namespace

void TSShapeInstance::init()
{
   smFogTexture = false;
   smDrawDecals = true;
   Con::addVariable("$pref::TS::fogTexture", TypeBool, &smFogTexture);
   Con::addVariable("$pref::TS::detailAdjust", TypeF32, &smDetailAdjust);
   Con::addVariable("$pref::TS::skipLoadDLs", TypeS32, &smNumSkipLoadDetails);
   Con::addVariable("$pref::TS::skipRenderDLs", TypeS32, &smNumSkipRenderDetails);
   Con::addVariable("$pref::TS::skipFirstFog", TypeBool, &smSkipFirstFog);
   Con::addVariable("$pref::TS::screenError", TypeF32, &smScreenError);
   Con::addVariable("$pref::TS::UseTriangles", TypeBool, &smUseTriangles);
}

// ---- construction ----

TSShapeInstance::TSShapeInstance(const ResourceHandle<TSShape>& shape, bool loadMaterials)
   : mShapeResource(shape), mShape(shape.getObject())
{
   mPath = shape.getFilePath();
   mFileName = shape.getFileName();
   build(loadMaterials);
}

TSShapeInstance::TSShapeInstance(TSShape* shape, bool loadMaterials, const char* path) : mShape(shape)
{
   // Without a StringTable the path stays null, so code that uses mPath tests the pointer before
   // its first character.
   mPath = StringTable ? StringTable->insert(path ? path : "") : nullptr;
   build(loadMaterials);
}

// Members are destroyed after this body, so a shape held through mShapeResource is still there
// while the threads and materials are released. A shape passed as a raw pointer must be kept alive
// by the caller until then.
TSShapeInstance::~TSShapeInstance()
{
   if (mDetailRecord && gDetailManager)
      gDetailManager->forgetInstance(mDetailRecord, this, nullptr);
   // The loop ends only because destroyThread() takes the thread out of mThreadList.
   while (!mThreadList.empty())
      destroyThread(mThreadList.last());
   // A null list makes setMaterialList() delete a private copy, if there is one, and return before
   // any loading. The shape's own list is left alone.
   setMaterialList(nullptr);
   clearOverrideTexture();
}

// The order is binding. Decal records take addresses inside mMeshObjects, markDetailAndLightMaps()
// reads the material list and the object records, and animateEveryDetail() needs mDirtyFlags
// sized. With a null shape nothing is built, which is why the public selectors test mShape
// themselves.
void TSShapeInstance::build(bool loadMaterials)
{
   if (!mShape)
      return;
   if (loadMaterials)
      setMaterialList(mShape->materialList);
   mNodeTransforms.setSize(mShape->nodes.size());
   for (MatrixF& transform : mNodeTransforms)
      transform.identity();
   buildObjectRecords();
   buildDecalRecords();
   if (loadMaterials)
   {
      mIflMaterialInstances.setSize(mShape->iflMaterials.size());
      for (U32 i = 0; i < mShape->iflMaterials.size(); i++)
         mIflMaterialInstances[i] = {&mShape->iflMaterials[i], -1};
      markDetailAndLightMaps();
   }
   mDirtyFlags.setSize(mShape->subShapeFirstNode.size());
   mGroundThread = nullptr;
   mCurrentDetail = 0;
   animateEveryDetail();
   // Comes after the first pose because it is handed this instance, whose node transforms were
   // plain identities until animateEveryDetail() ran.
   if (loadMaterials)
      mShape->createBillboardDetails(this);
   checkCollisionNames();
}

void TSShapeInstance::buildObjectRecords()
{
   TSMesh* const* meshes = mShape->meshes.address();
   mMeshObjects.setSize(mShape->objects.size());
   for (U32 i = 0; i < mShape->objects.size(); i++)
   {
      const TSShape::Object& object = mShape->objects[i];
      MeshObjectInstance& record = mMeshObjects[i];
      record = MeshObjectInstance();
      record.object = &object;
      record.nodeIndex = object.nodeIndex;
      // A count of zero or less becomes 0 with a null meshList, so getMesh() answers null for
      // every detail number of such an object.
      record.numMeshes = object.numMeshes > 0 ? object.numMeshes : 0;
      record.meshList = record.numMeshes ? meshes + object.startMeshIndex : nullptr;
   }
}

void TSShapeInstance::buildDecalRecords()
{
   mDecalObjects.setSize(mShape->decals.size());
   for (U32 i = 0; i < mShape->decals.size(); i++)
   {
      const TSShape::Decal& decal = mShape->decals[i];
      DecalObjectInstance& record = mDecalObjects[i];
      record = DecalObjectInstance();
      // This keeps an address inside mMeshObjects. Resizing that vector later could move its
      // records and leave every decal pointing at freed memory.
      record.targetObject = &mMeshObjects[U32(decal.objectIndex)];
      record.nodeIndex = record.targetObject->nodeIndex;
      record.decalObject = &decal;
      record.frame = mShape->decalStates[i];
      record.numMeshes = decal.numMeshes > 0 ? decal.numMeshes : 0;
      record.meshList = record.numMeshes ? mShape->meshes.address() + decal.startMeshIndex : nullptr;
      // Tie each decal mesh to its target; one without a target mesh goes away (once per shape).
      for (S32 j = 0; j < record.numMeshes; j++)
      {
         // The slot is a reference into the shape's mesh array, not a copy, so the change below is
         // seen by every instance of the shape and by the record's own meshList.
         TSMesh*& slot = mShape->meshes[U32(decal.startMeshIndex + j)];
         if (!slot || slot->getMeshType() != TSMesh::DecalMeshType)
            continue;
         if (TSMesh* targetMesh = record.targetObject->getMesh(j))
            static_cast<TSDecalMesh*>(slot)->mTargetMesh = targetMesh;
         else
         {
            delete slot;
            // Nulling the slot lets the next instance of this shape skip it at the test above
            // instead of deleting the mesh twice.
            slot = nullptr;
         }
      }
   }
}

// Records the highest detail index whose meshes use a detail map or a light map, with -1 for none.
// If details 0 and 2 use detail maps, mMaxDetailMapDL ends as 2. The flags are set on the shared
// meshes, so they hold for other instances of the shape too.
void TSShapeInstance::markDetailAndLightMaps()
{
   mMaxDetailMapDL = -1;
   mMaxLightMapDL = -1;
   if (!mMaterialList)
      return;
   for (U32 g = 0; g < mShape->details.size(); g++)
   {
      const TSShape::Detail& detail = mShape->details[g];
      // A negative sub-shape number owns no objects and would be a bad index into
      // subShapeFirstObject.
      if (detail.subShapeNum < 0)
         continue;
      const S32 first = mShape->subShapeFirstObject[U32(detail.subShapeNum)];
      const S32 end = first + mShape->subShapeNumObjects[U32(detail.subShapeNum)];
      for (S32 o = first; o < end; o++)
      {
         TSMesh* mesh = mMeshObjects[U32(o)].getMesh(detail.objectDetailNum);
         if (!mesh)
            continue;
         for (const TSMesh::Primitive& p : mesh->mPrimitives)
         {
            // The flag has to be tested before masking, because the mask would turn a primitive
            // without material into an ordinary looking index.
            if (p.matIndex & TSMesh::Primitive::NoMaterial)
               continue;
            const U32 m = p.matIndex & TSMesh::Primitive::MaterialMask;
            if (mMaterialList->getDetailMap(m) != -1)
            {
               mesh->setFlags(TSMesh::HasDetailTexture);
               mMaxDetailMapDL = getMax(mMaxDetailMapDL, S32(g));
            }
            if (mMaterialList->getLightMap(m) != -1)
            {
               mesh->setFlags(TSMesh::HasLightTexture);
               mMaxLightMapDL = getMax(mMaxLightMapDL, S32(g));
            }
         }
      }
   }
}

// Poses each sub-shape once, even when several details share it. If details 0 and 1 both use
// sub-shape 0, detail 0 animates it and clears its flags, so detail 1 finds TransformDirty off and
// is skipped.
void TSShapeInstance::animateEveryDetail()
{
   setDirty(AllDirtyMask);
   for (U32 g = 0; g < mShape->details.size(); g++)
   {
      const S32 s = mShape->details[g].subShapeNum;
      if (s >= 0 && (mDirtyFlags[U32(s)] & TransformDirty))
      {
         animate(S32(g));
         mDirtyFlags[U32(s)] = 0;
      }
   }
}

// Only reports and changes nothing. It looks up "Collision-1" to "Collision-16", and numbers that
// the shape lacks are passed over, so gaps are allowed.
void TSShapeInstance::checkCollisionNames() const
{
   // The file name without its extension: "box_v24.dts - ..." (never ".dts.dts").
   char base[MaxSkinPathLength + 1] = "";
   if (mFileName)
   {
      Platform::sprintf(base, sizeof(base), "%s", mFileName);
      if (char* dot = std::strrchr(base, '.'))
         if (Platform::stricmp(dot, ".dts") == 0)
            *dot = '\0';
   }
   for (S32 n = 1; n <= 16; n++)
   {
      char name[32];
      Platform::sprintf(name, sizeof(name), "Collision-%d", n);
      const S32 detail = mShape->findDetailByName(name);
      if (detail < 0)
         continue;
      const TSShape::Detail& d = mShape->details[U32(detail)];
      if (d.subShapeNum < 0)
         continue;
      const S32 first = mShape->subShapeFirstObject[U32(d.subShapeNum)];
      const S32 end = first + mShape->subShapeNumObjects[U32(d.subShapeNum)];
      for (S32 o = first; o < end; o++)
      {
         const TSShape::Object& object = mShape->objects[U32(o)];
         // The object has no mesh at this detail, so its name does not matter here.
         if (object.numMeshes <= d.objectDetailNum)
            continue;
         const char* objectName = mShape->getName(object.nameIndex);
         if (Platform::strnicmp(objectName, "Col", 3) == 0 || Platform::strnicmp(objectName, "LOSCol", 6) == 0)
            continue;
         Con::errorf("%s.dts - Collision mesh names should start with Col or LOSCol, encountered '%s' in detail "
                     "level %d",
                     base, objectName, detail);
      }
   }
}

// ---- materials and skins ----

void TSShapeInstance::setMaterialList(TSMaterialList* list)
{
   // Only a private copy is deleted. A list passed in is never owned by the instance, since the
   // flag is cleared below and only cloneMaterialList() sets it.
   if (mOwnMaterialList)
      delete mMaterialList;
   mMaterialList = list;
   mOwnMaterialList = false;
   if (!list || !StringTable || !mShape)
      return;
   if (list == mShape->materialList)
      mShape->loadIflFrames(mPath);
   list->setTextureType(TexMesh);
   list->setClampToEdge(true);
   list->load(mPath && mPath[0] ? mPath : nullptr);
   // One material is enough to switch mAlphaIsTranslucent off for the whole instance: an auxiliary
   // map, one flagged NeverEnvMap, or one whose reflectance map is not itself.
   for (U32 i = 0; i < list->size(); i++)
      if ((list->getFlags(i) & (TSMaterialList::AuxiliaryMap | TSMaterialList::NeverEnvMap)) ||
          list->getReflectanceMap(i) != S32(i))
         mAlphaIsTranslucent = false;
}

void TSShapeInstance::cloneMaterialList()
{
   if (mOwnMaterialList || !mMaterialList)
      return;
   // The old pointer is dropped without a delete because it belongs to the shape or to whoever
   // passed it in.
   mMaterialList = new TSMaterialList(*mMaterialList);
   mOwnMaterialList = true;
}

TextureObject* TSShapeInstance::loadSkinTexture(const char* name) const
{
   char path[MaxSkinPathLength + 1];
   const S32 length = mPath && mPath[0] ? Platform::sprintf(path, sizeof(path), "%s/%s", mPath, name)
                                        : Platform::sprintf(path, sizeof(path), "%s", name);
   // The buffer holds 255 characters and the terminator, so a result of 256 or more is refused
   // rather than loading a file under a cut-off name.
   if (length < 0 || U32(length) >= sizeof(path))
   {
      Con::errorf("TSShapeInstance::reSkin - texture name too long: %s", name);
      return nullptr;
   }
   if (!TextureManager::isCreated())
      return nullptr;
   return TextureManager::loadTexture(path, TexMesh, true);
}

void TSShapeInstance::reSkin(const NetStringHandle& skin)
{
   if (skin.isNull())
   {
      reSkin("base");
      return;
   }
   // A handle whose text cannot be found leaves the current skin in place, unlike a null handle,
   // which goes back to "base".
   const char* text = gNetStringTable ? gNetStringTable->lookupString(skin.getIndex()) : nullptr;
   if (!text)
      return;
   reSkin(text);
}

// Builds each texture name from the material's own name rather than from the last skin applied, so
// skins can follow one another in any order. With skin "red", "base.hull" becomes "red.hull", and
// text before "base." is kept. A refused name returns before anything is cloned or changed.
void TSShapeInstance::reSkin(const char* skin)
{
   if (!skin || !skin[0])
      skin = "base";
   if (!isSafeSkinName(skin) || std::strlen(skin) > MaxSkinPathLength)
   {
      Con::errorf("TSShapeInstance::reSkin - refused skin name \"%s\"", skin);
      return;
   }
   if (!mMaterialList)
      return;
   // The copy must exist before the loop writes, or every other instance using the shape's list
   // would change skin as well.
   if (!mOwnMaterialList)
      cloneMaterialList();
   const U32 keyLength = sizeof(DefaultSkinKey) - 1;
   for (U32 i = 0; i < mMaterialList->size(); i++)
   {
      const char* name = mMaterialList->getMaterialName(i);
      if (!name || !name[0])
         continue;
      TextureObject* texture = nullptr;
      if (const char* key = std::strstr(name, DefaultSkinKey))
      {
         char skinned[MaxSkinPathLength + 1];
         const S32 length = Platform::sprintf(skinned, sizeof(skinned), "%.*s%s.%s", S32(key - name), name, skin,
                                              key + keyLength);
         if (length >= 0 && U32(length) < sizeof(skinned))
            texture = loadSkinTexture(skinned);
      }
      // Reached by materials without "base." in their name, and by those whose skinned name was
      // too long or gave no texture. They fall back to the texture of their unchanged name.
      if (!texture)
         texture = loadSkinTexture(name);
      mMaterialList->getMaterial(i) = TextureHandle(texture);
   }
}

void TSShapeInstance::setOverrideTexture(const TextureHandle& texture)
{
   mOverrideTexture = texture;
   mUseOverrideTexture = true;
}

void TSShapeInstance::clearOverrideTexture()
{
   mOverrideTexture = TextureHandle();
   mUseOverrideTexture = false;
}

// Relies on each sub-shape listing its solid objects before its translucent ones, and looks at
// detail 0 only. With first object 0 and 5 objects, a first translucent index of 3 means both
// kinds are present, 5 means no translucent ones, and 0 means no solid ones.
bool TSShapeInstance::hasTranslucency() const
{
   if (!mShape || mShape->details.empty())
      return false;
   const S32 s = mShape->details[0].subShapeNum;
   if (s < 0)
      return false;
   return mShape->subShapeFirstTranslucentObject[U32(s)] !=
          mShape->subShapeFirstObject[U32(s)] + mShape->subShapeNumObjects[U32(s)];
}

bool TSShapeInstance::hasSolid() const
{
   if (!mShape || mShape->details.empty())
      return false;
   const S32 s = mShape->details[0].subShapeNum;
   if (s < 0)
      return false;
   return mShape->subShapeFirstTranslucentObject[U32(s)] != mShape->subShapeFirstObject[U32(s)];
}

// ---- detail selection ----

S32 TSShapeInstance::maxRenderDetail() const
{
   // The lowest detail index that may be drawn. Skipping 2 levels gives 2, capped at
   // smallestVisibleDL so the preference cannot skip past the last visible level. Callers must
   // have checked mShape.
   return getMin(mShape->smallestVisibleDL, smNumSkipRenderDetails);
}

S32 TSShapeInstance::getPolyCount(S32 detail) const
{
   if (!mShape || detail < 0 || detail >= getNumDetails())
      return 0;
   return mShape->details[U32(detail)].polyCount;
}

void TSShapeInstance::setCurrentDetail(S32 detail, F32 intraDetail)
{
   const S32 count = getNumDetails();
   // With no details the upper bound is -1 too, so the result is -1, the value that stands for no
   // detail.
   mCurrentDetail = mClamp(detail, -1, count - 1);
   mCurrentIntraDetail = intraDetail > 0.0f ? getMin(intraDetail, 1.0f) : 0.0f;
   if (mCurrentDetail >= 0 && mShape && mCurrentDetail < maxRenderDetail())
   {
      mCurrentDetail = maxRenderDetail();
      mCurrentIntraDetail = 1.0f;
   }
}

// Picks the first detail whose size lies below the projected size. With detail sizes 100, 50 and
// 10, a size of 60 gives detail 1 and an intra-detail of (60 - 50) / (100 - 50) = 0.2. A size at
// or below smallestVisibleSize gives -1.
S32 TSShapeInstance::selectCurrentDetailBySize(F32 size)
{
   const S32 count = getNumDetails();
   // Written as a negated "greater than" so that a NaN size also ends here, instead of passing
   // every later comparison as false.
   if (!mShape || count == 0 || !(size > mShape->smallestVisibleSize))
   {
      mCurrentDetail = -1;
      mCurrentIntraDetail = 0.0f;
      return -1;
   }
   const TSFixedArray<TSShape::Detail>& details = mShape->details;
   const S32 current = mCurrentDetail;
   // Saves the search while the size stays in the current detail's band, which is open below and
   // closed above, matching the strict test in the loop.
   const bool keep = current >= 0 && current < count &&
                     (current == 0 ? size > details[0].size
                                   : size > details[U32(current)].size && size <= details[U32(current - 1)].size);
   if (!keep)
   {
      S32 i = 0;
      // Stops at the last detail, or before one with a negative size, so the index remains valid
      // even if no detail is small enough.
      while (!(details[U32(i)].size < size) && i + 1 < count && details[U32(i + 1)].size >= 0.0f)
         i++;
      mCurrentDetail = i;
   }
   const F32 c = details[U32(mCurrentDetail)].size;
   // Detail 0 has no larger neighbour, so its band is taken to reach twice its own size. With size
   // 100, a projection of 150 gives 0.5, and 200 or more gives 1.
   const F32 p = mCurrentDetail ? details[U32(mCurrentDetail - 1)].size : 2.0f * c;
   mCurrentIntraDetail = p - c > 0.01f ? mClampF((size - c) / (p - c), 0.0f, 1.0f) : 1.0f;
   if (mCurrentDetail < maxRenderDetail())
   {
      mCurrentDetail = maxRenderDetail();
      mCurrentIntraDetail = 1.0f;
   }
   return mCurrentDetail;
}

bool TSShapeInstance::choosesByError() const
{
   return mShape && mShape->smallestVisibleDL >= 0 && !mShape->details.empty() && mShape->details[0].maxError >= 0.0f;
}

// Distance in the shape's own units. The longest of the three matrix rows is taken as the scale: a
// centre 20 units away under a scale of 2 gives sqrt(400 / 4) = 10. Working with squares needs
// just one square root.
F32 TSShapeInstance::modelviewDistance(bool ignoreScale) const
{
   MatrixF modelview;
   dglGetModelview(&modelview);
   Point3F centre;
   modelview.mulP(mShape->center, &centre);
   const F32 dist2 = centre.lenSquared();
   F32 scale2 = 1.0f;
   if (!ignoreScale)
   {
      scale2 = 0.0f;
      for (U32 r = 0; r < 3; r++)
      {
         Point3F row;
         modelview.getRow(S32(r), &row);
         scale2 = getMax(scale2, row.lenSquared());
      }
      // A modelview collapsed to zero would otherwise cause a division by zero.
      if (!(scale2 > 0.0f))
         scale2 = 1.0f;
   }
   return mSqrt(dist2 / scale2);
}

S32 TSShapeInstance::selectCurrentDetail(bool ignoreScale)
{
   if (!mShape)
      return -1;
   if (choosesByError())
      return selectCurrentDetailEx(ignoreScale);
   const F32 dist = modelviewDistance(ignoreScale);
   const F32 size = dglProjectRadius(dist, mShape->radius) * dglGetPixelScale() * smDetailAdjust;
   return selectCurrentDetailBySize(size);
}

S32 TSShapeInstance::selectCurrentDetailByDistance(F32 distance)
{
   if (!mShape)
      return -1;
   if (choosesByError())
      return selectCurrentDetailExByDistance(distance);
   F32 size = smDetailAdjust * (dglGetPixelScale() * dglProjectRadius(distance, mShape->radius));
   // selectCurrentDetailBySize() needs a size strictly above smallestVisibleSize, so a smaller one
   // is lifted just over it. With a limit of 10, a size of 4 becomes 10.01 and selects a coarse
   // detail instead of -1.
   if (!(mShape->smallestVisibleSize < size))
      size = mShape->smallestVisibleSize + 0.01f;
   return selectCurrentDetailBySize(size);
}

S32 TSShapeInstance::selectCurrentDetailEx(bool ignoreScale)
{
   if (!mShape)
      return -1;
   return selectCurrentDetailExByDistance(modelviewDistance(ignoreScale));
}

S32 TSShapeInstance::selectCurrentDetailExByDistance(F32 distance)
{
   const F32 unit = dglProjectRadius(distance, 1.0f) * dglGetPixelScale();
   // A unit that projects to nothing tolerates any error: the smallest detail.
   const F32 tolerance = unit > 0.0f ? smScreenError / unit : F32_MAX;
   return selectCurrentDetailByError(tolerance);
}

// Walks from the smallest visible detail toward detail 0 and stops at the first whose scaled error
// is under the tolerance, so the coarsest acceptable one wins. With average errors 0.01, 0.05 and
// 0.1 and a tolerance of 0.3, the scaled errors are 0.1, 0.5 and 1. Detail 0 is chosen, with
// intra-detail 1 - (0.3 - 0.1) / (0.5 - 0.1) = 0.5.
S32 TSShapeInstance::selectCurrentDetailByError(F32 tolerance)
{
   if (!mShape)
      return -1;
   S32 i = mShape->smallestVisibleDL;
   if (i < 0 || U32(i) >= mShape->details.size() || !(tolerance <= 200.0f * mShape->details[U32(i)].averageError))
   {
      // Also covers an unusable smallestVisibleDL: a negative one gives -1, as does one beyond the
      // details. A NaN tolerance or F32_MAX takes the smallest visible detail.
      mCurrentDetail = i < S32(mShape->details.size()) ? i : -1;
      mCurrentIntraDetail = 0.0f;
      return mCurrentDetail;
   }
   F32 previous = 200.0f * mShape->details[U32(i)].averageError;
   for (; i >= 0; i--)
   {
      const F32 e = 10.0f * mShape->details[U32(i)].averageError;
      if (e < tolerance)
      {
         mCurrentDetail = i;
         // Equal errors leave no band to fade across: the detail is drawn whole.
         mCurrentIntraDetail = previous != e ? 1.0f - (tolerance - e) / (previous - e) : 1.0f;
         return i;
      }
      previous = e;
   }
   // Not even the finest detail is within the tolerance: the next one after it, when it exists.
   mCurrentDetail = getMin(1, getNumDetails() - 1);
   mCurrentIntraDetail = 1.0f;
   return mCurrentDetail;
}
