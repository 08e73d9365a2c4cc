/*
 * Gathers the images of one view, tells which objects can be seen in it and draws the images in an
 * order fit for blending. The constructor stores the view, resets the zone states and builds the
 * fog bands above and below the camera. Objects are then tested against the zones opened since,
 * and images go into lists by translucency and sort type. renderCurrentImages sorts, builds a BSP
 * tree from the plane and point images and draws; insertion has to be over by then, as later
 * images would miss the tree.
 */
#include "sceneGraph/sceneState.h"

#include "dgl/dgl.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sgUtil.h"
#include "sim/sceneObject.h"

#include <algorithm>


// Gives the box as a centre and three half-axes in world space. Scale is applied here, apart from
// the transform: x from -1 to 3 at scale 2 has its middle at 2 and, with a unit column, a
// half-axis 4 long.
void SceneState::getRenderBox(const SceneObject* object, Point3F& centre, Point3F axes[3])
{
   const Box3F& box = object->getObjBox();
   const Point3F& scale = object->getScale();
   const MatrixF& toWorld = object->getRenderTransform();
   Point3F middle = box.getCenter();
   middle.convolve(scale);
   toWorld.mulP(middle, &centre);
   const Point3F half = box.getExtents() * 0.5f;
   axes[0] = toWorld.getColumn(0) * (half.x * scale.x);
   axes[1] = toWorld.getColumn(1) * (half.y * scale.y);
   axes[2] = toWorld.getColumn(2) * (half.z * scale.z);
}

SceneState::SceneState(SceneState* parent, U32 numZones, F64 left, F64 right, F64 bottom, F64 top, F64 nearPlane,
                       F64 farPlane, const RectI& viewport, const Point3F& camera, const MatrixF& worldToCamera,
                       F32 fogDistance, F32 visibleDistance, const ColorF& fogColor, U32 numFogVolumes,
                       const FogVolume* fogVolumes, const TextureHandle& environmentMap, F32 visibleDistanceMod)
   : mCameraPosition(camera), mNearPlane(nearPlane), mFarPlane(farPlane), mVisibleDistanceMod(visibleDistanceMod),
     mParent(parent), mFogColor(fogColor), mFogDistance(fogDistance), mVisibleDistance(visibleDistance),
     mNumFogVolumes(numFogVolumes), mFogVolumes(fogVolumes), mEnvironmentMap(environmentMap),
     mWorldToCamera(worldToCamera)
{
   mBaseZoneState.frustum[0] = left;
   mBaseZoneState.frustum[1] = right;
   mBaseZoneState.frustum[2] = bottom;
   mBaseZoneState.frustum[3] = top;
   mBaseZoneState.viewport = viewport;
   mZoneStates.setSize(numZones);
   for (ZoneState& zone : mZoneStates)
      zone = ZoneState();
   // Equal distances would divide by zero. getHaze does not reach the multiplication then, since
   // it returns 0 up to that distance and 1 beyond it.
   mFogInvRange = visibleDistance != fogDistance ? 1.0f / (visibleDistance - fogDistance) : 1000.0f;
   setupFog();

   mOpaqueImages.reserve(128);
   mPlaneImages.reserve(128);
   mPointImages.reserve(128);
   mFirstImages.reserve(32);
   mLastImages.reserve(32);
   mBSPNodes.reserve(64);
   // The root leaf has to exist even without plane images, because point insertion and drawing
   // both start at node 0.
   mBSPNodes.push_back(BSPNode());
}

// The state owns its child states and its images, so an inserted image must come from new and be
// inserted just once.
SceneState::~SceneState()
{
   for (SceneState* child : mChildStates)
      delete child;
   for (Vector<SceneRenderImage*>* list : {&mOpaqueImages, &mPlaneImages, &mPointImages, &mFirstImages, &mLastImages})
      for (SceneRenderImage* image : *list)
         delete image;
}

// Fills poly[0] alone, which is all the geometry that point insertion and the distance sort in
// renderBSP read.
void SceneState::insertTranslucentImage(SceneObject* object, S32 sortType)
{
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = object;
   image->isTranslucent = true;
   image->sortType = sortType;
   setImageRefPoint(object, image);
   insertRenderImage(image);
}

void SceneState::insertRenderImage(SceneRenderImage* image)
{
   // For opaque images sortType does not pick a list; it is the first sort key in
   // renderCurrentImages.
   if (!image->isTranslucent)
   {
      mOpaqueImages.push_back(image);
      return;
   }
   switch (image->sortType)
   {
      case SceneRenderImage::SortPlane:
         mPlaneImages.push_back(image);
         break;
      case SceneRenderImage::SortPoint:
         mPointImages.push_back(image);
         break;
      case SceneRenderImage::SortFirst:
         mFirstImages.push_back(image);
         break;
      default:
         mLastImages.push_back(image);
         break;
   }
}

// An object counts as visible if one open zone holding it does not reject its box; an object in no
// zone is never visible. The five planes are the four sides and the far base, so nothing is
// rejected for being nearer than the near plane.
bool SceneState::isObjectRendered(const SceneObject* object)
{
   for (const SceneZoneRef* ref = object->mZoneRefs; ref; ref = ref->nextOfObject)
   {
      // The zone array was sized at construction, so a reference outside it must not be used as an
      // index.
      if (ref->zone < 0 || U32(ref->zone) >= mZoneStates.size())
         continue;
      ZoneState& zone = mZoneStates[ref->zone];
      if (!zone.render)
         continue;
      if (!zone.clipPlanesSet)
         setupClipPlanes(zone);
      if (object->isGlobalBounds())
         return true;

      Point3F centre, axes[3];
      getRenderBox(object, centre, axes);
      bool inside = true;
      for (U32 p = 0; p < 5 && inside; p++)
         inside = SGUtil::boxSide(zone.clipPlanes[p], centre, axes) != -1;
      if (inside)
         return true;
   }
   return false;
}

// Finds the point of the object's box nearest the camera, by clamping the camera in unscaled
// object space. A local camera x of 10 at scale 2 becomes 5, is clamped to a box maximum of 3 and
// scales back to 6. A camera inside the box gives its own position. No scale component may be
// zero.
void SceneState::setImageRefPoint(const SceneObject* object, SceneRenderImage* image) const
{
   const Point3F& scale = object->getScale();
   Point3F p;
   object->getRenderWorldTransform().mulP(mCameraPosition, &p);
   p.x /= scale.x;
   p.y /= scale.y;
   p.z /= scale.z;
   const Box3F& box = object->getObjBox();
   p.setMax(box.min);
   p.setMin(box.max);
   p.convolve(scale);
   object->getRenderTransform().mulP(p, &image->poly[0]);
}

void SceneState::setupBaseProjection()
{
   // The largest U32 is beyond any zone index, which makes setupZoneProjection fall back to the
   // base state.
   setupZoneProjection(U32(-1));
}

void SceneState::setupObjectProjection(const SceneObject*)
{
   setupBaseProjection();
}

// Leaves GL in modelview mode with the modelview matrix itself untouched, so callers can go on
// drawing.
void SceneState::setupZoneProjection(U32 zone)
{
   const ZoneState& state = zone < mZoneStates.size() ? mZoneStates[zone] : mBaseZoneState;
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   dglSetFrustum(state.frustum[0], state.frustum[1], state.frustum[2], state.frustum[3], mNearPlane, mFarPlane,
                 dglIsOrtho());
   glMatrixMode(GL_MODELVIEW);
   dglSetViewport(state.viewport);
}

void SceneState::setupClipPlanes(ZoneState& zone)
{
   // Frustum edges are measured on the near plane, so far/near scales them to the far plane: with
   // near 0.1 and far 500 the ratio is 5000 and a left edge of -0.1 becomes -500. Camera space
   // looks along +y with z up.
   const F32 ratio = F32(mFarPlane / mNearPlane);
   const F32 farDist = F32(mFarPlane);
   Point3F corners[4] = {
      Point3F(ratio * F32(zone.frustum[0]), farDist, ratio * F32(zone.frustum[3])),
      Point3F(ratio * F32(zone.frustum[0]), farDist, ratio * F32(zone.frustum[2])),
      Point3F(ratio * F32(zone.frustum[1]), farDist, ratio * F32(zone.frustum[3])),
      Point3F(ratio * F32(zone.frustum[1]), farDist, ratio * F32(zone.frustum[2])),
   };
   MatrixF cameraToWorld = mWorldToCamera;
   cameraToWorld.inverse();
   for (Point3F& corner : corners)
      cameraToWorld.mulP(corner);
   // Corners: 0 top left, 1 bottom left, 2 top right, 3 bottom right. The pyramid's base is the
   // far plane.
   SGUtil::buildPyramidPlanes(zone.clipPlanes, mCameraPosition, corners[0], corners[2], corners[1], corners[3]);
   // isObjectRendered reuses the planes while this is set, so the zone's frustum must be final
   // before the first test against it.
   zone.clipPlanesSet = true;
}

void SceneState::insertTransformPortal(SceneObject* owner, U32 portalIndex, U32 zone, const Point3F& traverseStart,
                                       bool flipCull)
{
   mTransformPortals.push_back({owner, portalIndex, zone, traverseStart, flipCull});
}

// With a null owner, renderCurrentImages draws without a portal clip plane.
void SceneState::setPortal(SceneObject* owner, S32 index)
{
   mPortalOwner = owner;
   mPortalIndex = index;
}

// ---- Fog --------------------------------------------------------------------------------------------

void SceneState::setupFog()
{
   const F32 cameraZ = mCameraPosition.z;
   // Fog gained per unit of distance: percentage 1 over a visible distance of 100 with modifier
   // 0.5 gives 0.02, opaque after 50 units. A reach of zero gives no fog instead of a division by
   // zero.
   auto factorOf = [&](const FogVolume& volume) {
      const F32 reach = volume.visibleDistance * mVisibleDistanceMod;
      return reach > 0 ? volume.percentage / reach : 0.0f;
   };

   // Bands run outward from the camera and rely on volumes listed from low to high. With the
   // camera at 50 and volumes 0 to 20 and 60 to 100, going up gives 10 clear then 40 of fog; going
   // down gives 30 clear then 20 of fog.
   F32 z = cameraZ;
   for (U32 i = 0; i < mNumFogVolumes; i++)
   {
      const FogVolume& volume = mFogVolumes[i];
      if (volume.maxHeight <= cameraZ)
         continue;
      if (z < volume.minHeight)
      {
         mUpFogBands.push_back({false, volume.minHeight - z, 0, ColorF()});
         z = volume.minHeight;
      }
      mUpFogBands.push_back({true, volume.maxHeight - z, factorOf(volume), volume.color});
      z = volume.maxHeight;
   }

   // Stays -1 when no volume starts below the camera, which leaves the downward list empty.
   S32 last = -1;
   for (U32 i = 0; i < mNumFogVolumes; i++)
      if (mFogVolumes[i].minHeight < cameraZ)
         last = S32(i);
   z = cameraZ;
   for (S32 i = last; i >= 0; i--)
   {
      const FogVolume& volume = mFogVolumes[i];
      if (z > volume.maxHeight)
      {
         mDownFogBands.push_back({false, z - volume.maxHeight, 0, ColorF()});
         z = volume.maxHeight;
      }
      mDownFogBands.push_back({true, z - volume.minHeight, factorOf(volume), volume.color});
      z = volume.minHeight;
   }
}

F32 SceneState::getHaze(F32 dist) const
{
   if (dist <= mFogDistance)
      return 0.0f;
   if (dist > mVisibleDistance)
      return 1.0f;
   // t runs from -1 to 0, so haze rises steeply first and levels off at 1. With fog from 250 and
   // visibility 500, a distance of 375 gives t = -0.5 and haze 0.75.
   const F32 t = (dist - mFogDistance) * mFogInvRange - 1.0f;
   return 1.0f - t * t;
}

// Splits the ray among the bands in proportion to height. For dist 100 and dz 40, a clear band 10
// deep takes 25 units; the remaining 75 in fog of factor 0.01 add 0.75. Whatever lies past the
// last band adds nothing, and the sum is not capped.
F32 SceneState::getFog(F32 dist, F32 dz) const
{
   const Vector<FogBand>& bands = dz >= 0 ? mUpFogBands : mDownFogBands;
   F32 h = mFabs(dz);
   F32 sum = 0.0f;
   for (const FogBand& band : bands)
   {
      if (band.depth > h)
      {
         if (band.isFog)
            sum += dist * band.factor;
         break;
      }
      const F32 part = dist * band.depth / h;
      if (band.isFog)
         sum += part * band.factor;
      dist -= part;
      h -= band.depth;
   }
   return sum;
}

F32 SceneState::getHazeAndFog(F32 dist, F32 dz) const
{
   if (dist > mVisibleDistance)
      return 1.0f;
   // Both terms together can pass 1, hence the cap.
   return getMin(getHaze(dist) + getFog(dist, dz), 1.0f);
}

// Makes the same walk as getFog but keeps the amounts apart by colour, so the two must change
// together. Haze is left out, amounts are not capped, and out needs room for each fog band in the
// chosen direction.
void SceneState::getFogColors(F32 dist, F32 dz, FogColorAmount* out, U32& count) const
{
   count = 0;
   const Vector<FogBand>& bands = dz >= 0 ? mUpFogBands : mDownFogBands;
   F32 h = mFabs(dz);
   // One entry per band at most; a ray crosses each band once.
   for (const FogBand& band : bands)
   {
      if (band.depth > h)
      {
         if (band.isFog)
            out[count++] = {band.color.red, band.color.green, band.color.blue, dist * band.factor};
         break;
      }
      const F32 part = dist * band.depth / h;
      if (band.isFog)
         out[count++] = {band.color.red, band.color.green, band.color.blue, part * band.factor};
      dist -= part;
      h -= band.depth;
   }
}

// Tells whether a box wholly above or below the camera shows through, looking at no more than the
// first two bands. nearDist and farDist are the heights from the camera to its nearer and farther
// edge; dist is taken as the ray length to the nearer one. True means that some tested ray stays
// below full fog.
bool SceneState::bandTest(F32 dist, F32 haze, F32 nearDist, F32 farDist, const Vector<FogBand>& bands) const
{
   if (bands.empty())
      return true;
   const FogBand* finalBand = &bands[0];
   const FogBand& first = bands[0];
   if (!first.isFog)
   {
      if (nearDist < first.depth)
         return true;
      if (bands.size() < 2)
         return true;
      const FogBand& second = bands[1];
      const F32 m = first.depth;
      if (nearDist <= m + second.depth)
      {
         // Just the part of the ray past the clear band is fogged: dist 100, clear depth 10 and
         // nearDist 20 leave 50 units in fog.
         if (haze + dist * second.factor * (nearDist - m) / nearDist < 1.0f)
            return true;
         // The far edge lies in the same fog band, so a ray to it is fogged at least as much.
         if (m + second.depth > farDist)
            return false;
      }
      finalBand = &second;
   }
   else if (nearDist < first.depth)
   {
      if (first.factor * dist + haze < 1.0f)
         return true;
      if (first.depth > farDist)
         return false;
   }
   if (farDist <= 0.0f)
      return true;
   // The far edge can show where the near one does not, since a steeper ray leaves the band
   // sooner. With dist 50, nearDist 30 and farDist 42 the slant is 58; a band 21 deep covers half
   // of it, 29 units, against 35 on the way to the near edge.
   const F32 slant = mSqrt(getMax(farDist * farDist + dist * dist - nearDist * nearDist, 0.0f));
   return haze + slant * (finalBand->depth / farDist) * finalBand->factor < 1.0f;
}

bool SceneState::isBoxVisibleThroughFog(F32 dist, F32 top, F32 bottom) const
{
   F32 haze = 0.0f;
   if (dist > mFogDistance)
   {
      const F32 t = (dist - mFogDistance) * mFogInvRange - 1.0f;
      haze = 1.0f - t * t;
   }
   const F32 z = mCameraPosition.z;
   if (z > top)
      return bandTest(dist, haze, z - top, z - bottom, mDownFogBands);
   if (z < bottom)
      return bandTest(dist, haze, bottom - z, top - z, mUpFogBands);

   // The camera is level with the box. Unless it has fog directly above it and bands on both
   // sides, the box counts as visible.
   if (mUpFogBands.empty() || mDownFogBands.empty() || !mUpFogBands[0].isFog)
      return true;
   const FogBand& up = mUpFogBands[0];
   if (haze + dist * up.factor < 1.0f)
      return true;
   // From here dist is the horizontal leg: rays to the top and then the bottom edge are tried,
   // counting just the share inside the camera's own band.
   const F32 u = top - z;
   if (up.depth < u && u > 0.0f && haze + mSqrt(u * u + dist * dist) * (up.depth / u) * up.factor < 1.0f)
      return true;
   const FogBand& down = mDownFogBands[0];
   const F32 o = z - bottom;
   if (down.depth > o || o <= 0.0f)
      return false;
   return haze + mSqrt(o * o + dist * dist) * (down.depth / o) * down.factor < 1.0f;
}

// ---- Drawing ----------------------------------------------------------------------------------------

void SceneState::renderImage(SceneRenderImage* image)
{
   image->obj->renderObject(this, image);
}

// Pushes a polygon's plane down to the leaves and splits them. attach says whether this branch may
// keep the image for drawing; branches without it still split space but draw nothing.
void SceneState::insertPlaneImage(U16 nodeIndex, SceneRenderImage* image, bool attach)
{
   for (;;)
   {
      if (mBSPNodes[nodeIndex].front == NoChild)
      {
         // A leaf becomes a splitting node with two new leaves.
         const U16 front = U16(mBSPNodes.size());
         mBSPNodes.push_back(BSPNode());
         mBSPNodes.push_back(BSPNode());
         // Looked up after both insertions, because growing the array can move its nodes.
         BSPNode& node = mBSPNodes[nodeIndex];
         node.plane = image->plane;
         node.front = front;
         node.back = U16(front + 1);
         if (attach)
            node.planeImage = image;
         return;
      }
      const PlaneF plane = mBSPNodes[nodeIndex].plane;
      F32 dists[4];
      U32 inFront = 0;
      F32 sum = 0;
      for (U32 i = 0; i < 4; i++)
      {
         dists[i] = plane.distToPlane(image->poly[i]);
         sum += dists[i];
         // Corners on the plane count as in front, so a coplanar polygon goes to the front side
         // whole.
         if (dists[i] >= 0)
            inFront++;
      }
      if (inFront == 4)
         nodeIndex = mBSPNodes[nodeIndex].front;
      else if (inFront == 0)
         nodeIndex = mBSPNodes[nodeIndex].back;
      else
      {
         // The polygon splits both sides and is drawn once, on the side holding more of it.
         const bool frontHolds = sum >= 0;
         insertPlaneImage(mBSPNodes[nodeIndex].front, image, attach && frontHolds);
         attach = attach && !frontHolds;
         nodeIndex = mBSPNodes[nodeIndex].back;
      }
   }
}

void SceneState::insertPointImage(SceneRenderImage* image)
{
   U16 nodeIndex = 0;
   while (mBSPNodes[nodeIndex].front != NoChild)
   {
      const BSPNode& node = mBSPNodes[nodeIndex];
      nodeIndex = node.plane.distToPlane(image->poly[0]) >= 0 ? node.front : node.back;
   }
   image->nextInLeaf = mBSPNodes[nodeIndex].pointImages;
   mBSPNodes[nodeIndex].pointImages = image;
}

// Planes must all go in first: renderBSP reads point images in leaves alone, so a leaf split after
// receiving some would lose them.
void SceneState::buildTranslucentBSP()
{
   for (SceneRenderImage* image : mPlaneImages)
      insertPlaneImage(0, image, true);
   for (SceneRenderImage* image : mPointImages)
      insertPointImage(image);
}

// Draws back to front: the side away from the camera, then the node's own polygon, then the
// camera's side.
void SceneState::renderBSP(U16 nodeIndex)
{
   const BSPNode& node = mBSPNodes[nodeIndex];
   if (node.front == NoChild)
   {
      Vector<SceneRenderImage*> leaf;
      for (SceneRenderImage* image = node.pointImages; image; image = image->nextInLeaf)
      {
         image->pointDistance = (image->poly[0] - mCameraPosition).lenSquared();
         leaf.push_back(image);
      }
      // Farthest first; at equal distance the higher tieBreak is drawn earlier and the lower one
      // ends on top.
      std::stable_sort(leaf.begin(), leaf.end(), [](const SceneRenderImage* a, const SceneRenderImage* b) {
         if (a->pointDistance != b->pointDistance)
            return a->pointDistance > b->pointDistance;
         return a->tieBreak > b->tieBreak;
      });
      for (SceneRenderImage* image : leaf)
         renderImage(image);
      return;
   }
   const U16 front = node.front, back = node.back;
   SceneRenderImage* planeImage = node.planeImage;
   const bool cameraInFront = node.plane.distToPlane(mCameraPosition) >= 0;
   renderBSP(cameraInFront ? back : front);
   if (planeImage)
      renderImage(planeImage);
   renderBSP(cameraInFront ? front : back);
}

// Call at most once per state, since a second call would insert the images into the same tree
// again.
void SceneState::renderCurrentImages()
{
   // Within a sort type, images with equal texture keys end up side by side, which saves texture
   // changes.
   std::stable_sort(mOpaqueImages.begin(), mOpaqueImages.end(),
                    [](const SceneRenderImage* a, const SceneRenderImage* b) {
                       if (a->sortType != b->sortType)
                          return a->sortType < b->sortType;
                       return a->textureSortKey < b->textureSortKey;
                    });
   std::stable_sort(mPointImages.begin(), mPointImages.end(),
                    [](const SceneRenderImage* a, const SceneRenderImage* b) {
                       return a->textureSortKey < b->textureSortKey;
                    });
   // The largest polygons go in first and so become the upper splits of the tree.
   std::stable_sort(mPlaneImages.begin(), mPlaneImages.end(),
                    [](const SceneRenderImage* a, const SceneRenderImage* b) { return a->polyArea > b->polyArea; });
   buildTranslucentBSP();

   if (mPortalOwner)
   {
      PlaneF plane;
      mPortalOwner->getPortalPlane(U32(mPortalIndex), &plane);
      if (mFlipCull)
         plane.neg();
      const GLdouble equation[4] = {plane.x, plane.y, plane.z, plane.d};
      // OpenGL transforms the equation by the modelview matrix current at this call, still the
      // caller's here. Moving this below dglLoadMatrix could put the plane elsewhere.
      glClipPlane(GL_CLIP_PLANE0, equation);
      glEnable(GL_CLIP_PLANE0);
   }

   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglLoadMatrix(mWorldToCamera);

   for (SceneRenderImage* image : mOpaqueImages)
      renderImage(image);
   for (SceneRenderImage* image : mFirstImages)
      renderImage(image);
   renderBSP(0);
   for (SceneRenderImage* image : mLastImages)
      renderImage(image);

   // Drawing an image may leave another matrix mode set, and the pop has to act on the modelview
   // stack.
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   if (mPortalOwner)
      glDisable(GL_CLIP_PLANE0);
}
