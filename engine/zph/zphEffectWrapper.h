// Effect wrappers: one running effect of a choreographer's phrase, and the datablock that
// describes it.
//
// zphEffectBaseData is the base datablock of everything an effect list holds (effect wrapper and
// effect group datablocks): it adds one operation, the gathering of its constraint definitions,
// which the choreographer datablocks call for their effect lists (collectConstraintDefs).
//
// zphEffectWrapperData names the constituent effect it plays (a sound, a model, a console line),
// where it sits (constraint specs), when it runs (delay, lifetime, fades, all in seconds; a
// negative lifetime is infinite), whether it runs at all (enabled, ranking and level-of-detail
// ranges, exec and life conditions) and how transform modifiers bend it.
//
// zphEffectAdapterDesc is the registration record of one adapter type: the first descriptor in
// the registry that accepts a datablock's constituent effect is that datablock's adapter. The
// registry is filled by one function (zphEffectAdapterDesc::registerAll) at the kit's start-up,
// in a fixed order, never by static initialisation.
//
// zphEffectWrapper is the running effect, the base of every adapter: it keeps the timing, and
// every update computes the effect's fade, position, orientation, aim position, scale and colour
// from its constraints and modifiers, then hands them to the adapter (the ea_ operations). 86400
// seconds (a day) stands for "never" in the derived times.
#pragma once

#include "console/consoleTypes.h"
#include "console/simObject.h"
#include "core/color.h"
#include "core/vector.h"
#include "game/gameBase.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "zph/zphConstraint.h"
#include "zph/zephrane.h"
#include "zph/zphEffectDefs.h"

class TSShape;
class TSShapeInstance;
class zphAnimCurve;
class zphChoreographer;
class zphConstraintMgr;
class zphEffectAdapterDesc;
class zphXM_Base;
class zphXM_BaseData;

class zphEffectBaseData : public GameBaseData, public zphEffectDefs
{
   typedef GameBaseData Parent;

public:
   zphEffectBaseData() = default;
   zphEffectBaseData(const zphEffectBaseData& source, bool clone) : GameBaseData(source, clone) {}
   DECLARE_CONOBJECT(zphEffectBaseData);

   /// Appends the datablock's constraint definitions; nothing in the base.
   virtual void gatherConstraintDefs(Vector<zphConstraintDef>& definitions);
};

DefineConsoleType(TypezphEffectBaseDataPtr)

/// The timing every wrapper copies (seconds).
struct zphEffectTiming
{
   F32 delay = 0.0f;
   F32 lifetime = 0.0f;
   F32 fadeInTime = 0.0f;
   F32 fadeOutTime = 0.0f; ///< the effective fade-out: 0 when a residue fades instead
   F32 residueLifetime = 0.0f;
   F32 residueFadeTime = 0.0f;
   F32 lifetimeBias = 1.0f;
   Point2F fadeInEase = Point2F(0, 1);
   Point2F fadeOutEase = Point2F(0, 1);
};

class zphEffectWrapperData : public zphEffectBaseData
{
   typedef zphEffectBaseData Parent;
   friend class zphEffectAdapterDesc;

public:
   enum
   {
      MaxModifiers = 32,
      ExecPairs = 4,
      ModifierCountBits = 6,
      IdBits = 13,
      MaxVisibilityKeys = 1023, ///< characters of the visibility text on the wire
   };
   enum LifeConditions : S32
   {
      DISABLED = 1,
      ENABLED = 2,
      FAILING = 4,
   };

   zphEffectWrapperData();
   /// A per-instance substitution copy: every field and member, with its own visibility curve.
   zphEffectWrapperData(const zphEffectWrapperData& source, bool clone);
   ~zphEffectWrapperData() override;
   DECLARE_CONOBJECT(zphEffectWrapperData);
   /// Declares the fields and sets the "$zph::" life constants.
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;
   void onPerformSubstitutions() override;
   void gatherConstraintDefs(Vector<zphConstraintDef>& definitions) override;

   /// The four exec condition pairs against the choreographer's word.
   bool testExecConditions(U32 conditions) const;
   zphEffectAdapterDesc* getDescriptor() const { return mDescriptor; }
   const zphEffectTiming& getTiming() const { return mTiming; }
   const zphAnimCurve* getVisibilityCurve() const { return mVisibility; }
   /// The position, orientation, aim and life definitions (the general one is folded in).
   const zphConstraintDef& getPosDef() const { return mPosDef; }
   const zphConstraintDef& getOrientDef() const { return mOrientDef; }
   const zphConstraintDef& getAimDef() const { return mAimDef; }
   const zphConstraintDef& getLifeDef() const { return mLifeDef; }

   // ---- Script fields ----
   SimDataBlock* effect = nullptr;
   StringTableEntry effectName;
   StringTableEntry constraintSpec;
   StringTableEntry posConstraintSpec;
   StringTableEntry posConstraint2Spec;
   StringTableEntry orientConstraintSpec;
   StringTableEntry lifeConstraintSpec;
   bool isConstraintSrc = false;
   bool ghostIsConstraintSrc = false;
   F32 delay = 0.0f;
   F32 lifetime = INFINITE_TIME;
   F32 fadeInTime = 0.0f;
   F32 residueLifetime = 0.0f;
   Point2F fadeInEase = Point2F(0, 1);
   Point2F fadeOutEase = Point2F(0, 1);
   F32 lifetimeBias = 1.0f;
   F32 fadeOutTime = 0.0f;
   F32 rateFactor = 1.0f;
   F32 scaleFactor = 1.0f;
   bool isLooping = false;
   S32 loopCount = 0;
   F32 loopGapTime = 0.0f;
   bool ignoreTimeFactor = false;
   bool propagateTimeFactor = false;
   bool effectEnabled = true;
   ByteRange rankingRange = {0, 255};
   ByteRange levelOfDetailRange = {0, 255};
   S32 lifeConditions = 0;
   S32 execConditions[ExecPairs] = {};
   S32 execOffConditions[ExecPairs] = {};
   zphXM_BaseData* xfmModifiers[MaxModifiers] = {};
   Box3F forcedBBox = Box3F(Point3F(1, 1, 1), Point3F(-1, -1, -1));
   bool updateForcedBBox = false;
   S8 sortPriority = 0;
   Point3F direction = Point3F(0, 1, 0);
   F32 speed = 0.0f;
   F32 mass = 1.0f;
   bool borrowAltitudes = false;
   StringTableEntry visibilityKeys;
   S32 groupIndex = -1;
   S32 inheritGroupTiming = 0;

private:
   /// The five specs for the sides the descriptor names; the general one becomes the position
   /// (and, unset, the orientation) definition.
   void parseConstraints();
   void buildVisibilityCurve();
   /// The timing block from the fields, with the effective fade-out and residue fade times.
   void deriveTiming();
   /// An ease pair whose curve is undefined (a = b + 1) is refused and becomes (0, 1).
   void checkEase(Point2F& ease, const char* label);

   zphConstraintDef mGeneralDef;
   zphConstraintDef mPosDef;
   zphConstraintDef mOrientDef;
   zphConstraintDef mAimDef;
   zphConstraintDef mLifeDef;
   zphEffectTiming mTiming;
   U32 mExecMasks[ExecPairs] = {};
   SimObjectId mEffectId = 0;                 ///< received, resolved in onAdd
   SimObjectId mModifierIds[MaxModifiers] = {}; ///< received, resolved in preload
   zphAnimCurve* mVisibility = nullptr;
   zphEffectAdapterDesc* mDescriptor = nullptr;
   bool mIdsToResolve = false;
   bool mBadPacket = false;
};

DefineConsoleType(TypezphEffectWrapperDataPtr)

class zphEffectWrapper;

class zphEffectAdapterDesc
{
public:
   /// Appends itself to the registry.
   zphEffectAdapterDesc();
   virtual ~zphEffectAdapterDesc() = default;
   zphEffectAdapterDesc(const zphEffectAdapterDesc&) = delete;
   zphEffectAdapterDesc& operator=(const zphEffectAdapterDesc&) = delete;

   virtual bool testEffectType(const SimDataBlock* effect) const = 0;
   /// Whether an effect with this timing only ends when stopped.
   virtual bool requiresStop(const zphEffectWrapperData* data, const zphEffectTiming& timing) const;
   virtual bool runsOnServer(const zphEffectWrapperData* data) const = 0;
   virtual bool runsOnClient(const zphEffectWrapperData* data) const = 0;
   virtual bool isPositional() const { return true; }
   virtual void prepEffect(zphEffectWrapperData*) const {}
   virtual zphEffectWrapper* create() const = 0;

   /// Finds the datablock's descriptor; false with an error when none accepts its effect.
   static bool identifyEffect(zphEffectWrapperData* data);
   /// Fills the registry in its fixed order (once; later calls keep it).
   static void registerAll();
   static const Vector<zphEffectAdapterDesc*>* getRegistry() { return smRegistry; }

private:
   static Vector<zphEffectAdapterDesc*>* smRegistry;
};

class zphEffectWrapper : public SimObject, public zphEffectDefs
{
   typedef SimObject Parent;

public:
   static constexpr F32 Never = 86400.0f; ///< seconds in a day: the derived times' "never"
   enum
   {
      MaxModifiers = zphEffectWrapperData::MaxModifiers,
   };

   zphEffectWrapper() = default;
   /// Deletes the modifiers, leaves the named effects and the effect constraint, and deletes a
   /// per-instance copy of the datablock.
   ~zphEffectWrapper() override;
   DECLARE_CONOBJECT(zphEffectWrapper);
   static void registerFields();

   // ---- The effect vector's calls ----
   void init(zphChoreographer* choreographer, zphEffectWrapperData* data, zphConstraintMgr* manager, F32 timeFactor,
             const zphEffectTiming& timing);
   void prepareTiming();
   bool start(F32 startOffset);
   bool update(F32 step);
   void stop();
   void finish(bool stoppedEarly);
   bool hasFailed() const { return mFailed; }
   void setGroupIndex(S32 index) { mGroupIndex = index; }

   // ---- What adapters override ----
   virtual bool isDone();
   virtual bool deleteWhenStopped() { return false; }
   virtual void ea_set_datablock(SimDataBlock*) {}
   virtual bool ea_start() { return true; }
   virtual bool ea_update(F32) { return true; }
   virtual void ea_finish(bool) {}
   virtual void ea_set_scope_status(bool) {}
   virtual bool ea_is_enabled() { return true; }
   virtual SceneObject* getSceneObject() { return nullptr; }
   /// The position other effects follow: the updated one; object adapters answer with their
   /// object's render position.
   virtual Point3F getUpdatedPosition();
   virtual Point3F getUnconstrainedPosition() { return Point3F(0, 0, 0); }
   virtual MatrixF getUnconstrainedTransform() { return MatrixF(true); }
   virtual ColorF getBaseColor() { return ColorF(1, 1, 1, 1); }
   /// The effect's 3D shape and its instance, if any.
   virtual TSShape* getTSShape();
   virtual TSShapeInstance* getTSShapeInstance();
   /// Starts a clip and returns its tag (0: none); ends one by tag; a named clip's length.
   virtual U32 setAnimClip(const char* clip, F32 position, F32 rate, F32 transition, bool isDeathClip);
   virtual void resetAnimation(U32 clipTag, bool isDeathClip);
   virtual F32 getAnimClipDuration(const char* clip);

   // ---- Updated state ----
   zphEffectWrapperData* getDataBlock() const { return mDataBlock; }
   zphChoreographer* getChoreographer() const { return mChoreographer; }
   zphConstraintMgr* getConstraintMgr() const { return mConstraintMgr; }
   const zphEffectTiming& getTiming() const { return mTiming; }
   const MatrixF& getUpdatedTransform() const { return mUpdatedTransform; }
   const Point3F& getStoredUpdatedPosition() const { return mUpdatedPosition; }
   const Point3F& getUpdatedAimPosition() const { return mUpdatedAimPosition; }
   const Point3F& getUpdatedScale() const { return mUpdatedScale; }
   const ColorF& getUpdatedColor() const { return mUpdatedColor; }
   F32 getFade() const { return mFade; }
   bool isFadeChanging() const { return mFadeChanging; }
   /// The last scope status given to the adapter: out of scope, the effect has no valid place.
   bool isInScope() const { return mInScope; }
   /// The effect's time factor (1 unless its performance runs faster or slower).
   F32 getTimeFactor() const { return mTimeFactor; }
   F32 getPropagatedTimeFactor() const { return mPropagatedTimeFactor; }
   F32 getElapsed() const { return mElapsed; }
   F32 getLifeElapsed() const { return mLifeElapsed; }
   F32 getFullLifetime() const { return mFullLifetime; }
   F32 getStopTime() const { return mStopTime; }
   F32 getFadeInEnd() const { return mFadeInEnd; }
   F32 getFadeOutStart() const { return mFadeOutStart; }
   U32 getUpdateCount() const { return mUpdates; }
   S32 getGroupIndex() const { return mGroupIndex; }
   zphConstraintId getPosConstraintId() const { return mPosId; }
   zphConstraintId getOrientConstraintId() const { return mOrientId; }
   zphConstraintId getAimConstraintId() const { return mAimId; }
   /// Borrowed from the position constraint; -1 until measured.
   F32 getTerrainAltitude() const { return mTerrainAltitude; }
   F32 getInteriorAltitude() const { return mInteriorAltitude; }
   /// The altitudes above terrain and interiors an altitude-conform modifier measured.
   void setTerrainAltitude(F32 altitude) { mTerrainAltitude = altitude; }
   void setInteriorAltitude(F32 altitude) { mInteriorAltitude = altitude; }

protected:
   /// Gives the adapter the scope status when it changed.
   void setScope(bool inScope);
   bool passesLifeTest();
   bool requiresStop() const;

   zphEffectWrapperData* mDataBlock = nullptr;
   zphEffectTiming mTiming;
   F32 mFadeInEnd = 0.0f;
   F32 mFadeOutStart = 0.0f;
   F32 mFullLifetime = 0.0f;
   F32 mTimeFactor = 1.0f;
   F32 mPropagatedTimeFactor = 1.0f;
   zphChoreographer* mChoreographer = nullptr;
   zphConstraintMgr* mConstraintMgr = nullptr;
   zphConstraintId mPosId;
   zphConstraintId mOrientId;
   zphConstraintId mAimId;
   zphConstraintId mLifeId;
   zphConstraintId mOwnId;
   F32 mElapsed = 0.0f;
   F32 mLifeElapsed = 0.0f;
   F32 mStopTime = 0.0f;
   bool mStopped = false;
   bool mSourceAliveAtStart = true;
   U32 mUpdates = 0;
   MatrixF mUpdatedTransform = MatrixF(true); ///< orientation with the updated position as translation
   Point3F mUpdatedPosition = Point3F(0, 0, 0);
   Point3F mUpdatedAimPosition = Point3F(0, 0, 0);
   Point3F mUpdatedScale = Point3F(1, 1, 1);
   ColorF mUpdatedColor = ColorF(1, 1, 1, 1);
   F32 mFade = 1.0f;
   F32 mPreviousFade = 0.0f;
   bool mUsesFades = false;
   bool mFadeChanging = false;
   bool mInScope = true;
   bool mFailed = false;
   zphXM_Base* mModifiers[MaxModifiers] = {};
   F32 mLiveScaleFactor = 1.0f;
   F32 mLiveFadeFactor = 1.0f;
   F32 mTerrainAltitude = -1.0f;
   F32 mInteriorAltitude = -1.0f;
   S32 mGroupIndex = 0;
};
