// Shadow: the projected shadow one shape casts from one light. The shape is rasterised, seen
// along the light direction, into a small one-bit mask that becomes a luminance texture; the
// texture is projected onto the terrain and interior polygons inside the shadow's volume, and
// those polygons are drawn over the scene with a darkening blend (zero, one minus source
// colour). Small or distant shapes use a generic round texture and no mask at all.
//
// The lighting kit's object-shadow manager owns every shadow and calls, each frame the object
// renders: set the flags and the class-wide strength, computeRadius, prepare; when prepare
// says so and the bitmap is stale, clearBitBuffer, then selectShapeDetail and renderToBitmap
// per shape, and uploadBitmap; last render. A global detail level (setShadowDetailLevel) and
// the quality preference ($pref::LightManager::qfDynamicShadowQuality) scale every shadow.
//
// Light space: x and z span the shadow's square, y runs along the light from the shadow's
// centre. One depth-sort list, one bit buffer and one search volume serve all shadows in turn
// (client render, main thread).
#pragma once

#include "collision/depthSortList.h"
#include "core/color.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"

class GBitmap;
class SceneObject;
class TSShapeInstance;

class Shadow
{
public:
   /// One row of a quality table: from which projected size it applies, how often the mask is
   /// redrawn, its size and filtering, or the generic texture.
   struct DetailRow
   {
      F32 minPixelSize;
      S32 refreshMs;
      S32 bitmapSize;
      S32 filtered;
      bool generic;
   };
   /// One row of the distance table: the key distance, the direction flattening input y and
   /// the length input z.
   struct DistanceRow
   {
      F32 key;
      F32 y;
      F32 z;
   };

   enum
   {
      QualityTables = 7,
      RowsPerTable = 4,
      GenericBitmapSize = 32,
      ReceiverTypeMask = (1 << 2) | (1 << 3), ///< terrain and interiors
   };

   Shadow();
   /// Virtual, as are the operations the owner calls: a test puts a recording shadow in its place.
   virtual ~Shadow();
   Shadow(const Shadow&) = delete;
   Shadow& operator=(const Shadow&) = delete;

   /// The class-wide values derived from the detail level (0..1).
   static void setGlobalShadowDetailLevel(F32 level);
   static F32 getGlobalShadowDetailLevel() { return smShadowDetailLevel; }
   static S32 getMaxShadowShapeDetail() { return smMaxShadowShapeDetail; }
   static F32 getMinShadowPixelSize() { return smMinShadowPixelSize; }
   static F32 getSizeScale() { return smSizeScale; }
   static F32 getDirectionFlattening() { return smDirectionFlattening; }
   static F32 getLengthReduction() { return smLengthReduction; }
   /// The strength of the shadow being cast, in (0.1, 1], set by the owner before prepare.
   static void setShadowStrength(F32 strength) { smShadowStrength = strength; }
   static F32 getShadowStrength() { return smShadowStrength; }
   /// The generic round texture's bitmap (made with the first shadow).
   static const GBitmap* getGenericBitmap();
   static const TextureHandle& getGenericTexture() { return smGenericTexture; }

   /// The quality table of the preference (clamped to 0..6 and written back) and the distance table.
   void setDefaultTables();
   const DetailRow& getDetailRow(F32 pixelSize) const;
   void getDistanceParams(F32 distance, F32* y, F32* z) const;

   virtual void computeRadius(const TSShapeInstance* instance, const Point3F& scale);
   /// The frame's decision: false draws nothing.
   virtual bool prepare(const Point3F& centre, Point3F lightDirection, F32 length, const Point3F& scale, F32 distance,
                F32 fade, TSShapeInstance* instance);
   /// The receiving polygons of the volume, partitioned by the shadow's square.
   void buildPartition(const Point3F& centre, const Point3F& direction, F32 halfWidth, F32 length);
   void setAlpha(F32 fade);

   /// Chooses the instance's detail for the mask (maxDetail below 0: the class-wide maximum).
   virtual S32 selectShapeDetail(TSShapeInstance* instance, F32 distance, F32 scale, S32 maxDetail = -1) const;
   virtual void clearBitBuffer();
   virtual void renderToBitmap(TSShapeInstance* instance, const MatrixF& transform, const Point3F& centre,
                       const Point3F& scale);
   virtual void uploadBitmap();
   virtual void render();

   // Set by the owner before prepare each frame.
   bool mSimple = false;
   bool mCannotAnimate = false;
   bool mCannotMove = false;
   // Kept for the owner, which reads and writes them.
   bool mBitmapStale = false;
   U32 mLastUsed = 0;       ///< real-time tick of the last render
   U32 mLightCacheTime = 0; ///< real-time tick of the last light-direction update
   Point3F mCachedLightDirection = Point3F(0.0f, 0.0f, -1.0f);

   // Read by tests and the owner.
   F32 getRadius() const { return mRadius; }
   S32 getBitmapSize() const { return mBitmapSize; }
   S32 getFiltered() const { return mFiltered; }
   S32 getQualityIndex() const { return mQualityIndex; }
   bool hasOwnBitmap() const { return mBitmap != nullptr; }
   const GBitmap* getBitmap() const { return mBitmap; }
   const Vector<DepthSortList::Poly>& getPartition() const { return mPartition; }
   const Vector<Point3F>& getPartitionVerts() const { return mPartitionVerts; }
   const Vector<Point2F>& getPartitionTVerts() const { return mPartitionTVerts; }
   const Vector<ColorF>& getPartitionColors() const { return mPartitionColors; }
   const MatrixF& getLightToWorld() const { return mLightToWorld; }
   static const Vector<U32>& getBitBuffer() { return smBitBuffer; }

private:
   static void makeGenericTexture();
   /// A receiver's polygons into the shared list (a container search's callback).
   static void gatherReceiver(SceneObject* object, void* key);
   void releaseBitmap();

   GBitmap* mBitmap = nullptr; ///< the texture's own once registered
   TextureHandle mTexture;
   F32 mRadius = 0.0f;
   F32 mInvShadowDistance = 1.0f;
   MatrixF mLightToWorld = MatrixF(true);
   MatrixF mWorldToLight = MatrixF(true);
   Vector<DepthSortList::Poly> mPartition;
   Vector<Point3F> mPartitionVerts;
   Vector<Point2F> mPartitionTVerts;
   Vector<ColorF> mPartitionColors;
   S32 mBitmapSize = 0;
   S32 mFiltered = 0;
   U32 mLastBitmapUpdate = 0;
   S32 mQualityIndex = -1;
   const DistanceRow* mDistanceTable = nullptr;
   U32 mDistanceRows = 0;
   const DetailRow* mQualityRows = nullptr;
   U32 mQualityRowCount = 0;

   static TextureHandle smGenericTexture;
   static GBitmap* smGenericBitmap; ///< the generic texture's bitmap
   static U32 smLiveShadows;
   static F32 smShadowDetailLevel;
   static F32 smSizeScale;
   static S32 smMaxShadowShapeDetail;
   static F32 smMinShadowPixelSize;
   static F32 smDirectionFlattening;
   static F32 smLengthReduction;
   static F32 smShadowStrength;
   static DepthSortList smDepthSortList;
   static Vector<U32> smBitBuffer;
   static Box3F smSearchBox;
   static Point3F smSearchCentre;
   static F32 smSearchRadius;
};
