// Constraints: where an effect's position, orientation and life come from. An effect datablock
// names its sources in short specs ("caster", "target.Head", "#scene.Tower", "#effect.Shield",
// "#ghost.Mooring1", optionally with "#center" and "#history(span/rate)"); zphConstraintDef is
// one parsed spec. A choreographer's constraint manager (zphConstraintMgr) turns the distinct
// definitions of its effects into live constraint objects, one per (kind, source, node), on the
// server and separately on every client, gives them their sources and samples them once per step.
//
// The constraint kinds: a fixed point, a fixed transform, a shape-based object or one of its
// nodes, any scene object (optionally read as a camera), a running effect or one of its nodes.
// Each keeps its last sampled position and transform; the history variants also keep a ring of
// timed transforms (zphSampleXfmBuffer) so that an effect can follow its source with a lag.
// Effect sources are read on demand, never sampled. Shape and object sources known only by a
// scope id wait on the manager's missing list until an object with that id arrives.
//
// Constraints are SimObjects only to hear of their sources' deletion: they are never registered
// and have no script interface; the manager owns them. Main thread only.
#pragma once

#include "console/simObject.h"
#include "core/stringTable.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "zph/zphEffectDefs.h"

class SceneObject;
class ShapeBase;
class zphConstraintMgr;
class zphEffectWrapper;
class zphSampleXfmBuffer;

/// One parsed constraint spec; a plain record, copied by value.
struct zphConstraintDef
{
   enum Kind : S32
   {
      Undefined = 0,
      Predefined = 1, ///< a name the owner declares ("caster", "camera" ...)
      Scene = 2,      ///< a named scene object
      Effect = 3,     ///< a named running effect
      Ghost = 4,      ///< a ghosted object an effect makes (clients only)
   };
   enum
   {
      DefaultSampleRate = 30, ///< history samples per second
      MaxSpecWords = 8,       ///< the eighth word of a spec takes the rest of its text
   };

   S32 kind;
   StringTableEntry sourceName; ///< "" when none
   StringTableEntry nodeName;   ///< "" when none
   F32 historySpan;             ///< seconds; 0 means no history
   U8 sampleRate;               ///< samples per second, never 0
   bool runsOnServer;
   bool runsOnClient;
   bool posAtBoxCenter;         ///< positions from the centre of the source's world box
   bool treatAsCamera;          ///< an object source is read through its camera transform

   /// Interns the three '#' kind words once, then resets.
   zphConstraintDef();
   void reset();
   /// Fills the definition from a spec for the given sides; false (kind undefined) for a spec
   /// that names no usable source.
   bool parseSpec(const char* spec, bool onServer, bool onClient);
   bool isDefined() const { return kind != Undefined; }
   bool isNamedScene() const;
   /// A finite history span above 0: the constraint is made with a sample ring.
   bool hasHistory() const;
   /// Same kind, source and node (names compared by interned identity).
   bool isSameSource(const zphConstraintDef& other) const;
   /// The sort order: kind, then source name, then node name, names as text without regard to
   /// case ("" first, so a source sorts before its nodes); negative, 0 or positive.
   static S32 compare(const zphConstraintDef& a, const zphConstraintDef& b);
};

/// The packed constraint id: which list (negative: none) and which entry in it (0 the source
/// itself, 1 and up its nodes).
struct zphConstraintId
{
   S16 defIndex = -1;
   S16 instanceIndex = 0;

   bool isNone() const { return defIndex < 0; }
};
static_assert(sizeof(zphConstraintId) == 4, "a constraint id is two 16-bit halves");

class zphConstraint : public SimObject, public zphEffectDefs
{
   typedef SimObject Parent;

public:
   explicit zphConstraint(zphConstraintMgr* manager);

   void setDefinition(const zphConstraintDef& definition) { mDef = definition; }
   const zphConstraintDef& getDefinition() const { return mDef; }

   /// The sampled position (history variants: at the lag in seconds); whether it holds.
   virtual bool getPosition(Point3F& position, F32 lag = 0.0f);
   virtual bool getTransform(MatrixF& transform, F32 lag = 0.0f);
   /// The terrain and interior altitudes an effect source measured; false for other kinds.
   virtual bool getAltitudes(F32& terrainAltitude, F32& interiorAltitude);
   virtual bool isDefined() const { return mDefined; }
   virtual bool isValid() const { return mValid; }
   /// Animation of a player source (a clip's tag, 0 when none plays); neutral answers else.
   virtual U32 setAnimClip(const char* clip, F32 position, F32 rate, F32 transition, bool isDeathClip);
   virtual void resetAnimation(U32 clipTag, bool isDeathClip);
   virtual U32 lockAnimation();
   virtual void unlockAnimation(U32 lockTag);
   virtual F32 getAnimClipDuration(const char* clip);
   /// The source's damage state; -1 without a shape source.
   virtual S32 getDamageState();
   /// The living state of the source as its owner reports it.
   virtual void setAlive(bool alive) { mAlive = alive; }
   virtual bool isAlive() const { return mAlive; }
   /// Reads the source for this step (elapsed ms since the owner started; the camera position
   /// of a client, or null).
   virtual void sample(F32 step, U32 elapsedMs, const Point3F* camera) = 0;
   virtual SceneObject* getSceneObject() = 0;
   /// The source came back after it went missing: taken without sampling.
   virtual void restoreObject(SceneObject* object) = 0;
   virtual U16 getScopeId() = 0;
   /// The trigger-state bits of the source's shape instance; 0 without one.
   virtual U32 getTriggerBits() = 0;

   void invalidate() { mValid = false; }
   bool isMissing() const { return mMissing; }
   void setMissing(bool missing) { mMissing = missing; }

protected:
   /// A history variant makes its sample ring here, the first time the constraint is given a
   /// source; the plain kinds keep none.
   virtual void prepareHistory() {}
   /// Marks the manager's process order as needing another look.
   void noteSourceChanged();

   zphConstraintMgr* mMgr;
   zphConstraintDef mDef;
   bool mDefined = false;
   bool mValid = false;
   Point3F mLastPosition = Point3F(0, 0, 0);
   MatrixF mLastTransform = MatrixF(true);
   bool mAlive = true;
   bool mMissing = false;
};

class zphPointConstraint : public zphConstraint
{
public:
   using zphConstraint::zphConstraint;

   /// Stores both (the direction is kept, not sampled), becomes defined and valid, samples.
   void setPoint(const Point3F& point, const Point3F& direction);
   const Point3F& getDirection() const { return mDirection; }

   void sample(F32 step, U32 elapsedMs, const Point3F* camera) override;
   SceneObject* getSceneObject() override { return nullptr; }
   void restoreObject(SceneObject*) override {}
   U16 getScopeId() override { return 0; }
   U32 getTriggerBits() override { return 0; }

private:
   Point3F mPoint = Point3F(0, 0, 0);
   Point3F mDirection = Point3F(0, 0, 1);
};

class zphTransformConstraint : public zphConstraint
{
public:
   using zphConstraint::zphConstraint;

   void setTransform(const MatrixF& transform);

   void sample(F32 step, U32 elapsedMs, const Point3F* camera) override;
   SceneObject* getSceneObject() override { return nullptr; }
   void restoreObject(SceneObject*) override {}
   U16 getScopeId() override { return 0; }
   U32 getTriggerBits() override { return 0; }

private:
   MatrixF mTransform = MatrixF(true);
};

/// A source object of one class, known directly or by scope id: held under delete
/// notification, and asked for again from the constraint manager when it goes while its scope
/// id is known. Shape and scene-object constraints share it.
template <class Source> class zphSourceConstraint : public zphConstraint
{
public:
   using zphConstraint::zphConstraint;
   ~zphSourceConstraint() override;

   /// The source is the object with that scope id, now or when it arrives.
   virtual void setScopeId(U16 scopeId);
   void setSourceName(StringTableEntry name) { mSourceName = name; }

   U16 getScopeId() override { return mScopeId; }
   void onDeleteNotify(SimObject* object) override;

protected:
   /// Takes the source (null: none) under delete notification and copies its scope id; with a
   /// source it becomes defined and valid and samples.
   void setSource(Source* source);
   /// Holds the source found again for a scope id (null: none); valid when there is one.
   void restoreSource(Source* source);
   /// Drops the held source and its notification.
   void dropSource();
   /// Holds the object under delete notification and copies its scope id.
   void holdSource(Source* source);
   /// What a class notes of a source when it is held.
   virtual void onSourceHeld(Source*) {}

   StringTableEntry mSourceName = nullptr;
   Source* mSource = nullptr;
   U16 mScopeId = 0;
};

/// A shape-based source, known directly or by scope id.
class zphShapeConstraint : public zphSourceConstraint<ShapeBase>
{
public:
   using zphSourceConstraint::zphSourceConstraint;

   /// Takes the source (null: none) under delete notification and copies its scope id; with a
   /// source it becomes defined and valid and samples.
   virtual void setShape(ShapeBase* shape) { setSource(shape); }

   U32 setAnimClip(const char* clip, F32 position, F32 rate, F32 transition, bool isDeathClip) override;
   void resetAnimation(U32 clipTag, bool isDeathClip) override;
   U32 lockAnimation() override;
   void unlockAnimation(U32 lockTag) override;
   F32 getAnimClipDuration(const char* clip) override;
   S32 getDamageState() override;
   void sample(F32 step, U32 elapsedMs, const Point3F* camera) override;
   SceneObject* getSceneObject() override;
   void restoreObject(SceneObject* object) override;
   U32 getTriggerBits() override;
};

/// One node of a shape-based source.
class zphShapeNodeConstraint : public zphShapeConstraint
{
public:
   using zphShapeConstraint::zphShapeConstraint;

   void setNodeName(StringTableEntry name) { mNodeName = name; }
   S32 getNodeIndex() const { return mNodeIndex; }

   void setShape(ShapeBase* shape) override;
   void setScopeId(U16 scopeId) override;
   void sample(F32 step, U32 elapsedMs, const Point3F* camera) override;
   void restoreObject(SceneObject* object) override;

private:
   /// The node's index in the shape's shape ("Failed to find node [%s]" when it has none); -1
   /// without a shape.
   void findNode(ShapeBase* shape);

   StringTableEntry mNodeName = nullptr;
   S32 mNodeIndex = -1;
};

/// Any scene object; shape-based ones may be read through their camera transform.
class zphObjectConstraint : public zphSourceConstraint<SceneObject>
{
public:
   using zphSourceConstraint::zphSourceConstraint;

   void setObject(SceneObject* object) { setSource(object); }

   void sample(F32 step, U32 elapsedMs, const Point3F* camera) override;
   SceneObject* getSceneObject() override { return mSource; }
   void restoreObject(SceneObject* object) override { restoreSource(object); }
   U32 getTriggerBits() override;

private:
   void onSourceHeld(SceneObject* object) override;

   bool mSourceIsCamera = false;
};

/// A running effect, read on demand. The effect clears itself from its constraint when it
/// goes, so it is held without a notification.
class zphEffectConstraint : public zphConstraint
{
public:
   using zphConstraint::zphConstraint;

   virtual void setEffect(zphEffectWrapper* effect);
   void setEffectName(StringTableEntry name) { mEffectName = name; }
   zphEffectWrapper* getEffect() const { return mEffect; }

   bool getPosition(Point3F& position, F32 lag = 0.0f) override;
   bool getTransform(MatrixF& transform, F32 lag = 0.0f) override;
   bool getAltitudes(F32& terrainAltitude, F32& interiorAltitude) override;
   U32 setAnimClip(const char* clip, F32 position, F32 rate, F32 transition, bool isDeathClip) override;
   void resetAnimation(U32 clipTag, bool isDeathClip) override;
   F32 getAnimClipDuration(const char* clip) override;
   void sample(F32, U32, const Point3F*) override {}
   SceneObject* getSceneObject() override { return nullptr; }
   void restoreObject(SceneObject*) override {}
   U16 getScopeId() override { return 0; }
   U32 getTriggerBits() override { return 0; }

protected:
   /// The effect, when it is set and in scope.
   zphEffectWrapper* readableEffect() const;

   StringTableEntry mEffectName = nullptr;
   zphEffectWrapper* mEffect = nullptr;
};

/// One node of a running effect's shape.
class zphEffectNodeConstraint : public zphEffectConstraint
{
public:
   using zphEffectConstraint::zphEffectConstraint;

   void setNodeName(StringTableEntry name) { mNodeName = name; }
   void setEffect(zphEffectWrapper* effect) override;
   bool getPosition(Point3F& position, F32 lag = 0.0f) override;
   bool getTransform(MatrixF& transform, F32 lag = 0.0f) override;

private:
   /// The effect's transform times its node's (the node's translation scaled by the effect's
   /// scale); false without an effect, its shape instance or the node.
   bool readNode(MatrixF& result);

   StringTableEntry mNodeName = nullptr;
   S32 mNodeIndex = -1;
};

/// A history variant: the kind's own sampling, then the transform recorded into a ring; reads
/// ask the ring for the transform at the lag and answer whether the lag was covered.
template <class Kind> class zphHistoryConstraint : public Kind
{
public:
   using Kind::Kind;
   ~zphHistoryConstraint() override;

   bool getPosition(Point3F& position, F32 lag = 0.0f) override;
   bool getTransform(MatrixF& transform, F32 lag = 0.0f) override;
   void sample(F32 step, U32 elapsedMs, const Point3F* camera) override;
   const zphSampleXfmBuffer* getRing() const { return mRing; }

protected:
   void prepareHistory() override;

   zphSampleXfmBuffer* mRing = nullptr; ///< owned; made with the first source
};

class zphPointHistConstraint final : public zphHistoryConstraint<zphPointConstraint>
{
public:
   using zphHistoryConstraint::zphHistoryConstraint;
};
class zphTransformHistConstraint final : public zphHistoryConstraint<zphTransformConstraint>
{
public:
   using zphHistoryConstraint::zphHistoryConstraint;
};
class zphShapeHistConstraint final : public zphHistoryConstraint<zphShapeConstraint>
{
public:
   using zphHistoryConstraint::zphHistoryConstraint;
};
class zphShapeNodeHistConstraint final : public zphHistoryConstraint<zphShapeNodeConstraint>
{
public:
   using zphHistoryConstraint::zphHistoryConstraint;
};
class zphObjectHistConstraint final : public zphHistoryConstraint<zphObjectConstraint>
{
public:
   using zphHistoryConstraint::zphHistoryConstraint;
};
