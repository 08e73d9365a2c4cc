// Projected shadows: the detail level and tables, the frame's decision, the receivers'
// partition, the mask and its texture, and the darkening draw.
#include "game/shadow.h"

#include "collision/bitRender.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "lightingSystem/lightManager.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sim/container.h"
#include "sim/sceneObject.h"
#include "ts/tsMeshRender.h"
#include "ts/tsShapeInstance.h"

#include <cmath>
#include <cstring>

// Decides each frame whether a shadow is worth drawing, finds the surfaces it falls on, keeps its
// mask texture up to date and blends the result over the scene. prepare drives most of it: it
// measures the projected size, picks a quality row, has buildPartition collect and cut the
// receivers, has setAlpha colour the vertices, and marks the mask stale when it must be redrawn.
// The mask is drawn as bits into a buffer shared by all shadows, then expanded into the shadow's
// own bitmap by uploadBitmap. Because that buffer, the depth-sort list and the search volume are
// static, one shadow must finish its mask before the next one starts.
TextureHandle Shadow::smGenericTexture;
GBitmap* Shadow::smGenericBitmap = nullptr;
// Counts constructed shadows: the first creates the generic texture and the last one destroyed
// frees it.
U32 Shadow::smLiveShadows = 0;
// This and the next five initial values equal what setGlobalShadowDetailLevel computes for level
// 1, so the defaults and that function must be changed together.
F32 Shadow::smShadowDetailLevel = 1.0f;
F32 Shadow::smSizeScale = 1.0f;
S32 Shadow::smMaxShadowShapeDetail = 2;
F32 Shadow::smMinShadowPixelSize = 6.0f;
F32 Shadow::smDirectionFlattening = 0.0f;
F32 Shadow::smLengthReduction = 0.0f;
F32 Shadow::smShadowStrength = 1.0f;
DepthSortList Shadow::smDepthSortList;
Vector<U32> Shadow::smBitBuffer;
// The search volume is static because gatherReceiver, a plain callback, gets only the object and
// the list; buildPartition fills it just before the search.
Box3F Shadow::smSearchBox;
Point3F Shadow::smSearchCentre;
F32 Shadow::smSearchRadius = 0.0f;

namespace
{
/// The fraction of the radius a generic or simple shadow's square keeps.
const F32 GenericRadiusFactor = 0.4f;

// A masked row lists smallest pixel size, refresh interval in milliseconds, mask side in pixels
// and whether to smooth. A generic row needs only the size.
#define ROW(size, ms, bitmap, filtered) {size, ms, bitmap, filtered, false}
#define GENERIC(size) {size, 0, 0, 0, true}
// Rows must run from the largest size to the smallest, since getDetailRow takes the first that
// fits, and the closing row of size 0 catches the rest. Mask sides are powers of two of at least
// 32, so the bit buffer divides evenly into 32-bit words.
const Shadow::DetailRow sQualityTables[Shadow::QualityTables][Shadow::RowsPerTable] = {
   {ROW(130, 5, 256, 1), ROW(25, 10, 128, 1), ROW(5, 20, 64, 1), GENERIC(0)},
   {ROW(130, 10, 256, 1), ROW(25, 20, 128, 1), ROW(7, 50, 64, 0), GENERIC(0)},
   {ROW(130, 10, 128, 1), ROW(25, 20, 128, 1), ROW(7, 50, 64, 0), GENERIC(0)},
   {ROW(130, 20, 64, 1), ROW(25, 40, 64, 1), ROW(7, 100, 32, 1), GENERIC(0)},
   {ROW(130, 25, 64, 1), ROW(25, 50, 64, 1), ROW(10, 100, 32, 1), GENERIC(0)},
   {ROW(130, 25, 64, 1), ROW(25, 75, 32, 1), GENERIC(10), GENERIC(0)},
   {GENERIC(130), GENERIC(25), GENERIC(10), GENERIC(0)},
};
#undef ROW
#undef GENERIC

// Keys must rise strictly: getDistanceParams interpolates between neighbours and divides by the
// difference of their keys.
const Shadow::DistanceRow sDistanceTable[] = {{0, 0, 0}, {100, 0, 0}, {500, 1.0f, 0.5f}, {1000, 1.0f, 0.7f}};

} // namespace

void Shadow::gatherReceiver(SceneObject* object, void* key)
{
   // Interiors hide what lies behind them; terrain does not.
   DepthSortList& list = *static_cast<DepthSortList*>(key);
   // The two static switches hold only for this one buildPolyList call and are put back
   // afterwards, so other users of Interior and ClippedPolyList see their usual values.
   const bool interior = dynamic_cast<InteriorInstance*>(object) != nullptr;
   SphereF sphere;
   sphere.center = smSearchCentre;
   sphere.radius = smSearchRadius;
   Interior::smHullSearchSwitch = true;
   ClippedPolyList::markOccluders = interior;
   object->buildPolyList(&list, smSearchBox, sphere);
   ClippedPolyList::markOccluders = true;
   Interior::smHullSearchSwitch = false;
}

// ---- detail level ----

void Shadow::setGlobalShadowDetailLevel(F32 level)
{
   // Level 0.5, for example, gives size scale 0.75, shape detail 2, minimum size 7 pixels,
   // flattening 0.425 and length reduction 0.25. A lower level drops shadows sooner, steepens them
   // and shortens them.
   smShadowDetailLevel = level;
   smSizeScale = 0.5f + 0.5f * level;
   smMaxShadowShapeDetail = level <= 0.49f ? 3 : 2;
   smMinShadowPixelSize = level > 0.7f ? 6.0f : level > 0.4f ? 7.0f : level > 0.3f ? 8.0f : level > 0.2f ? 9.0f : 10.0f;
   smDirectionFlattening = 0.85f * (1.0f - level);
   smLengthReduction = 0.5f * (1.0f - level);
}

ConsoleFunction(setShadowDetailLevel, void, 2, 2)
{
   // Text that is no number ("nan", "inf", a word) changes nothing.
   const char* text = argv[1];
   // Checks only how the text starts: blanks, one sign, then a digit or a point followed by a
   // digit. So "+.5" passes and "-3" passes too, to be clamped to 0 below.
   while (Platform::isspace(U8(*text)))
      text++;
   if (*text == '-' || *text == '+')
      text++;
   if (!Platform::isdigit(U8(*text)) && !(*text == '.' && Platform::isdigit(U8(text[1]))))
      return;
   const F32 requested = F32(Platform::atof(argv[1]));
   const F32 level = mClampF(requested, 0.0f, 1.0f);
   // A change under 0.001 leaves both the derived values and the preference untouched.
   if (mFabs(level - Shadow::getGlobalShadowDetailLevel()) < 0.001f)
      return;
   Shadow::setGlobalShadowDetailLevel(level);
   Con::setFloatVariable("$pref::Shadows", level);
}

// ---- the generic texture ----

void Shadow::makeGenericTexture()
{
   // Builds a round spot that is brightest in the middle and fades with the squared distance from
   // pixel (16, 16). The centre gets 180, a pixel 8 away has q = 0.25 and gets 135, and anything
   // near or past 16 away gets 0. That cutoff also keeps negative values out of the U8 conversion.
   GBitmap* bitmap = new GBitmap(GenericBitmapSize, GenericBitmapSize, false, GBitmap::Luminance);
   for (S32 i = 0; i < GenericBitmapSize; i++)
      for (S32 j = 0; j < GenericBitmapSize; j++)
      {
         const F32 q = F32((i - 16) * (i - 16) + (j - 16) * (j - 16)) / 256.0f;
         *bitmap->getAddress(j, i) = q > 0.99f ? 0 : U8(180.0f - 180.0f * q);
      }
   smGenericBitmap = bitmap;
   // Once registered, the bitmap belongs to the texture. Without a texture manager the handle
   // stays null and the class keeps ownership, which the destructor tests for.
   if (TextureManager::isCreated())
      smGenericTexture = TextureHandle(TextureManager::registerTexture(nullptr, bitmap, true));
}

const GBitmap* Shadow::getGenericBitmap() { return smGenericBitmap; }

// ---- life ----

Shadow::Shadow()
{
   setDefaultTables();
   if (smLiveShadows++ == 0)
      makeGenericTexture();
}

Shadow::~Shadow()
{
   releaseBitmap();
   if (--smLiveShadows == 0)
   {
      // The test must come before the handle is reset: afterwards it would be null in every case,
      // and a bitmap owned by the texture would be deleted a second time.
      if (smGenericTexture.isNull())
         delete smGenericBitmap;
      smGenericTexture = TextureHandle();
      smGenericBitmap = nullptr;
   }
}

void Shadow::releaseBitmap()
{
   // Same ownership rule as for the generic bitmap: delete only what no texture has taken over.
   // Calling this with no bitmap does nothing harmful, as deleting null is a no-op.
   if (mTexture.isNull())
      delete mBitmap;
   mTexture = TextureHandle();
   mBitmap = nullptr;
}

// ---- tables ----

void Shadow::setDefaultTables()
{
   // The clamp keeps the table index valid. The shadow only points into the static tables and
   // never frees them.
   S32 quality = LightManager::getDynamicShadowQuality();
   quality = mClamp(quality, 0, S32(QualityTables) - 1);
   Con::setIntVariable("$pref::LightManager::qfDynamicShadowQuality", quality);
   mQualityIndex = quality;
   mQualityRows = sQualityTables[quality];
   mQualityRowCount = RowsPerTable;
   mDistanceTable = sDistanceTable;
   mDistanceRows = sizeof(sDistanceTable) / sizeof(sDistanceTable[0]);
}

const Shadow::DetailRow& Shadow::getDetailRow(F32 pixelSize) const
{
   // With table 1, a size of 60 fails the 130 row and takes the 25 row: a smoothed 128 mask
   // redrawn after 20 ms.
   for (U32 i = 0; i < mQualityRowCount; i++)
      if (mQualityRows[i].minPixelSize <= pixelSize)
         return mQualityRows[i];
   return mQualityRows[mQualityRowCount - 1];
}

void Shadow::getDistanceParams(F32 x, F32* y, F32* z) const
{
   // Finds the first row whose key is not below x and blends it with the row before. For x = 300
   // the rows are 100 and 500, f is 0.5, so y = 0.5 and z = 0.25. Past the last key, the last
   // row's values hold.
   for (U32 i = 0; i < mDistanceRows; i++)
   {
      const DistanceRow& row = mDistanceTable[i];
      if (row.key < x)
         continue;
      if (i == 0)
      {
         *y = row.y;
         *z = row.z;
         return;
      }
      const DistanceRow& before = mDistanceTable[i - 1];
      const F32 f = (x - row.key) / (before.key - row.key);
      *y = f * before.y + (1.0f - f) * row.y;
      *z = f * before.z + (1.0f - f) * row.z;
      return;
   }
   *y = mDistanceTable[mDistanceRows - 1].y;
   *z = mDistanceTable[mDistanceRows - 1].z;
}

// ---- the frame's decision ----

void Shadow::computeRadius(const TSShapeInstance* instance, const Point3F& scale)
{
   // Half the diagonal of the scaled bounds, so the shape fits the mask from any light direction.
   // Must run before prepare, which refuses a zero radius, and renderToBitmap divides by it.
   const Box3F& bounds = instance->getShape()->bounds;
   Point3F half = (bounds.max - bounds.min) * 0.5f;
   half.convolve(scale);
   mRadius = half.len();
}

bool Shadow::prepare(const Point3F& centre, Point3F lightDirection, F32 length, const Point3F& scale, F32 distance,
                     F32 fade, TSShapeInstance* instance)
{
   // Picks up a changed quality preference on the next frame.
   if (mQualityIndex != LightManager::getDynamicShadowQuality())
      setDefaultTables();
   const F32 maxScale = getMax(scale.x, getMax(scale.y, scale.z));
   // A shape of no size casts nothing (and divides nothing by zero).
   if (!(mRadius > 0.0f) || !(maxScale > 0.0f) || !(distance > 0.0f))
      return false;
   const TSShape& shape = *instance->getShape();
   // Dividing the distance by the largest scale has the effect of enlarging the shape's radius,
   // which is stored unscaled.
   const F32 pixelSize =
      dglGetPixelScale() * dglProjectRadius(distance / maxScale, shape.radius) * TSShapeInstance::smDetailAdjust;
   const F32 minSize = getMax(shape.smallestVisibleSize, smMinShadowPixelSize);
   if (!(minSize <= pixelSize * smSizeScale))
      return false;
   // Fades the shadow out as it nears the minimum size instead of letting it vanish at once. With
   // a minimum of 6 and a scaled size of 12 or more there is no fade; at 8, r is 0.75 and the fade
   // 0.5. Here 0 is full strength and 1 is gone, and the stronger of this and the caller's fade
   // wins.
   const F32 r = minSize / (pixelSize * smSizeScale);
   const F32 sizeFade = r > 0.5f ? 2.0f * (r - 0.5f) : 0.0f;
   if (sizeFade > fade)
   {
      if (sizeFade >= 0.99f)
         return false;
      fade = sizeFade;
   }
   F32 y, z;
   // A shadow that cannot move keeps its partition, so distance 0 is used to stop the viewer's
   // distance at build time from being frozen into it.
   getDistanceParams(mCannotMove ? 0.0f : distance, &y, &z);
   const DetailRow& row = getDetailRow(pixelSize);

   // A fixed shadow is partitioned once and reused; while its partition is empty, it is tried
   // again each call.
   if (!(mCannotMove && !mPartition.empty()))
   {
      // Pulls the light's z towards -1, making the shadow steeper. With keep 0.5, a z of -0.2
      // becomes -0.6. The vector must be normalised again, as buildPartition uses it as a matrix
      // axis.
      const F32 keep = (1.0f - smDirectionFlattening) * (1.0f - y);
      if (keep < 0.99f)
         lightDirection.z = keep * lightDirection.z - (1.0f - keep);
      lightDirection.normalize();
      length *= (1.0f - smLengthReduction) * (1.0f - z);
      const F32 halfWidth = row.generic || mSimple ? mRadius * GenericRadiusFactor : mRadius;
      buildPartition(centre, lightDirection, halfWidth, length);
   }
   // Runs even when the partition is reused, because the fade can change from frame to frame.
   setAlpha(fade);
   if (mPartition.empty())
      return false;

   mBitmapStale = false;
   if (mSimple || row.generic)
   {
      // Dropping the own bitmap is what makes render bind the generic texture.
      releaseBitmap();
      return true;
   }
   const U32 now = Platform::getVirtualMilliseconds();
   // Unsigned subtraction keeps the elapsed time right even when the millisecond counter wraps.
   const bool due = now - mLastBitmapUpdate > U32(row.refreshMs);
   const bool needsNew = !mBitmap || row.bitmapSize != mBitmapSize || row.filtered != mFiltered;
   // A missing mask, or one of the wrong size or filtering, is redrawn even if the shape cannot
   // animate; otherwise only an animating shape is refreshed, once its interval has passed.
   if ((due && !mCannotAnimate) || needsNew)
   {
      mFiltered = row.filtered;
      mLastBitmapUpdate = now;
      mBitmapStale = true;
      // A change of filtering alone reuses the bitmap; only a new size needs a new one. The zero
      // fill makes the fresh texture darken nothing until the mask is uploaded.
      if (!mBitmap || row.bitmapSize != mBitmapSize)
      {
         releaseBitmap();
         mBitmapSize = row.bitmapSize;
         mBitmap = new GBitmap(U32(mBitmapSize), U32(mBitmapSize), false, GBitmap::Luminance);
         std::memset(mBitmap->getWritableBits(), 0, U32(mBitmapSize * mBitmapSize));
         if (TextureManager::isCreated())
            mTexture = TextureHandle(TextureManager::registerTexture(nullptr, mBitmap, true));
      }
   }
   return true;
}

void Shadow::buildPartition(const Point3F& centre, const Point3F& dir, F32 w, F32 len)
{
   Point3F x, z;
   // Builds two unit axes perpendicular to the light. The world axis crossed with dir depends on
   // its slope, so the two are never parallel: the first product has dir.z as a component, the
   // second is used when dir is nearly horizontal. Both branches give a right-handed frame, and
   // dir must have unit length.
   if (mFabs(dir.z) > 0.001f)
   {
      z = mCross(dir, Point3F(1.0f, 0.0f, 0.0f));
      z.normalize();
      x = mCross(dir, z);
   }
   else
   {
      x = mCross(dir, Point3F(0.0f, 0.0f, 1.0f));
      x.normalize();
      z = mCross(x, dir);
   }
   mLightToWorld.identity();
   mLightToWorld.setColumn(0, x);
   mLightToWorld.setColumn(1, dir);
   mLightToWorld.setColumn(2, z);
   mLightToWorld.setPosition(centre);
   mWorldToLight = mLightToWorld;
   mWorldToLight.inverse();

   smDepthSortList.clear();
   // The list is prepared with this shadow's space and extents before the search, since
   // gatherReceiver adds polygons to it during findObjectsInBox.
   smDepthSortList.set(mWorldToLight, Point3F(2.0f * w, len, 2.0f * w));
   smDepthSortList.setInterestNormal(dir);
   // Keeps the reciprocal finite and at most 1 for very short shadows.
   len = getMax(len, 1.0f);
   mInvShadowDistance = 1.0f / len;

   smSearchCentre = centre + dir * (len * 0.5f);
   // World-aligned box around the turned light volume. It takes the full length on either side of
   // the midpoint, so for a light along an axis and length 10 it spans -5 to 15 from the centre.
   const Point3F half(mFabs(x.x) * w + mFabs(dir.x) * len + mFabs(z.x) * w,
                      mFabs(x.y) * w + mFabs(dir.y) * len + mFabs(z.y) * w,
                      mFabs(x.z) * w + mFabs(dir.z) * len + mFabs(z.z) * w);
   smSearchBox.min = smSearchCentre - half;
   smSearchBox.max = smSearchCentre + half;
   smSearchRadius = half.len();
   gClientContainer.findObjectsInBox(smSearchBox, ReceiverTypeMask, gatherReceiver, &smDepthSortList);

   const Point3F square[4] = {{-w, 0.0f, -w}, {-w, 0.0f, w}, {w, 0.0f, w}, {w, 0.0f, -w}};
   mPartition.clear();
   mPartitionVerts.clear();
   smDepthSortList.depthPartition(square, 4, mPartition, mPartitionVerts);
   // Texture coordinates map the square from -w..w to 0..1, with the centre at 0.5. Colours are
   // only sized here; setAlpha fills them.
   mPartitionTVerts.setSize(mPartitionVerts.size());
   mPartitionColors.setSize(mPartitionVerts.size());
   for (U32 i = 0; i < mPartitionVerts.size(); i++)
      mPartitionTVerts[i].set(mPartitionVerts[i].x / (2.0f * w) + 0.5f, mPartitionVerts[i].z / (2.0f * w) + 0.5f);
}

void Shadow::setAlpha(F32 fade)
{
   for (U32 i = 0; i < mPartitionVerts.size(); i++)
   {
      // Darkness falls linearly along the light. With no fade and strength 1 it is 0.5 at the
      // shadow's centre plane, 0.25 halfway and 0 at full length. All four channels get it because
      // the blend reads the source colour, not alpha.
      const F32 a = (1.0f - fade) * 0.5f * smShadowStrength * (1.0f - mInvShadowDistance * mPartitionVerts[i].y);
      mPartitionColors[i].set(a, a, a, a);
   }
}

// ---- the mask ----

S32 Shadow::selectShapeDetail(TSShapeInstance* instance, F32 distance, F32 scale, S32 maxDetail) const
{
   if (maxDetail < 0)
      maxDetail = smMaxShadowShapeDetail;
   const TSShape& shape = *instance->getShape();
   const F32 pixelSize = dglProjectRadius(
      distance, dglGetPixelScale() * shape.radius * scale * TSShapeInstance::smDetailAdjust * smSizeScale);
   const S32 detail = instance->selectCurrentDetailBySize(pixelSize);
   // Raises a detail index below the limit, so the mask is not drawn from a more detailed level
   // than needed. With detail 0, limit 2 and smallestVisibleDL 1, detail 1 is used. A negative
   // result is left alone.
   if (detail >= 0 && detail < maxDetail)
      instance->setCurrentDetail(getMin(maxDetail, shape.smallestVisibleDL), 1.0f);
   return instance->getCurrentDetail();
}

void Shadow::clearBitBuffer()
{
   // One bit per pixel: a 64 by 64 mask takes 128 words. The buffer still holds the previous
   // shadow's bits, so this must run before the first renderToBitmap of each mask.
   const U32 words = U32(mBitmapSize * mBitmapSize) / 32;
   smBitBuffer.setSize(words);
   if (words)
      std::memset(smBitBuffer.address(), 0, words * sizeof(U32));
}

void Shadow::renderToBitmap(TSShapeInstance* instance, const MatrixF& transform, const Point3F& centre,
                            const Point3F& scale)
{
   // Refuses to draw when the shared buffer is too small for this mask, as when clearBitBuffer has
   // not sized it.
   if (!mBitmap || mBitmapSize <= 0 || smBitBuffer.size() * 32 < U32(mBitmapSize * mBitmapSize))
      return;
   // Turns shape space into mask pixels. With a 64 mask and radius 2, s is 16, so a point 1 unit
   // right of the centre lands at 16 + 32 = 48. Depth along y is scaled but not shifted. Nothing
   // is cleared, so several shapes can add to one mask.
   MatrixF m = mWorldToLight * transform;
   const F32 s = F32(mBitmapSize) / (2.0f * mRadius);
   for (S32 axis = 0; axis < 3; axis++)
      m.setColumn(axis, m.getColumn(axis) * (scale[axis] * s));
   Point3F c;
   mWorldToLight.mulP(centre, &c);
   const Point3F t = m.getPosition();
   const F32 half = F32(mBitmapSize) * 0.5f;
   m.setPosition(Point3F((t.x - c.x) * s + half, (t.y - c.y) * s, (t.z - c.z) * s + half));
   instance->animate();
   instance->renderShadow(instance->getCurrentDetail(), m, mBitmapSize, smBitBuffer.address());
}

void Shadow::uploadBitmap()
{
   if (!mBitmap || smBitBuffer.size() * 32 < U32(mBitmapSize * mBitmapSize))
      return;
   U8* bytes = mBitmap->getWritableBits();
   // Expands each bit to a byte, smoothed if the row asks for it. The refresh afterwards brings
   // the registered texture up to date with the changed bytes.
   if (mFiltered)
      BitRender::expandToBytesSmoothed(reinterpret_cast<const U8*>(smBitBuffer.address()),
                                       reinterpret_cast<U32*>(bytes), mBitmapSize);
   else
      BitRender::expandToBytes(smBitBuffer.address(), bytes, mBitmapSize);
   if (!mTexture.isNull())
      mTexture.refresh();
}

// ---- drawing ----

void Shadow::render()
{
   if (mPartition.empty())
      return;
   const bool lighting = glIsEnabled(GL_LIGHTING) != 0;
   glDisable(GL_LIGHTING);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   // The partition's vertices are in light space, so this matrix places them in the world.
   dglMultMatrix(mLightToWorld);
   glEnable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   // Shadows test against depth but do not write it. The blend multiplies the scene by one minus
   // the source, so a source of 0.5 halves the colour beneath and 0 leaves it as it was.
   glDepthMask(GL_FALSE);
   glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glBindTexture(GL_TEXTURE_2D, mBitmap ? mTexture.getGLName() : smGenericTexture.getGLName());
   const F32 fade = TSMeshRender::getFade();
   if (fade >= 1.0f)
   {
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(4, GL_FLOAT, 0, mPartitionColors.address());
   }
   else
      glColor4f(fade, fade, fade, fade);
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(3, GL_FLOAT, 0, mPartitionVerts.address());
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glTexCoordPointer(2, GL_FLOAT, 0, mPartitionTVerts.address());
   const bool lock = TSMeshRender::lockArraysUsable();
   // Locking comes after the array pointers are set, and the unlock follows the last draw that
   // uses them.
   if (lock)
      glLockArraysEXT(0, GLsizei(mPartitionVerts.size()));
   // The polygons lie on the very surfaces they darken, so they are pulled slightly towards the
   // viewer to avoid depth fighting.
   glEnable(GL_POLYGON_OFFSET_FILL);
   glPolygonOffset(-2.0f, -2.0f);
   for (const DepthSortList::Poly& poly : mPartition)
      glDrawArrays(GL_POLYGON, GLint(poly.vertexStart), GLsizei(poly.vertexCount));
   if (lock)
      glUnlockArraysEXT();
   glPopMatrix();
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
   glDisable(GL_POLYGON_OFFSET_FILL);
   glBlendFunc(GL_ONE, GL_ZERO);
   glDepthMask(GL_TRUE);
   glDisableClientState(GL_COLOR_ARRAY);
   glDisableClientState(GL_VERTEX_ARRAY);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   // Lighting comes back only if it was on at entry; the other states are set to fixed values, not
   // to what they were before.
   if (lighting)
      glEnable(GL_LIGHTING);
}
