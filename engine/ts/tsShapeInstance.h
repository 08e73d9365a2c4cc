// TSShapeInstance: one drawable, animatable copy of a shared TSShape. Every world object that
// shows a shape owns one. The instance keeps what differs per copy: the node transforms of the
// current pose, one record per shape object and per decal (visibility, mesh frame, material
// frame), the frames of animated (frame-list) materials, the animation threads and the state
// that blends them, the detail level being drawn, its material list (the shape's own, or a
// private copy made for re-skinning), and per-instance render settings (alpha, environment map,
// override texture, render scale).
//
// The pose is only as current as the last animate(): owners advance their threads, then
// animate, before they draw or query collision. animate() works per sub-shape and only on what
// the dirty flags mark (0x01 transforms, 0x02 visibility, 0x04 frames, 0x08 material frames,
// 0x10 decals, 0x20 frame-list materials, 0x40 thread order).
//
// Threads refer to their sequence by index, checked against the shape's count, so sequences
// imported later never leave a thread pointing at freed records. The animation scratch and the
// render state are process-wide and main-thread only.
//
// The shape preferences ($pref::TS::...) live here and are bound at start-up; the shape reader
// consults two of them (levels not loaded, triangle lists).
#pragma once

#include "core/color.h"
#include "core/resManager.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "ts/tsMemberSet.h"
#include "ts/tsShape.h"

class AbstractPolyList;
class GBitmap;
class NetStringHandle;
class TSMaterialList;
class TSMesh;
class TSThread;
struct ConvexFeature;
struct DetailRecord;
struct RayInfo;

class TSShapeInstance
{
public:
   /// Dirty bits, one word per sub-shape.
   enum DirtyFlags : U32
   {
      TransformDirty = 0x01,
      VisDirty = 0x02,
      FrameDirty = 0x04,
      MatFrameDirty = 0x08,
      DecalDirty = 0x10,
      IflDirty = 0x20,
      ThreadDirty = 0x40,
      AllDirtyMask = 0x7f,
   };

   /// Per-node animation state bits (setNodeAnimationState).
   enum NodeState : U32
   {
      MaskNodeRotation = 0x01,  ///< the default rotation stays
      MaskNodePosX = 0x02,      ///< the default x translation stays
      MaskNodePosY = 0x04,
      MaskNodePosZ = 0x08,
      MaskNodeBlend = 0x10,     ///< blend sequences leave the node alone
      MaskNodeHandsOff = 0x20,  ///< the owner keeps the node's transform
      MaskNodeCallback = 0x40,  ///< the node callback sets the transform
      MaskNodeAllPos = MaskNodePosX | MaskNodePosY | MaskNodePosZ,
   };

   /// The part of a shape object or decal that an instance keeps. Slots answer nothing for an
   /// object detail number outside the record's meshes or a missing mesh.
   struct ObjectInstance
   {
      virtual ~ObjectInstance() = default;

      S32 nodeIndex = -1;            ///< -1: hangs on no node
      TSMesh* const* meshList = nullptr; ///< the record's run of shape meshes, one per object detail
      S32 numMeshes = 0;

      TSMesh* getMesh(S32 objectDetail) const
      {
         return meshList && objectDetail >= 0 && objectDetail < numMeshes ? meshList[objectDetail] : nullptr;
      }

      virtual void render(S32 objectDetail, TSMaterialList* materials) = 0;
      virtual void renderEnvironmentMap(S32, TSMaterialList*) {}
      virtual void renderDetailMap(S32, TSMaterialList*) {}
      virtual void renderFog(S32, TSMaterialList*) {}
      virtual void renderLightMap(S32, TSMaterialList*) {}
      virtual bool buildPolyList(S32, AbstractPolyList*, U32&) { return false; }
      virtual bool getFeatures(S32, const MatrixF&, const Point3F&, ConvexFeature*, U32&) { return false; }
      virtual bool support(S32, const Point3F&, F32*, Point3F*) { return false; }
      virtual bool castRay(S32, const Point3F&, const Point3F&, RayInfo*) { return false; }

      /// Makes the node transform the one on the GL matrix stack (pushed only when it changes).
      void setupNodeTransform() const;
   };

   struct MeshObjectInstance : ObjectInstance
   {
      const TSShape::Object* object = nullptr;
      S32 frame = 0;
      S32 matFrame = 0;
      F32 visible = 1.0f;

      /// The mesh to draw or query at the detail: null when hidden (visibility 0.01 or less).
      TSMesh* getShownMesh(S32 objectDetail) const;

      void render(S32 objectDetail, TSMaterialList* materials) override;
      void renderEnvironmentMap(S32 objectDetail, TSMaterialList* materials) override;
      void renderDetailMap(S32 objectDetail, TSMaterialList* materials) override;
      void renderFog(S32 objectDetail, TSMaterialList* materials) override;
      void renderLightMap(S32 objectDetail, TSMaterialList* materials) override;
      bool buildPolyList(S32 objectDetail, AbstractPolyList* list, U32& surfaceKey) override;
      bool getFeatures(S32 objectDetail, const MatrixF& mat, const Point3F& n, ConvexFeature* cf,
                       U32& surfaceKey) override;
      bool support(S32 objectDetail, const Point3F& v, F32* currMaxDP, Point3F* currSupport) override;
      bool castRay(S32 objectDetail, const Point3F& start, const Point3F& end, RayInfo* info) override;

   private:
      /// Runs draw with the render scale applied around it when it is on.
      template <class F> void withRenderScale(F draw) const;
   };

   struct DecalObjectInstance : ObjectInstance
   {
      MeshObjectInstance* targetObject = nullptr;
      const TSShape::Decal* decalObject = nullptr;
      S32 frame = 0;

      void render(S32 objectDetail, TSMaterialList* materials) override;
   };

   /// An animated material: the frame-list record and the frame shown (-1 before animation).
   struct IflMaterialInstance
   {
      const TSShape::IflMaterial* iflMaterial;
      S32 frame;
   };

   typedef void (*NodeCallback)(TSShapeInstance* instance, MatrixF& transform, S32 node, void* data);

   /// Locks the resource for the instance's life and builds the instance; with loadMaterials
   /// its textures, frame lists and billboards are loaded (from the shape file's directory).
   TSShapeInstance(const ResourceHandle<TSShape>& shape, bool loadMaterials = true);
   /// An instance of a shape that the caller keeps alive; materials load from path.
   TSShapeInstance(TSShape* shape, bool loadMaterials = true, const char* path = "");
   virtual ~TSShapeInstance();
   TSShapeInstance(const TSShapeInstance&) = delete;
   TSShapeInstance& operator=(const TSShapeInstance&) = delete;

   /// Binds the shape preferences; clears the fog-texture state and turns decals on.
   static void init();
   /// Releases the fog texture (shutdown).
   static void destroy();

   TSShape* getShape() const { return mShape; }
   const ResourceHandle<TSShape>& getShapeResource() const { return mShapeResource; }
   /// The directory the instance's materials come from ("" for none).
   const char* getPath() const { return mPath; }

   // ---- materials and skins ----
   void setMaterialList(TSMaterialList* list);
   TSMaterialList* getMaterialList() const { return mMaterialList; }
   /// Once per instance: replaces the list by a private copy.
   void cloneMaterialList();
   bool ownMaterialList() const { return mOwnMaterialList; }
   /// Re-textures every material whose name holds "base." with the skin in its place.
   void reSkin(const NetStringHandle& skin);
   /// reSkin by the skin's text ("" or null: "base").
   void reSkin(const char* skin);

   // ---- render settings ----
   void setAlpha(F32 alpha)
   {
      mAlphaAlways = alpha < 0.99f;
      mAlphaAlwaysValue = alpha;
   }
   F32 getAlpha() const { return mAlphaAlwaysValue; }
   bool isAlphaOn() const { return mAlphaAlways; }
   void setOverrideTexture(const TextureHandle& texture);
   void clearOverrideTexture();
   void setEnvironmentMap(const TextureHandle& map) { mEnvironmentMap = map; }
   void setEnvironmentMapOn(bool on, F32 alpha = 1.0f)
   {
      mEnvironmentMapOn = on;
      mEnvironmentMapAlpha = alpha;
   }
   F32 getEnvironmentMapAlpha() const { return mEnvironmentMapAlpha; }
   void setRenderScale(bool on, F32 scale = 1.0f)
   {
      mRenderScaleOn = on;
      mRenderScale = scale;
   }
   bool hasTranslucency() const;
   bool hasSolid() const;

   void incDebrisRefCount() { mDebrisRefCount++; }
   void decDebrisRefCount()
   {
      if (mDebrisRefCount > 0)
         mDebrisRefCount--;
   }
   S32 getDebrisRefCount() const { return mDebrisRefCount; }

   // ---- detail levels ----
   S32 getCurrentDetail() const { return mCurrentDetail; }
   F32 getCurrentIntraDetail() const { return mCurrentIntraDetail; }
   S32 getNumDetails() const { return mShape ? S32(mShape->details.size()) : 0; }
   void setCurrentDetail(S32 detail, F32 intraDetail = 1.0f);
   /// From the current GL modelview; by error when the shape chooses so.
   S32 selectCurrentDetail(bool ignoreScale = false);
   S32 selectCurrentDetailBySize(F32 pixelSize);
   /// Never makes the instance invisible.
   S32 selectCurrentDetailByDistance(F32 distance);
   S32 selectCurrentDetailEx(bool ignoreScale = false);
   S32 selectCurrentDetailExByDistance(F32 distance);
   S32 selectCurrentDetailByError(F32 errorTolerance);
   /// Whether the shape's details carry their errors, so that detail is chosen by the error
   /// seen on screen rather than by projected size.
   bool choosesByError() const;
   /// Polygons of a detail (0 outside the details).
   S32 getPolyCount(S32 detail) const;

   // ---- threads (tsThread.cpp) ----
   /// A thread on sequence 0; null when the shape has no sequences.
   TSThread* addThread();
   void destroyThread(TSThread* thread);
   U32 threadCount() const { return mThreadList.size(); }
   TSThread* getThread(U32 index) const { return index < mThreadList.size() ? mThreadList[index] : nullptr; }
   void setSequence(TSThread* thread, S32 sequence, F32 position);
   void transitionToSequence(TSThread* thread, S32 sequence, F32 position, F32 duration, bool continuePlaying);
   void clearTransition(TSThread* thread);
   void advanceTime(F32 seconds);
   void advanceThreadTime(TSThread* thread, F32 seconds);
   void setThreadPos(TSThread* thread, F32 position);
   /// Whether trigger bit (1..32) is on; with clear, turns it off.
   bool getTriggerState(U32 trigger, bool clear = true);
   void setTriggerState(U32 mask, bool on);
   U32 getTriggerStates() const { return mTriggerStates; }
   /// Whether some thread plays a sequence with scale keys.
   bool isScaleAnimated() const { return mScaleCurrentlyAnimated; }

   // ---- animation (tsAnimate.cpp) ----
   void animate() { animate(mCurrentDetail); }
   void animate(S32 detail);
   /// Re-animates node transforms of every sub-shape marked (all with force).
   void animateSubtrees(bool forceFull = true);
   void setDirty(U32 mask);
   void clearDirty(U32 mask);
   U32 getDirtyFlags(U32 subShape) const { return subShape < mDirtyFlags.size() ? mDirtyFlags[subShape] : 0; }
   void setNodeAnimationState(S32 node, U32 state);
   U32 getNodeAnimationState(S32 node) const;
   void setNodeCallback(NodeCallback callback, void* data)
   {
      mNodeCallback = callback;
      mCallbackData = data;
   }
   void animateGround();
   const MatrixF& getGroundTransform() const { return mGroundTransform; }
   void deltaGround(TSThread* thread, F32 start, F32 end, MatrixF& out);

   // ---- drawing (tsShapeInstanceRender.cpp) ----
   /// Fog for the next draws: on above 1/64, colour and amount into the fog texture.
   static void setupFog(F32 fogAmount, const ColorF& fogColor);
   /// The 8 x 8 fog bitmap (null before the first setupFog), whether fog is on, and the fog
   /// colour with the amount as alpha.
   static const GBitmap* getFogBitmap();
   static bool isFogOn();
   static const ColorF& getFogColor();
   /// The current detail, cross-faded with the next as the alpha bands say.
   virtual void render(const Point3F* objectScale = nullptr);
   virtual void renderDetail(S32 detail, F32 intraDetail, const Point3F* objectScale = nullptr);
   /// Rasterises the detail's meshes into a 1-bit mask of dim x dim.
   void renderShadow(S32 detail, const MatrixF& projection, S32 dim, U32* bits);

   // ---- collision (tsCollision.cpp) ----
   bool buildPolyList(AbstractPolyList* list, S32 detail);
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info, S32 detail);

   // ---- billboard pictures (tsLastDetail.cpp) ----
   /// The instance drawn on black and on white off-screen into a w x h RGBA picture (alpha from
   /// the difference); null without a window or GL framebuffer objects.
   GBitmap* snapshot(U32 width, U32 height, bool mip, const MatrixF& camera, bool highQuality);
   GBitmap* snapshot(U32 width, U32 height, bool mip, const MatrixF& camera, S32 detail, F32 intraDetail,
                     bool highQuality);

   // ---- records ----
   Vector<MeshObjectInstance> mMeshObjects;
   Vector<DecalObjectInstance> mDecalObjects;
   Vector<IflMaterialInstance> mIflMaterialInstances;
   Vector<MatrixF> mNodeTransforms;
   Vector<TSShape::Quat16> mNodeReferenceRotations;
   Vector<Point3F> mNodeReferenceTranslations;
   Vector<F32> mNodeReferenceUniformScales;
   Vector<Point3F> mNodeReferenceScaleFactors;
   Vector<TSShape::Quat16> mNodeReferenceArbitraryScaleRots;

   DetailRecord* mDetailRecord = nullptr; ///< the detail manager's record of this instance

   // ---- process-wide switches and preferences ----
   static bool smDrawSolidOnly;       ///< callers draw opaque render images
   static bool smDrawTranslucentOnly; ///< callers draw translucent render images
   static bool smDrawDecals;          ///< decals drawn (on from start-up)
   static bool smSkipFog;             ///< shapes draw without fog (the scene's first frame)

   static bool smFogTexture;           ///< the fog amount goes into the fog bitmap's alpha
   static F32 smDetailAdjust;          ///< multiplies every projected size used for detail choice
   static S32 smNumSkipLoadDetails;    ///< the most detailed levels not loaded
   static S32 smNumSkipRenderDetails;  ///< the most detailed levels never drawn
   static bool smSkipFirstFog;         ///< the scene skips shape fog in its first frame
   static F32 smScreenError;           ///< error tolerance in pixels for error-based detail choice
   static bool smUseTriangles;         ///< mesh assembly joins primitives into triangle lists

protected:
   // Which texturing passes may be used, and down to which detail the maps are drawn.
   bool mAllowTwoPassEnvironmentMap = false;
   bool mAlphaIsTranslucent = true; ///< single-pass environment map allowed
   bool mAllowTwoPassDetailMap = true;
   S32 mMaxEnvironmentMapDL = 1;
   S32 mMaxDetailMapDL = -1;
   S32 mMaxLightMapDL = -1;

private:
   friend class TSThread;
   friend class TSPartInstance;
   friend class TSLastDetail;
   friend struct TSShapeRenderScope;

   void build(bool loadMaterials);
   void buildObjectRecords();
   void buildDecalRecords();
   void markDetailAndLightMaps();
   void animateEveryDetail();
   void checkCollisionNames() const;
   /// The texture of one material file name from the instance's directory (null: none).
   TextureObject* loadSkinTexture(const char* name) const;
   S32 maxRenderDetail() const;
   /// dist of the shape's centre under the modelview, divided by its scale unless ignored.
   F32 modelviewDistance(bool ignoreScale) const;

   // tsThread.cpp
   void updateTransitions();
   void checkScaleCurrentlyAnimated();
   /// Scale animated after a sequence change: on when it scales, recomputed when it stops.
   void noteScaleOfNewSequence(const TSShape::Sequence& sequence);

   // tsAnimate.cpp
   void sortThreads();
   void animateNodes(S32 subShape);
   void animateVisibility(S32 subShape);
   void animateFrame(S32 subShape);
   void animateMatFrame(S32 subShape);
   void animateDecals(S32 subShape);
   void animateIfls();
   void handleDefaultScale(S32 a, S32 b, TSMemberSet& scaleBeenSet);
   void handleTransitionNodes(S32 a, S32 b);
   void handleNodeScale(S32 a, S32 b);
   void handleAnimatedScale(TSThread* thread, S32 a, S32 b, TSMemberSet& scaleBeenSet);
   void handleBlendSequence(TSThread* thread, S32 a, S32 b);
   /// Object frames or material frames by the member set the getter picks.
   template <class Members, class Read, class Write>
   void animateObjectStates(S32 subShape, Members members, Read read, Write write);
   void accumulateGround(TSThread* thread, F32 start, F32 end, MatrixF& into) const;

   // tsShapeInstanceRender.cpp
   void setupTexturing(S32 detail, F32 intraDetail);
   void renderDecals(S32 subShape, S32 objectDetail);

   ResourceHandle<TSShape> mShapeResource;
   TSShape* mShape = nullptr;
   StringTableEntry mPath = nullptr;     ///< directory of the shape's file
   StringTableEntry mFileName = nullptr; ///< the shape's file name

   MatrixF mGroundTransform = MatrixF(true);
   TSThread* mGroundThread = nullptr;
   bool mScaleCurrentlyAnimated = false;

   S32 mCurrentDetail = 0;
   F32 mCurrentIntraDetail = 1.0f;

   TSMaterialList* mMaterialList = nullptr;
   bool mOwnMaterialList = false;

   TextureHandle mEnvironmentMap;
   bool mEnvironmentMapOn = false;
   F32 mEnvironmentMapAlpha = 0.0f;

   bool mAlphaAlways = false;
   F32 mAlphaAlwaysValue = 1.0f;
   bool mRenderScaleOn = false;
   F32 mRenderScale = 1.0f;
   bool mUseOverrideTexture = false;
   TextureHandle mOverrideTexture;
   S32 mDebrisRefCount = 0;

   Vector<TSThread*> mThreadList;
   Vector<TSThread*> mTransitionThreads;
   TSMemberSet mTransitionRotationNodes;
   TSMemberSet mTransitionTranslationNodes;
   TSMemberSet mTransitionScaleNodes;
   TSMemberSet mMaskRotationNodes;
   TSMemberSet mMaskPosXNodes;
   TSMemberSet mMaskPosYNodes;
   TSMemberSet mMaskPosZNodes;
   TSMemberSet mDisableBlendNodes;
   TSMemberSet mHandsOffNodes;
   TSMemberSet mCallbackNodes;
   U32 mTriggerStates = 0;
   NodeCallback mNodeCallback = nullptr;
   void* mCallbackData = nullptr;
   Vector<U32> mDirtyFlags;

   static bool smTakingSnapshot; ///< a billboard picture is being drawn
};

/// The interpolation every rotation key uses: a component-wise blend of q1 (negated when it
/// points away) toward q2, scaled back toward unit length by a two-branch polynomial in place
/// of a square root. Inline: node animation runs it for every node of every thread.
inline QuatF& TSInterpolateQuat(QuatF& out, const QuatF& q1, const QuatF& q2, F32 f)
{
   QuatF from = q1;
   if (from.dot(q2) < 0.0f)
      from.set(-from.x, -from.y, -from.z, -from.w);
   out.set(from.x + f * (q2.x - from.x), from.y + f * (q2.y - from.y), from.z + f * (q2.z - from.z),
           from.w + f * (q2.w - from.w));
   const F32 l = out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w;
   const F32 k = l < 0.857f ? l * (l * 0.699368f - 1.819985f) + 2.126369f : l * (l * 0.454012f - 1.403517f) + 1.949542f;
   out.set(out.x * k, out.y * k, out.z * k, out.w * k);
   return out;
}
/// A quaternion packed into 16-bit components (times 32767, truncated, saturating at +-32767).
TSShape::Quat16 TSPackQuat(const QuatF& q);
