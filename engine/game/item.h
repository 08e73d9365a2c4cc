// Item: a shape-based object that can be picked up, thrown and dropped (ammunition, health
// packs, weapons lying in the world), and ItemData, its datablock.
//
// A static item never moves (it may spin on clients, "rotate"). A free item falls under
// gravity when its datablock asks for it (useGravity), bounces off terrain, interiors, static
// shapes, players and vehicles with its own friction and elasticity, sticks to terrain and
// interiors when sticky ("onStickyCollision"), comes to rest below 0.15 units per second and,
// on the server, is woken again every 65 ticks so that it falls if its support went away.
// Each tick it casts one ray over its whole travel first, then sweeps its box through the
// convexes near it in up to three passes. A thrown item ignores its thrower (the collision
// object) for 15 ticks. It tells the script when it enters or leaves liquid.
//
// Clients simulate items too. The server's position updates are spread over a few ticks (a
// warp, $Item::minWarpTicks and $Item::maxWarpTicks) or absorbed into the tick being drawn.
// An item may carry a constant or pulsing point light.
#pragma once

#include "collision/boxConvex.h"
#include "game/shapeBase.h"
#include "lightingSystem/lightManager.h"

class ItemData : public ShapeBaseData
{
   typedef ShapeBaseData Parent;

public:
   enum LightType
   {
      NoLight,
      ConstantLight,
      PulsingLight,
      NumLightTypes,
   };

   ItemData();
   DECLARE_CONOBJECT(ItemData);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;

   StringTableEntry pickUpName;
   F32 friction = 0.0f;
   F32 elasticity = 0.0f;
   bool sticky = false;
   F32 gravityMod = 1.0f;
   F32 maxVelocity = -1.0f;
   bool useGravity = false;
   S32 lightType = NoLight;
   ColorF lightColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   S32 lightTime = 1000; ///< milliseconds, half the pulse; not above 0 shines constantly
   F32 lightRadius = 10.0f;
   bool lightOnlyStatic = false;

private:
   bool mBadPacket = false; // unpackData read a value the datablock refuses
};

class Item : public ShapeBase
{
   typedef ShapeBase Parent;

public:
   enum ItemMasks
   {
      SnapMask = Parent::NoWarpMask,                     // 1 << 8
      CollisionObjectMask = Parent::NextFreeMask << 1,   // 1 << 27
      PositionMask = Parent::NextFreeMask << 2,          // 1 << 28
      RotationMask = Parent::NextFreeMask << 3,          // 1 << 29
      NextFreeMask = Parent::NextFreeMask << 4,
   };

   enum
   {
      CollisionTimeoutTicks = 15,
      RestWakeTicks = 64, ///< a resting item wakes in the tick after this many
      MaxSweepPasses = 3,
   };

   static constexpr F32 Gravity = -20.0f;
   static constexpr F32 RestSpeed = 0.15f;
   static constexpr U32 CollisionMask = TerrainObjectType | InteriorObjectType | StaticShapeObjectType |
                                        PlayerObjectType | VehicleObjectType | StaticTSObjectType;

   Item();
   ~Item() override;
   DECLARE_CONOBJECT(Item);
   static void registerFields();
   /// Binds $Item::minWarpTicks and $Item::maxWarpTicks.
   static void bindVariables();

   bool onAdd() override;
   void onRemove() override;
   void onDeleteNotify(SimObject* object) override;
   void registerLights(LightManager* manager, bool lightingScene) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void setTransform(const MatrixF& transform) override;
   void buildConvex(const Box3F& box, Convex* convex) override;
   bool buildPolyList(AbstractPolyList* polyList, const Box3F& box, const SphereF& sphere) override;
   Point3F getVelocity() const override { return mVelocity; }
   void setVelocity(const Point3F& velocity) override;
   /// Takes only an ItemData.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void processTick(const Move* move) override;
   void interpolateBetweenTicks(F32 delta) override;
   /// The velocity becomes impulse / mass; the position is not used.
   void applyImpulse(const Point3F& position, const Point3F& impulse) override;
   /// A destroyed item is not drawn (itemRender.cpp).
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   /// A rotating item turns about z once every 3 seconds of simulation time.
   void renderImage(SceneState* state, SceneRenderImage* image) override;

   /// False when the object is no ShapeBase; else it is ignored for 15 ticks.
   bool setCollisionTimeout(SimObject* object);

   ItemData* getItemData() const { return mItemData; }
   bool isStatic() const { return mStatic; }
   bool isRotating() const { return mRotate; }
   bool isAtRest() const { return mAtRest; }
   ShapeBase* getCollisionObject() const { return mCollisionObject; }
   const Point3F& getLastStickyPos() const { return mStickyCollisionPos; }
   const Point3F& getLastStickyNormal() const { return mStickyCollisionNormal; }
   S32 getWarpTicks() const { return mDelta.warpTicks; }
   /// The point light's strength now (0 without one), before it is scaled into the colour.
   F32 getLightIntensity() const;

   static F32 sMinWarpTicks;
   static S32 sMaxWarpTicks;

private:
   void updateVelocity(F32 dt);
   void updateWorkingCollisionSet(F32 dt);
   void updatePos(F32 dt);
   /// The bounce off a surface of normal n at approach speed b: the velocity changes in place.
   void bounce(Point3F& v, const Point3F& n, F32 b) const;
   void clearCollisionObject();

   ItemData* mItemData = nullptr;
   bool mCollidable = false;
   bool mStatic = false;
   bool mRotate = false;

   Point3F mVelocity = Point3F(0.0f, 0.0f, 0.0f);
   bool mAtRest = false;
   S32 mAtRestCounter = 0;
   ShapeBase* mCollisionObject = nullptr; // with a delete notification
   S32 mCollisionTimeout = 0;
   Point3F mStickyCollisionPos = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mStickyCollisionNormal = Point3F(0.0f, 0.0f, 0.0f);
   bool mInLiquid = false;

   struct StateDelta
   {
      Point3F pos = Point3F(0.0f, 0.0f, 0.0f);      // at the end of the last tick
      Point3F posVec = Point3F(0.0f, 0.0f, 0.0f);   // from the end back to the start of the tick
      F32 dt = 0.0f;                                // the fraction of the tick still drawn
      S32 warpTicks = 0;
      Point3F warpOffset = Point3F(0.0f, 0.0f, 0.0f); // position change per warp tick
   } mDelta;

   OrthoBoxConvex mConvex;
   Convex mConvexList; // this item's convexes that others' working lists name
   Box3F mWorkingQueryBox;
   SimTime mPulseStartTime = 0;
   LightRecord mLight;
};
