// zphChoreographer: the base of every performance of the effects kit (effectrons, magic spells,
// selectrons). It is a game object on the server, ghosted to clients; on each side it owns a
// constraint manager that places its effects, and it carries what decides which of its effects
// run: a ranking, a level of detail and a word of exec conditions (script sets them before the
// start; they reach clients in the first update with the parameter fields, the server's
// dynamic fields that begin with the parameter prefix). It keeps the explicit constraints
// script adds (points, transforms, scene objects; on clients also objects known by scope id)
// and sends them to clients with the constraint manager's scene names, the set of its named
// effects, its particle pools and a word of trigger bits effects test. Script callbacks go to
// its exec datablock. It plays nothing itself: the derived classes own the phrases and the step.
//
// zphChoreographerData is the datablock base of every choreographer datablock. A client runs
// the datablock's clientScriptFile at preload and calls its clientInitFunction with each new
// ghost; both come from a server, so they run only as a named, existing file under the client's
// own mod folders and a plain identifier naming a script function: no text is ever built.
//
// Dirty bits: 2 the initial update (a ghost's first), 64 the trigger bits; derived classes use
// 128 and up.
#pragma once

#include "console/simSet.h"
#include "game/gameBase.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "zph/ce/zphForce.h"
#include "zph/zphEffectDefs.h"
#include <variant>
#include <vector>

class NetConnection;
class zphConstraint;
class zphConstraintMgr;
class zphEffectWrapper;
class zphParticlePool;
class zphParticlePoolData;

/// What a magic missile tells the choreographer that launched it.
class zphMagicMissileCallback
{
public:
   virtual ~zphMagicMissileCallback() = default;
   /// The missile struck at the position (normal, object or null); nothing but for spells.
   virtual void impactNotify(const Point3F& position, const Point3F& normal, SceneObject* object);
};

class zphChoreographerData : public GameBaseData, public zphEffectDefs
{
   typedef GameBaseData Parent;

public:
   zphChoreographerData();
   /// A per-instance substitution copy: the four fields too.
   zphChoreographerData(const zphChoreographerData& source, bool clone);
   DECLARE_CONOBJECT(zphChoreographerData);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// A client runs clientScriptFile here (the safe form); the result is true either way.
   bool preload(bool server, char errorBuffer[256]) override;

   bool execOnNewClients = false; ///< a client that arrives after the start still plays it
   U8 echoPacketUsage = 100;      ///< percent of the packet limit from which updates are reported
   StringTableEntry clientScriptFile;
   StringTableEntry clientInitFunction;

private:
   /// exec of the file when it is an existing ".cs" file under one of this program's mod
   /// folders and passes the path check; refused with an error otherwise.
   void execClientScriptFile();
};

DefineConsoleType(TypezphChoreographerDataPtr)

class zphChoreographer : public GameBase, public zphMagicMissileCallback, public zphEffectDefs
{
   typedef GameBase Parent;

public:
   enum ChoreographerMasks
   {
      TriggerMask = 1 << 6,
      NextFreeMask = 1 << 7,
   };
   /// Kinds of explicit constraint records; the last two exist only on clients.
   enum ExplicitKind : U8
   {
      PointKind = 0,
      TransformKind = 1,
      ObjectKind = 2,
      ScopeIdKind = 4,
      ShapeScopeIdKind = 5,
   };
   enum
   {
      MaxExplicitConstraints = 4096, ///< records one update may carry
      ExplicitBitsAtLeast = 16,      ///< the least a received record takes on the wire
      GhostIndexBits = 13,
      ParameterNameLength = 255,
      ParameterValueLength = 1023,
   };

   /// One explicit constraint: its name, kind and value (a point, a transform, a scene object
   /// or a scope id).
   struct ExplicitConstraint
   {
      StringTableEntry name;
      U8 kind;
      std::variant<Point3F, MatrixF, SimObjectPtr<SceneObject>, U16> value;
   };

   zphChoreographer();
   /// Frees the explicit values, drops the manager's scopeable objects and the manager.
   ~zphChoreographer() override;
   DECLARE_CONOBJECT(zphChoreographer);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void onDeleteNotify(SimObject* object) override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;

   // ---- Operations derived classes extend ----
   /// The explicit constraints and the manager's scene names, for a client.
   virtual void packConstraints(NetConnection* connection, BitStream* stream);
   /// Reads them; false (with the packet's error set) for a malformed block.
   virtual bool unpackConstraints(NetConnection* connection, BitStream* stream);
   /// A client zoned in: nothing in the base.
   virtual void notifyNewClient() {}
   /// Calls method on the exec datablock with (choreographer, object of the constraint or "",
   /// the transform as "%g %g %g %g %g %g %g", data); the script's result.
   virtual const char* executeScriptEvent(const char* method, zphConstraint* constraint, const MatrixF& transform,
                                          const char* data);
   /// A damage effect of a phrase hit: nothing in the base.
   virtual void inflictDamage(const char* label, const char* flavor, SimObjectId target, F32 damage, U8 repeats,
                              F32 areaDamage, F32 areaRadius, const Point3F& position, F32 areaImpulse);
   /// A constraint source known by scope id arrived: nothing in the base.
   virtual void restoreObject(SceneObject* object);

   // ---- What effects read ----
   zphChoreographerData* getChoreographerData() const { return mChoreographerData; }
   zphChoreographerData* getExecDataBlock() const { return mExecDataBlock; }
   zphConstraintMgr* getConstraintMgr() const { return mConstraintMgr; }
   U32 getChoreographerId() const { return mChoreographerId; }
   /// The force sets of its force effects; a member, so cleared after the effects are gone.
   zphForceSetList& getForceSets() { return mForceSets; }
   /// The kit's clearing sets it to 0 so that the later removal looks for no list.
   void setChoreographerId(U32 id) { mChoreographerId = id; }
   U8 getRanking() const { return mRanking; }
   U8 getLevelOfDetail() const { return mLevelOfDetail; }
   U32 getExecConditions() const { return mExecConditions; }
   SimObject* getExtra() const { return mExtra; }
   void setExtraObject(SimObject* object);
   bool isPostponedActivation() const { return mPostponeActivation; }

   // ---- Ranking, level of detail, exec conditions, trigger bits ----
   void setRanking(U8 ranking) { mRanking = ranking; }
   void setLevelOfDetail(U8 level) { mLevelOfDetail = level; }
   /// Only the low 24 bits: the top ones are a spell's impact and water bits.
   void setExecConditions(U32 conditions) { mExecConditions = conditions & SCRIPT_EXEC_CONDITIONS; }
   U32 getTriggerBits() const { return mTriggerBits; }
   /// Stores the word; marks the trigger bit dirty only when it changed.
   void setTriggerBits(U32 bits);
   void setTriggerBit(S32 bit) { setTriggerBits(mTriggerBits | (1u << (U32(bit) & 31))); }
   void clearTriggerBit(S32 bit) { setTriggerBits(mTriggerBits & ~(1u << (U32(bit) & 31))); }
   bool testTriggerBit(S32 bit) const { return (mTriggerBits >> (U32(bit) & 31)) & 1; }

   // ---- Explicit constraints ----
   /// Seven numbers: a transform (translation, then axis and angle in radians); three: a point;
   /// otherwise the scene object the text names. False when it names none.
   bool addConstraint(const char* source, StringTableEntry name);
   void addPointConstraint(const Point3F& point, StringTableEntry name);
   void addTransformConstraint(const MatrixF& transform, StringTableEntry name);
   void addObjectConstraint(SceneObject* object, StringTableEntry name);
   void addScopeIdConstraint(U16 scopeId, StringTableEntry name, bool isShape);
   /// Gives every explicit record to the constraint manager by name.
   void applyExplicitConstraints();
   const std::vector<ExplicitConstraint>& getExplicitConstraints() const { return mExplicit; }
   /// Client: a ghosted object an effect made is the source of a named constraint.
   void setGhostConstraintObject(SceneObject* object, StringTableEntry name);
   /// Takes the connection under delete notification, once.
   void addExplicitClient(NetConnection* connection);
   const Vector<NetConnection*>& getExplicitClients() const { return mExplicitClients; }
   /// Set before registration by the manager's ordering; applied in onAdd.
   void setPendingProcessAfter(GameBase* object) { mPendingProcessAfter = object; }

   // ---- Named effects and particle pools ----
   void addNamedEffect(zphEffectWrapper* effect);
   void removeNamedEffect(zphEffectWrapper* effect);
   zphEffectWrapper* findNamedEffect(StringTableEntry name) const;
   void addParticlePool(zphParticlePool* pool);
   /// Copies the last entry into the freed place.
   void removeParticlePool(zphParticlePool* pool);
   zphParticlePool* findParticlePool(const zphParticlePoolData* poolData, S32 poolIndex) const;

   /// The client's view object (null without one or without a connection); with position, the
   /// control camera's translation, else (0, 0, 0).
   SceneObject* getCamera(Point3F* position) const;
   /// Reports an update of used bits (from startBit) that nears or passes the packet limits.
   void reportPacketUsage(BitStream* stream, S32 startBit, const char* label) const;

protected:
   /// Letters, digits and '_', not beginning with a digit: the only names server-sent text
   /// may give a client's function call or dynamic field.
   static bool isPlainIdentifier(const char* text);
   /// The explicit list emptied: notifications of object records withdrawn, values freed.
   void clearExplicitConstraints();
   /// Object records dropped whose object is this one or gone; the others kept in order.
   void dropObjectRecords(SimObject* object);
   /// Calls the datablock's clientInitFunction with the ghost's id (the safe form).
   void callClientInitFunction();
   /// Reads one parameter field of the first update; sets it only when it is a dynamic field
   /// name with the prefix.
   void applyParameterField(const char* name, const char* value);

   zphChoreographerData* mChoreographerData = nullptr;
   SimSet mNamedEffects;
   zphChoreographerData* mExecDataBlock = nullptr;
   Vector<zphParticlePool*> mParticlePools;
   std::vector<ExplicitConstraint> mExplicit;
   std::vector<ExplicitConstraint> mSpareExplicit;
   SimObjectPtr<GameBase> mPendingProcessAfter;
   U32 mTriggerBits = 0;
   zphConstraintMgr* mConstraintMgr;
   U32 mChoreographerId = 0;
   zphForceSetList mForceSets;
   U8 mRanking = 0;
   U8 mLevelOfDetail = 0;
   U32 mExecConditions = 0;
   SimObjectPtr<SimObject> mExtra;
   Vector<NetConnection*> mExplicitClients;
   bool mCreatedByNew = false;
   bool mPostponeActivation = false;
   bool mInitialUpdateRead = false;     ///< a ghost read its first update's block
   bool mClientListed = false;          ///< a ghost listed by that block
   bool mWriteFailureReported = false;  ///< the overrun text goes out once per object
};
