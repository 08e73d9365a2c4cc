// SceneObject: the base of every object that lives in the 3D world. It owns the object's
// placement (object-to-world matrix, its inverse, a non-uniform scale applied in object space),
// its bounds (object box, world box and sphere, and a second "render" set that clients
// interpolate), its membership in the spatial container of its side and in the zones of its
// scene graph, a few lighting settings and a cache of the ambient light below it.
//
// Two ideas carry the class. The world box always follows from the object box, the scale and
// the placement: every setTransform, setScale and onAdd recomputes it, and an object in a
// container is re-filed in its bins when it moves. And the side decides the world: a ghost
// lives in the client container, any other object in the server one.
//
// The virtual operations below are how containers, scene graphs, collision, ray casts, portals
// and rendering talk to any world object; each has a neutral base behaviour, and the zone and
// portal operations, which only zone managers and portal owners ever receive, assert.
#pragma once

#include "collision/rayInfo.h"
#include "core/color.h"
#include "core/vector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mSphere.h"
#include "sim/netObject.h"

class AbstractPolyList;
class BSPTree;
class Container;
class Convex;
class PlaneF;
class RectI;
class SceneGraph;
class SceneRenderImage;
class SceneState;
struct BSPNode;
struct SceneObjectRef;
struct SceneZoneRef;

/// A place in a container's list of all its objects; the list's own head names no object.
struct SceneObjectLink
{
   SceneObjectLink* next;
   SceneObjectLink* prev;
   SceneObject* object;

   explicit SceneObjectLink(SceneObject* owner = nullptr) : next(this), prev(this), object(owner) {}
   SceneObjectLink(const SceneObjectLink&) = delete;
   SceneObjectLink& operator=(const SceneObjectLink&) = delete;

   void linkAfter(SceneObjectLink* head)
   {
      next = head->next;
      prev = head;
      head->next->prev = this;
      head->next = this;
   }
   void unlink()
   {
      next->prev = prev;
      prev->next = next;
      next = prev = this;
   }
};

class SceneObject : public NetObject
{
   typedef NetObject Parent;
   friend class Container;
   friend class SceneGraph; // files the object in its zones and walks it in traversals
   friend class SceneState; // tests the object's zones for visibility

public:
   /// The ambient colour last sampled below the object, and the colour last handed out.
   struct AmbientCache
   {
      bool valid = false;  // the last sampling found a lit surface below
      bool dirty = false;  // the object moved on the client since
      ColorF sampledColor = ColorF(0.2f, 0.2f, 0.2f, 1.0f);
      U32 hasPrevious = 0; // previousColor holds a colour handed out before
      ColorF previousColor = ColorF(0.2f, 0.2f, 0.2f, 1.0f);
      U32 previousTime = 0; // virtual milliseconds when previousColor was handed out
   };

   /// Room for the zone numbers that getOverlappingZones may write.
   enum
   {
      MaxObjectZones = 128,
   };

   SceneObject();
   ~SceneObject() override;

   DECLARE_CONOBJECT(SceneObject);
   static void registerFields();
   /// Group "Lighting" with the lighting fields, for the classes whose objects the light
   /// manager lights by them.
   static void addLightingFields();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;

   // ---- Virtual operations, in slot order -------------------------------------------------------

   /// Makes every container query skip the object; callers bracket a query with it.
   virtual void disableCollision();
   /// Undoes one disableCollision; never below 0.
   virtual void enableCollision();
   virtual bool isDisplacable() const;
   virtual Point3F getMomentum() const;
   virtual void setMomentum(const Point3F& momentum);
   virtual F32 getMass() const;
   virtual bool displaceObject(const Point3F& displacement);
   /// Turns the object about the centre of its world box by Euler angles (radians) in its own axes.
   virtual void rotateObject(const Point3F& angles);
   virtual void setTransform(const MatrixF& mat);
   virtual void setScale(const Point3F& scale);
   /// The check of a scale field's text, read as the field's type reads it over the current
   /// value: false, with a console error naming the object and the field, when an axis comes
   /// out 0 (placements divide by the scale, and no peer takes such a scale).
   static bool checkScaleText(SimObject* object, const char* field, const Point3F& current, const char* text);
   virtual void setLightingOffset(const F32 offset[4]);
   virtual void setRenderTransform(const MatrixF& mat);
   /// Adds the object's convexes that touch the box to the convex's working list.
   virtual void buildConvex(const Box3F& box, Convex* convex);
   /// Adds the object's polygons inside the box and sphere; true when any were added.
   virtual bool buildPolyList(AbstractPolyList* polyList, const Box3F& box, const SphereF& sphere);
   /// A BSP of the object's collision planes in the box, its nodes taken from the tree; or null.
   virtual BSPNode* buildCollisionBSP(BSPTree* tree, const Box3F& box, const SphereF& sphere);
   /// Segment in object space with the scale removed; on a hit fills t and the object-space
   /// normal.
   virtual bool castRay(const Point3F& start, const Point3F& end, RayInfo* info);
   /// The segment against the object box; start and end as for castRay.
   virtual bool collideBox(const Point3F& start, const Point3F& end, RayInfo* info);
   virtual Point3F getVelocity() const;
   virtual void setVelocity(const Point3F& velocity);
   /// Zone managers write the numbers of their zones that the object's world box overlaps
   /// (room for MaxObjectZones) and answer whether managers further out may hold it too.
   virtual bool getOverlappingZones(SceneObject* object, U32* zones, U32* numZones);
   virtual U32 getPointZone(const Point3F& p);
   virtual bool scopeObject(const Point3F& rootPosition, F32 rootDistance, bool* zoneScopeState);
   virtual void renderObject(SceneState* state, SceneRenderImage* image);
   virtual void reservedOperation(void* first, void* second);
   virtual bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState);
   virtual bool onSceneAdd(SceneGraph* graph);
   virtual void onSceneRemove();
   virtual void onScaleChanged();
   virtual void transformModelview(U32 portalIndex, const MatrixF& oldMV, MatrixF* newMV);
   virtual void transformPosition(U32 portalIndex, Point3F& point);
   virtual bool computeNewFrustum(U32 portalIndex, const F64* oldFrustum, F64 nearPlane, F64 farPlane,
                                  const RectI& oldViewport, F64* newFrustum, RectI& newViewport,
                                  bool flippedMatrix);
   virtual void openPortal(U32 portalIndex, SceneState* currState, SceneState* parentState);
   virtual void closePortal(U32 portalIndex, SceneState* currState, SceneState* parentState);
   virtual void getPortalPlane(U32 portalIndex, PlaneF* plane);
   /// How bright the ground below the object is, smoothed over time; always true.
   virtual bool getLightingAmbientColor(ColorF* color);
   /// True for the free camera: whoever follows it reads its render transform directly.
   virtual bool isCameraObject() const;
   /// True for the lighting kit's light objects, which shapes name in their lightGroupName.
   virtual bool isLightObject() const;

   // ---- Placement and bounds -----------------------------------------------------------------------

   const MatrixF& getTransform() const { return mObjectToWorld; }
   const MatrixF& getWorldTransform() const { return mWorldToObject; }
   const MatrixF& getRenderTransform() const { return mRenderObjectToWorld; }
   const MatrixF& getRenderWorldTransform() const { return mRenderWorldToObject; }
   const Point3F& getScale() const { return mObjectScale; }
   const Box3F& getObjBox() const { return mObjectBox; }
   const Box3F& getWorldBox() const { return mWorldBox; }
   const SphereF& getWorldSphere() const { return mWorldSphere; }
   const Box3F& getRenderWorldBox() const { return mRenderWorldBox; }
   const SphereF& getRenderWorldSphere() const { return mRenderWorldSphere; }
   const F32* getLightingOffset() const { return mLightingOffset; }
   Point3F getPosition() const { return mObjectToWorld.getPosition(); }
   Point3F getRenderPosition() const { return mRenderObjectToWorld.getPosition(); }
   void setPosition(const Point3F& position);
   /// World box and sphere from the object box, the scale and the placement.
   void resetWorldBox();
   /// Whether a world-space box, carried into object space and unscaled, meets the object box:
   /// the first test of a collision query against the object's own shapes.
   bool meetsObjectBox(const Box3F& worldBox) const;
   void resetRenderWorldBox();

   // ---- Membership ---------------------------------------------------------------------------------

   /// Into the container (and scene graph) of the object's side; called by world objects' onAdd
   /// once their boxes are set.
   void addToScene();
   /// Out of the scene graph and the container; called by world objects' onRemove.
   void removeFromScene();
   Container* getContainer() const { return mContainer; }
   SceneGraph* getSceneGraph() const { return mSceneGraph; }
   S32 getCollisionDisableCount() const { return mCollisionDisableCount; }
   bool isGlobalBounds() const { return mGlobalExtent; }
   void setGlobalBounds(bool global) { mGlobalExtent = global; }
   S32 getZoneCount() const { return mZoneCount; }
   /// The first zone of the object's chain of zone references, or null.
   const SceneZoneRef* getZoneRefs() const { return mZoneRefs; }
   /// The first zone number the object manages, -1 when it manages none.
   S32 getFirstZone() const { return mFirstZone; }
   SceneState* getLastRenderState() const { return mLastRenderState; }
   U32 getLastTraversalKey() const { return mLastTraversalKey; }
   S32 getTransformChangeCount() const { return mTransformChangeCount; }
   const AmbientCache& getAmbientCache() const { return mAmbientCache; }

   /// Rebuilds the ghost indices of the lights named by lightGroupName for one connection.
   void resolveLightGhostList(NetConnection* connection);
   /// The lighting fields of a ghost update: the four switches, the ambient colour as four
   /// bytes, the light-map and occlusion switches.
   void writeLightingFields(BitStream* stream) const;
   void readLightingFields(BitStream* stream);
   /// The light ghost list rebuilt for the connection (when there is one), then at most
   /// MaxSentLightGhosts of its indices that fit their field, after a 3-bit count.
   void writeLightGhosts(NetConnection* connection, BitStream* stream);
   void readLightGhosts(BitStream* stream);
   enum
   {
      LightGhostCountBits = 3,
      MaxSentLightGhosts = (1 << LightGhostCountBits) - 1,
   };
   const Vector<S32>& getLightGhostIndices() const { return mLightGhostIndices; }

   /// The client's selected object (targeting): bit 0 of the selection flags.
   bool isSelected() const { return (mSelectionFlags & 1) != 0; }
   void setSelected(bool selected) { mSelectionFlags = U8(selected ? mSelectionFlags | 1 : mSelectionFlags & ~1); }
   /// Bit 1 of the selection flags: the object is under the cursor.
   bool isUnderCursor() const { return (mSelectionFlags & 2) != 0; }
   void setUnderCursor(bool under) { mSelectionFlags = U8(under ? mSelectionFlags | 2 : mSelectionFlags & ~2); }

   // The lighting options the light manager composes an object's base light from.
   bool receivesSunLight() const { return mReceiveSunLight; }
   bool receivesLMLighting() const { return mReceiveLMLighting; }
   bool usesAdaptiveSelfIllumination() const { return mUseAdaptiveSelfIllumination; }
   bool usesCustomAmbientLighting() const { return mUseCustomAmbientLighting; }
   bool hasCustomAmbientSelfIllumination() const { return mCustomAmbientSelfIllumination; }
   const ColorF& getCustomAmbientLighting() const { return mCustomAmbientLighting; }
   bool usesLightingOcclusion() const { return mUseLightingOcclusion; }
   /// Whether the object is lit from the ground below it (outdoors along the sun); classes
   /// that stand on the ground as scenery clear it.
   bool lightsFromGround() const { return mLightFromGround; }

   /// The object's id as a script argument, for the callbacks that world objects make.
   const char* scriptThis() const;

   /// True while getLightingAmbientColor casts its probe ray; the interiors' ray test reads it.
   static bool isAmbientProbe() { return smAmbientProbe; }

protected:
   /// setTransform of an unturned matrix at the position, for a class that keeps the base
   /// setRenderTransform: the same matrices bit for bit, bounds, zones, bins and render copy,
   /// without the general inverse or box transform, the bounds worked out once for both
   /// copies. For objects that move by translation every tick.
   void setTranslation(const Point3F& position);

   /// submitRenderImage for an object drawn as one opaque image that manages no zones: the
   /// first time a traversal of the state reaches it, and while its box lies in a rendered
   /// zone, it queues that image. False, as the traversal goes on past such an object.
   bool submitOpaqueImage(SceneState* state, U32 traversalKey);

   SceneObjectLink mContainerLink;
   bool mLightFromGround = true;
   bool mReceiveLMLighting = true;
   bool mReceiveSunLight = true;
   bool mUseAdaptiveSelfIllumination = false;
   bool mUseCustomAmbientLighting = false;
   bool mCustomAmbientSelfIllumination = false;
   ColorF mCustomAmbientLighting = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
   StringTableEntry mLightGroupName;   // ';'-separated light or light-group names
   Vector<S32> mLightGhostIndices;     // their ghost indices on one connection
   bool mUseLightingOcclusion = true;
   S32 mTransformChangeCount = 0;      // setTransform calls on a ghost
   F32 mLightingDistances[2] = {100.0f, 150.0f};
   bool mLightingKitByte = false;
   AmbientCache mAmbientCache;
   Container* mContainer = nullptr;
   MatrixF mObjectToWorld;
   MatrixF mWorldToObject;
   Point3F mObjectScale;
   F32 mLightingOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // minimum ambient red, green, blue; set when [3] > 0
   Box3F mObjectBox;                  // object space, before scaling
   Box3F mWorldBox;
   SphereF mWorldSphere;
   MatrixF mRenderObjectToWorld;
   MatrixF mRenderWorldToObject;
   Box3F mRenderWorldBox;
   SphereF mRenderWorldSphere;
   SceneZoneRef* mZoneRefs = nullptr;
   SceneObjectRef* mBinRefs = nullptr;
   S32 mBinExtent[4] = {-1, -1, -1, -1}; // bin range last filed under: min x, max x, min y, max y
   U32 mQueryKey = 0;                     // the last container query that visited the object
   S32 mCollisionDisableCount = 0;
   bool mGlobalExtent = false;            // every container query reports the object
   SceneGraph* mSceneGraph = nullptr;
   S32 mFirstZone = -1;                   // first zone this object manages, -1 for none
   S32 mZoneCount = 0;
   S32 mTraversalMark = 0;                // 0 not submitted, 1 being submitted, 2 done
   SceneState* mLastRenderState = nullptr;
   U32 mLastTraversalKey = 0;
   U8 mSelectionFlags = 0;                // bit 0: the client's selected object

private:
   /// What every placement does after the matrices and the world box: the zones, the bins and
   /// a ghost's change count and ambient cache.
   void refileAfterPlacement();
   /// File the object in, or take it out of, its scene graph's zones.
   void zoneInsert();
   void zoneRemove();
   /// The light of the surface a probe ray hit: a terrain's light map or an interior's vertex
   /// colours; false for anything else.
   static bool sampleLitSurface(const RayInfo& hit, ColorF* color);
   /// Samples the lit surface below the world box centre into the ambient cache.
   void sampleAmbientBelow();

   static bool smAmbientProbe;
};
