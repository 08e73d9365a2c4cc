/*
 * Turns a brush file into a placed scene object and keeps what it derives from the file in step.
 * onAdd does the work in a fixed order: paths, resource, brush scaling, textures, texture planes,
 * object box, and only then the scene. The brushes belong to the resource, so changes to them are
 * guarded by flags stored there, while textures, box and collision convexes belong to the object.
 * unpackUpdate only stores placement, name and mode; nothing is loaded there. Ray casts and convex
 * building read the resource's brushes directly and answer nothing without one.
 */
#include "interior/interiorMap.h"

#include "collision/convex.h"
#include "collision/convexBrush.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "interior/interiorInstance.h"
#include "interior/interiorMapConvex.h"
#include "interior/interiorMapResource.h"
#include "math/mathKernels.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "sceneGraph/sceneState.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

#include <cmath>

IMPLEMENT_CO_NETOBJECT(InteriorMap);

namespace
{
const char* const WhiteTextureName = "QMV/data/lighting/whiteAlpha255";
/// The texel size used for a texture that did not load.
const U32 MissingTextureSize = 16;

/// The text with '\' read as '/'.
void forwardSlashes(const char* text, char* out, U32 size)
{
   U32 i = 0;
   // Stops one short of the size to leave room for the terminator; longer text is cut without
   // notice.
   for (; text[i] && i + 1 < size; i++)
      out[i] = text[i] == '\\' ? '/' : text[i];
   out[i] = 0;
}

/// A directory under the working directory in its relative form ("" for the working directory
/// itself), so that the resource manager finds what lies in it.
StringTableEntry relativeDirectory(const char* directory)
{
   const char* cwd = Platform::getWorkingDirectory();
   const size_t length = Platform::strlen(cwd);
   // The character after the prefix must be a slash, so with "/game" as working directory
   // "/game/maps/" becomes "maps/", while "/gamedata/" is kept whole.
   if (length && !Platform::strncmp(directory, cwd, length) && directory[length] == '/')
      return StringTable->insert(directory + length + 1);
   return StringTable->insert(directory);
}
} // namespace

InteriorMap::InteriorMap() : mConvexList(new Convex)
{
   mTypeMask |= StaticObjectType | InteriorMapObjectType | StaticRenderedObjectType;
   mNetFlags |= Ghostable;
   // The paths get interned strings here because setPaths indexes mTexturePath without a null
   // test.
   mFileName = StringTable->insert("");
   mFilePath = StringTable->insert("");
   mTexturePath = StringTable->insert("");
}

InteriorMap::~InteriorMap()
{
   delete mConvexList;
}

void InteriorMap::registerFields()
{
   Parent::registerFields();
   // The name may only change before the add, since paths, resource, textures and box are derived
   // from it in onAdd alone.
   addProtectedField("File", TypeFilename, Offset(mFileName, InteriorMap),
                     [](ConsoleObject* object, const char* data) { return setOnlyBeforeAdd(object, "File", data); });
}

InteriorMapResource* InteriorMap::getResource() const
{
   // buildConvex and castRay test the result for null; the helpers that onAdd calls use it
   // unchecked, as onAdd has already verified the load.
   return mResource.getObject();
}

// ---- Life -----------------------------------------------------------------------------------------

void InteriorMap::setPaths()
{
   char name[1024];
   forwardSlashes(mFileName, name, sizeof(name));
   const char* slash = Platform::strrchr(name, '/');
   // The slash stays in the path because loadTextures joins path and texture name without a
   // separator: "data/maps/a.map" gives "data/maps/".
   if (slash)
      mFilePath = relativeDirectory(StringTable->insertn(name, S32(getMin<size_t>(slash - name + 1, 255))));
   else
   {
      char directory[1024];
      Platform::sprintf(directory, sizeof(directory), "%s/", Platform::getWorkingDirectory());
      mFilePath = relativeDirectory(directory);
   }
   if (!mTexturePath[0])
      mTexturePath = mFilePath;
}

bool InteriorMap::onAdd()
{
   if (!InteriorInstance::isValidPlacement(mObjectToWorld, mObjectScale, "InteriorMap::onAdd"))
      return false;
   setPaths();

   // The resource must be a map file: a ".dif" or a picture named here is refused as well.
   char name[1024];
   forwardSlashes(mFileName, name, sizeof(name));
   mResource.purge();
   // The local handle reaches mResource only after the type check, so a refused file leaves the
   // purged member as it is and getResource never sees an object of another type.
   ResourceHandle<InteriorMapResource> handle(ResourceManager && name[0] ? ResourceManager->load(name) : nullptr);
   if (!handle.getEntry() || !dynamic_cast<InteriorMapResource*>(handle.getEntry()->instance))
   {
      Con::errorf("Unable to load interior: %s", mFileName);
      NetConnection::setLastError("Unable to load interior: %s", mFileName);
      return false;
   }
   mResource = handle;
   if (!Parent::onAdd())
      return false;

   mLoaded = true;
   InteriorMapResource& resource = *getResource();
   // The flag lives on the resource, so a second object using the same one does not scale its
   // brushes again. It is set even when the scale is 1.
   if (resource.mGeometryScale != 1.0f && !resource.mBrushesScaled)
      for (ConvexBrush* brush : resource.mBrushes)
         brush->setScale(resource.mGeometryScale);
   resource.mBrushesScaled = true;

   // The order matters: fixTextureCoords divides by the sizes of the textures loaded here, and
   // resetWorldBox below needs the finished object box.
   loadTextures();
   fixTextureCoords();
   computeObjectBox();

   mWhiteTexture = TextureHandle(TextureManager::loadOptionalTexture(WhiteTextureName, TexMesh, false));
   resetWorldBox();
   setRenderTransform(mObjectToWorld);
   addToScene();
   return true;
}

void InteriorMap::onRemove()
{
   // The convexes made by buildConvex point back to this object, so they are dropped before it
   // leaves the scene.
   mConvexList->nukeList();
   removeFromScene();
   Parent::onRemove();
}

void InteriorMap::loadTextures()
{
   // Textures loaded by an earlier add are kept.
   if (!mTextures.empty())
      return;
   const InteriorMapResource& resource = *getResource();
   mTextures.setSize(resource.mTextureNames.size());
   for (U32 i = 0; i < resource.mTextureNames.size(); i++)
   {
      // A refused name keeps its empty handle, so positions here still match the resource's name
      // list and the faces' material indices.
      mTextures[i] = TextureHandle();
      char name[1024];
      const S32 written = Platform::sprintf(name, sizeof(name), "%s%s", mTexturePath, resource.mTextureNames[i]);
      char path[1024];
      forwardSlashes(name, path, sizeof(path));
      // A cut name could point to a different file, so it is refused. The path check sees the text
      // after the slashes are converted, which is the form that gets loaded.
      if (written < 0 || U32(written) >= sizeof(name) || !Platform::isSafePath(path))
      {
         Con::errorf("InteriorMap::onAdd: texture \"%s\" refused: %s", resource.mTextureNames[i],
                     written < 0 || U32(written) >= sizeof(name) ? "the name is too long"
                                                                  : Platform::unsafePathReason(path));
         continue;
      }
      mTextures[i] = TextureHandle(TextureManager::loadOptionalTexture(path, TexMesh, false));
   }
}

void InteriorMap::fixTextureCoords()
{
   InteriorMapResource& resource = *getResource();
   if (resource.mTextureCoordsFixed || (resource.mTexGenFormat != InteriorMapResource::FormatBracketed &&
                                        resource.mTexGenFormat != InteriorMapResource::FormatShiftRotateScale))
      return;
   resource.mTextureCoordsFixed = true;

   Vector<Point2F> sizes;
   for (U32 i = 0; i < mTextures.size(); i++)
   {
      const bool loaded = mTextures[i].getWidth() && mTextures[i].getHeight();
      sizes.push_back(loaded ? Point2F(F32(mTextures[i].getWidth()), F32(mTextures[i].getHeight()))
                             : Point2F(F32(MissingTextureSize), F32(MissingTextureSize)));
   }
   const F32 scale = resource.mGeometryScale;
   for (ConvexBrush* brush : resource.mBrushes)
      for (U32 f = 0; f < brush->mFaceInfoList.size(); f++)
      {
         ConvexBrush::FaceInfo& face = brush->mFaceInfoList[f];
         // Face infos and polygons are parallel lists. A negative material turns into a huge
         // unsigned value, fails the range test and skips the division by size.
         const U32 texture = U32(brush->mFaces.mPolyList[f].material);
         if (texture < sizes.size())
         {
            Point4F& u = face.texGen[0];
            Point4F& v = face.texGen[1];
            // The u plane is divided by the width and the v plane by the height: with a 64-texel
            // width, u (1, 0, 0, 32) becomes (1/64, 0, 0, 0.5).
            u.set(u.x / sizes[texture].x, u.y / sizes[texture].x, u.z / sizes[texture].x, u.w / sizes[texture].x);
            v.set(v.x / sizes[texture].y, v.y / sizes[texture].y, v.z / sizes[texture].y, v.w / sizes[texture].y);
         }
         // Only the position factors take the geometry scale; the offset w stays. At scale 2 the
         // plane (1/64, 0, 0, 0.5) becomes (1/32, 0, 0, 0.5).
         for (Point4F& plane : face.texGen)
         {
            plane.x *= scale;
            plane.y *= scale;
            plane.z *= scale;
         }
      }
}

void InteriorMap::computeObjectBox()
{
   // Starts inverted so that the first brush box sets all the bounds.
   Box3F box(1e10f, 1e10f, 1e10f, -1e10f, -1e10f, -1e10f);
   for (const ConvexBrush* brush : getResource()->mBrushes)
   {
      if (brush->mStatus != ConvexBrush::Good)
         continue;
      Box3F brushBox = brush->mBounds;
      mMatrixMulBox(brush->mTransform, brushBox.min, brushBox.max);
      for (U32 i = 0; i < 3; i++)
      {
         brushBox.min[i] /= brush->mScale[i];
         brushBox.max[i] /= brush->mScale[i];
      }
      box.extend(brushBox);
   }
   // Without a brush that built the box stays inverted; carried to the world it would span
   // everything, so the object takes an empty box at its origin instead.
   if (box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z)
      box = Box3F(0, 0, 0, 0, 0, 0);
   mObjectBox = box;
}

// ---- Networking -------------------------------------------------------------------------------------

U32 InteriorMap::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retained = Parent::packUpdate(connection, mask, stream);
   // The flag is written even when clear, because unpackUpdate reads one at this point; fields and
   // their order must match there.
   if (stream->writeFlag((mask & MoveMask) != 0))
   {
      stream->writeAffineTransform(mObjectToWorld);
      stream->write(mObjectScale.x);
      stream->write(mObjectScale.y);
      stream->write(mObjectScale.z);
      stream->writeString(mFileName, 255);
   }
   if (stream->writeFlag((mask & RenderModeMask) != 0))
      stream->write(mRenderMode);
   // Only the parent's bits are handed back; this class retains none of its own.
   return retained;
}

void InteriorMap::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (stream->readFlag())
   {
      MatrixF mat;
      Point3F scale;
      stream->readAffineTransform(&mat);
      stream->read(&scale.x);
      stream->read(&scale.y);
      stream->read(&scale.z);
      char name[BitStream::StringBufferSize];
      stream->readString(name);
      // Everything is read into locals and checked first, so a bad placement block changes none of
      // the members set below.
      if (!stream->isValid() || !InteriorInstance::isValidPlacement(mat, scale, "InteriorMap::unpackUpdate"))
      {
         NetConnection::setLastError("Invalid packet InteriorMap::unpackUpdate()");
         return;
      }
      setTransform(mat);
      setScale(scale);
      resetWorldBox();
      setRenderTransform(mat);
      mFileName = StringTable->insert(name);
   }
   if (stream->readFlag())
   {
      U32 mode = 0;
      stream->read(&mode);
      // Modes 0 to 10 pass; anything higher is refused and the old mode stays.
      if (!stream->isValid() || mode >= RenderModeCount)
      {
         NetConnection::setLastError("Invalid packet InteriorMap::unpackUpdate()");
         return;
      }
      mRenderMode = mode;
   }
}

// ---- Collision --------------------------------------------------------------------------------------

void InteriorMap::buildConvex(const Box3F& box, Convex* convex)
{
   InteriorMapResource* resource = getResource();
   if (!resource)
      return;
   Box3F local = box;
   mMatrixMulBox(mWorldToObject, local.min, local.max);
   // Dividing by a negative scale swaps the ends, so they are sorted again: -4 to 8 at scale -2
   // gives 2 and -4, stored as -4 to 2.
   for (U32 i = 0; i < 3; i++)
   {
      const F32 a = local.min[i] / mObjectScale[i], b = local.max[i] / mObjectScale[i];
      local.min[i] = getMin(a, b);
      local.max[i] = getMax(a, b);
   }
   mConvexList->collectGarbage();

   CollisionWorkingList& working = convex->getWorkingList();
   for (U32 i = 0; i < resource->mBrushes.size(); i++)
   {
      const ConvexBrush& brush = *resource->mBrushes[i];
      // Brush types above Collision give no convex. castRay has no such test, so a ray can still
      // hit them.
      if (brush.mStatus != ConvexBrush::Good || brush.mType > ConvexBrush::Collision ||
          !brush.mBounds.isOverlapped(local))
         continue;
      bool listed = false;
      // The working list is a ring whose head marks the end. A brush already on it is skipped,
      // which prevents duplicates when the same box is queried again; the type is compared first
      // so that the cast is valid.
      for (CollisionWorkingList* entry = working.workingLink.next; entry != &working && !listed;
           entry = entry->workingLink.next)
      {
         const Convex* c = entry->convex;
         listed = c->getType() == Convex::MapInteriorConvexType && c->getObject() == this &&
                  static_cast<const InteriorMapConvex*>(c)->getBrushIndex() == i;
      }
      if (listed)
         continue;
      InteriorMapConvex* brushConvex = new InteriorMapConvex(this, i, brush.mBounds);
      // Registration puts the convex on this object's list, which onRemove clears; the caller's
      // working list only refers to it.
      mConvexList->registerConvex(brushConvex);
      convex->addToWorkingList(brushConvex);
   }
}

bool InteriorMap::castRay(const Point3F& start, const Point3F& end, RayInfo* info)
{
   InteriorMapResource* resource = getResource();
   if (!resource)
      return false;
   // Both the start value and the strict comparison matter: a hit exactly at the end point (t = 1)
   // does not count, and of two equal hits the earlier brush wins.
   F32 best = 1.0f;
   Point3F normal;
   bool hit = false;
   for (ConvexBrush* brush : resource->mBrushes)
   {
      if (brush->mStatus != ConvexBrush::Good)
         continue;
      RayInfo brushHit;
      if (brush->castRay(start, end, &brushHit) && brushHit.t >= 0.0f && brushHit.t < best)
      {
         best = brushHit.t;
         normal = brushHit.normal;
         hit = true;
      }
   }
   if (!hit)
      return false;
   // The caller's info is written only on a hit. The point comes from the whole segment: from x 0
   // to 40 with t 0.25 it lies at x 10.
   info->t = best;
   info->normal = normal;
   info->point = start + (end - start) * best;
   info->object = this;
   info->material = U32(-1);
   return true;
}
