// zphConstraintMgr: the constraint definitions and live constraints of one choreographer. The
// owner declares its predefined source names, gathers the definitions of all its effects and
// builds them once; the manager merges them into one constraint per distinct (kind, source,
// node), filed in lists: list i holds entry 0, the source itself, and after it the node
// constraints on the same source. An effect looks its constraint id up once when it starts and
// the constraint at every use (null when the source is not known: the effect then runs
// unconstrained).
//
// Sources are given by name or id: a point, a transform, a scene object (a shape constraint
// for shape-based objects), an object by scope id, or an effect. A client learns the scene
// sources the server resolved as names with ghost indices; objects it does not ghost yet are
// known by scope id and wait on the missing list until they arrive (restoreMissingSources). The
// owner is made to tick after its source objects (processAfterSources).
//
// Names compare by interned identity. Main thread only; the server and each client have their
// own managers.
#pragma once

#include "core/stringTable.h"
#include "core/vector.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "zph/zphConstraint.h"

class BitStream;
class NetConnection;
class SceneObject;
class zphChoreographer;
class zphEffectBaseData;
class zphEffectWrapper;

/// Appends the constraint definitions of every non-null effect datablock of the list.
void collectConstraintDefs(Vector<zphConstraintDef>& definitions, const Vector<zphEffectBaseData*>& effects);

class zphConstraintMgr : public zphEffectDefs
{
public:
   /// Kinds of the predefined names.
   enum PredefinedKind : S32
   {
      PointSource = 0,
      TransformSource = 1,
      ObjectSource = 2, ///< a shape-based object or any scene object
      CameraSource = 3, ///< an object read as a camera
   };
   enum
   {
      MaxSceneNames = 4096,     ///< scene names one update may carry
      NameBitsAtLeast = 40,     ///< the least a received scene name takes on the wire
   };
   static constexpr F32 DefaultScopingDistance = 1000.0f;

   zphConstraintMgr();
   ~zphConstraintMgr();
   zphConstraintMgr(const zphConstraintMgr&) = delete;
   zphConstraintMgr& operator=(const zphConstraintMgr&) = delete;

   void addPredefinedName(S32 kind, StringTableEntry name);
   /// Builds this side's constraints from the definitions; a distance not above 0 takes the
   /// visible distance of this side's sky (1000 without one).
   void buildConstraints(const Vector<zphConstraintDef>& definitions, bool onServer, F32 scopingDistance = -1.0f);
   zphConstraintId getConstraintId(const zphConstraintDef& definition) const;
   /// The defined constraint at the id; null for none, an index outside the lists or a source
   /// never given.
   zphConstraint* getConstraint(zphConstraintId id) const;
   /// Samples every constraint, list by list, with the time since the start.
   void sample(F32 step, U32 nowMs, const Point3F* camera);

   // ---- Setting sources (by name: the list found first; none when no list matches) ----
   zphConstraintId setReferencePoint(StringTableEntry name, const Point3F& point, const Point3F& direction);
   zphConstraintId setReferencePoint(zphConstraintId id, const Point3F& point, const Point3F& direction);
   zphConstraintId setReferenceTransform(StringTableEntry name, const MatrixF& transform);
   zphConstraintId setReferenceTransform(zphConstraintId id, const MatrixF& transform);
   zphConstraintId setReferenceObject(StringTableEntry name, SceneObject* object);
   zphConstraintId setReferenceObject(zphConstraintId id, SceneObject* object);
   zphConstraintId setReferenceObjectByScopeId(StringTableEntry name, U16 scopeId, bool isShape);
   zphConstraintId setReferenceObjectByScopeId(zphConstraintId id, U16 scopeId, bool isShape);
   zphConstraintId setReferenceEffect(StringTableEntry name, zphEffectWrapper* effect);
   zphConstraintId setReferenceEffect(zphConstraintId id, zphEffectWrapper* effect);
   /// A new effect list for the name, set to the effect; the id of the first effect list with
   /// that name.
   zphConstraintId createReferenceEffect(StringTableEntry name, zphEffectWrapper* effect);
   void invalidateReference(zphConstraintId id);

   // ---- Scene sources for clients ----
   /// Server: the scene names with the ghost index each has on the connection.
   void packConstraintNames(NetConnection* connection, BitStream* stream);
   /// Client: replaces the names and indices; false (the packet failed) for a count that does
   /// not fit the bits left.
   bool unpackConstraintNames(BitStream* stream);
   /// Client: the scene object of a received name (null for ghost index -1 or no ghost), or
   /// of a name never received, found by name.
   SceneObject* findClientSceneObject(StringTableEntry name) const;

   // ---- Scope ids ----
   /// Server: the object keeps a scope id while it is a source (one reference per object).
   void addScopeableObject(SceneObject* object);
   void removeScopeableObject(SceneObject* object);
   void clearScopeableObjects();
   /// A constraint whose source is known by scope id: the object is given back at once when it
   /// is here (not while it is being deleted), else the constraint waits on the missing list.
   void addMissingSource(zphConstraint* constraint, bool isDeleting);
   /// Client: every missing constraint waiting for this object's scope id receives it.
   void restoreMissingSources(SceneObject* object, zphChoreographer* owner);
   /// Makes the owner tick after the last ticking of its source objects (at once when it is
   /// registered, else when it is added). Looked at again only after a source changed.
   void processAfterSources(zphChoreographer* owner);
   /// A source changed: the next processAfterSources orders the owner again.
   void noteSourceChanged() { mOrderStale = true; }
   bool isOrderStale() const { return mOrderStale; }

   void setStartTime(U32 ms) { mStartTime = ms; }
   U32 getStartTime() const { return mStartTime; }
   bool isInitialized() const { return mInitialized; }
   bool isOnServer() const { return mOnServer; }
   F32 getScopingDistanceSquared() const { return mScopingDistanceSquared; }
   U32 getListCount() const { return mLists.size(); }
   U32 getListSize(U32 list) const { return mLists[list].size(); }
   const Vector<StringTableEntry>& getSceneNames() const { return mSceneNames; }
   const Vector<S32>& getGhostIndices() const { return mGhostIndices; }
   U32 getMissingCount() const { return mMissing[mCurrentMissing].size(); }

private:
   struct PredefinedName
   {
      StringTableEntry name;
      S32 kind;
   };
   /// What a set by id wants entry 0 to be.
   enum SourceClass
   {
      PointClass,
      TransformClass,
      ShapeClass,
      ObjectClass,
   };

   void createConstraint(const zphConstraintDef& definition);
   /// Files a source constraint in a new list.
   void fileInNewList(zphConstraint* constraint);
   /// Files a node constraint in the last list when its entry 0 is of the same kind and source;
   /// else deletes it (false).
   bool fileInNodeList(zphConstraint* constraint);
   /// The kind of a declared predefined name, or -1.
   S32 findPredefinedKind(StringTableEntry name) const;
   S32 findDefIndex(StringTableEntry name) const;
   S32 findEffectDefIndex(StringTableEntry name) const;
   /// Entry 0 of the id's list when the id names a list; null otherwise.
   zphConstraint* sourceEntry(zphConstraintId id) const;
   /// Entry 0 of the list made the wanted class: replaced (keeping its definition, with history
   /// when the definition has it) when it is of another class.
   zphConstraint* entryOfClass(S16 list, SourceClass wanted);
   /// The shape-node entries of a list whose source is a point, transform or object lose theirs.
   void giveNodesNoSource(S16 list);
   void forgetMissing(zphConstraint* constraint);
   /// The error of an object source set before the constraints were built.
   void warnIfNotInitialized() const;
   /// The distance from this side's sky (the default without one).
   F32 skyVisibleDistance() const;

   Vector<Vector<zphConstraint*>> mLists;
   Vector<StringTableEntry> mSceneNames;
   Vector<S32> mGhostIndices;
   Vector<PredefinedName> mPredefinedNames;
   U32 mStartTime = 0;
   bool mOnServer = false;
   bool mInitialized = false;
   F32 mScopingDistanceSquared = DefaultScopingDistance * DefaultScopingDistance;
   Vector<SceneObject*> mScopeableObjects;
   Vector<zphConstraint*> mMissing[2];
   U32 mCurrentMissing = 0;
   bool mOrderStale = true;
};
