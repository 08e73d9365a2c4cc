// The choreographer's life, its explicit constraints and clients, named effects, particle
// pools, the camera query, script events and its script methods.
#include "zph/zphChoreographer.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/namespace.h"
#include "console/simManager.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "math/mQuat.h"
#include "platform/platform.h"
#include "sim/netConnection.h"
#include "zph/zephrane.h"
#include "zph/zphConstraint.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectWrapper.h"
#include "zph/zphParticlePool.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Collects the sources, clients, effects and particle pools that belong to one choreographer and
// hands them on when needed. A constraint is recorded in mExplicit and its name given to the
// constraint manager at once, while its value reaches the manager in applyExplicitConstraints.
// Recorded objects and connections are watched by delete notices, which remove their entries. On
// the server, adding the object takes an id from the registry; on a client it applies a waiting
// process order and runs the datablock's script function.
IMPLEMENT_CO_NETOBJECT(zphChoreographer);

// registerFields exposes the reference as TypeSimObjectPtr, which reads a plain pointer at that
// offset; a reference of another size would break the read.
static_assert(sizeof(SimObjectPtr<SimObject>) == sizeof(SimObject*), "\"extra\" is read as the object pointer");

namespace
{
/// "extra" holds its object under a reference: the field's text is applied through it.
bool setExtra(ConsoleObject* object, const char* data)
{
   // An unknown name finds nothing and so clears the field. Returning false tells the console that
   // the value is already stored, so it does not write over the reference.
   static_cast<zphChoreographer*>(object)->setExtraObject(Sim::findObject(data));
   return false;
}

/// A scene object that is ghostable and not sent to every client keeps a scope id while it is
/// a source, so that clients that do not ghost it can wait for it.
bool needsScopeId(const SceneObject* object)
{
   return object->isGhostable() && !object->isScopeAlways();
}

/// A rotation about the axis (normalised; none when it has no length) by the angle.
MatrixF angleAxisTransform(const Point3F& position, Point3F axis, F32 angle)
{
   MatrixF transform(true);
   const F32 length = axis.len();
   // A zero axis cannot be normalised and leaves the identity rotation.
   if (length > 0.0f)
   {
      axis /= length;
      AngAxisF(axis, angle).setMatrix(&transform);
   }
   // Set after the rotation, which is written into the same matrix.
   transform.setPosition(position);
   return transform;
}
} // namespace

// Accepts letters, digits and underscores with no digit in front: "start_2" passes, while
// "2start", "a::b", "f()", an empty text and null are refused.
bool zphChoreographer::isPlainIdentifier(const char* text)
{
   if (!text || !*text || (*text >= '0' && *text <= '9'))
      return false;
   for (const char* c = text; *c; c++)
      if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_'))
         return false;
   return true;
}

void zphMagicMissileCallback::impactNotify(const Point3F&, const Point3F&, SceneObject*) {}

// ---- Life -------------------------------------------------------------------------------------------

zphChoreographer::zphChoreographer() : mConstraintMgr(new zphConstraintMgr)
{
   mNetFlags |= Ghostable;
}

zphChoreographer::~zphChoreographer()
{
   // Runs while the records still exist, because they tell which objects hold a notice for this
   // choreographer. The manager lets go of its scoped objects before it is deleted.
   clearExplicitConstraints();
   mConstraintMgr->clearScopeableObjects();
   delete mConstraintMgr;
   // Each removal shortens the set, so taking the last member until it is empty needs no index
   // that could go stale.
   while (!mNamedEffects.empty())
      mNamedEffects.removeObject(mNamedEffects.last());
   for (NetConnection* connection : mExplicitClients)
      clearNotify(connection);
   // A ghost listed by its first update that was never registered ran no onRemove.
   if (mClientListed)
      Zephrane::unregisterClientChoreographer(this);
}

void zphChoreographer::registerFields()
{
   Parent::registerFields();
   // Registered with a setter so that a script's assignment goes through setExtraObject and not
   // straight into memory.
   addProtectedField("extra", TypeSimObjectPtr, Offset(mExtra, zphChoreographer), &setExtra);
   addField("postponeActivation", TypeBool, Offset(mPostponeActivation, zphChoreographer));
}

bool zphChoreographer::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Only the server's object takes an id. An id of 0 stands for a failed registration, which
   // onRemove checks.
   if (!isGhost())
   {
      mChoreographerId = Zephrane::registerChoreographer(this);
      return true;
   }
   // The order was noted before this ghost was added; it is applied once and then forgotten.
   if (GameBase* after = mPendingProcessAfter)
   {
      processAfter(after);
      mPendingProcessAfter = nullptr;
   }
   // Comes last, so the script can already find the object by the id it is given.
   callClientInitFunction();
   return true;
}

void zphChoreographer::onRemove()
{
   // The pools may outlive the choreographer, so their pointers back to it are cleared before the
   // list is.
   for (zphParticlePool* pool : mParticlePools)
      pool->setChoreographer(nullptr);
   mParticlePools.clear();
   if (isGhost())
      Zephrane::unregisterClientChoreographer(this);
   else if (mChoreographerId != 0) // a registration that failed never took an id
      Zephrane::unregisterChoreographer(this);
   // Tells the destructor that the client listing is already undone, so it is not removed a second
   // time.
   mClientListed = false;
   mChoreographerId = 0;
   Parent::onRemove();
}

bool zphChoreographer::onNewDataBlock(GameBaseData* dataBlock)
{
   // The cast comes first: a datablock of another class is refused before the parent accepts it.
   zphChoreographerData* data = dynamic_cast<zphChoreographerData*>(dataBlock);
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mChoreographerData = data;
   // Script events are called on this datablock; executeScriptEvent returns an empty text while it
   // is null.
   mExecDataBlock = data;
   return true;
}

void zphChoreographer::onDeleteNotify(SimObject* object)
{
   if (SceneObject* scene = dynamic_cast<SceneObject*>(object))
   {
      dropObjectRecords(object);
      // Uses the same test as addObjectConstraint, so only objects that could have been given to
      // the manager are taken back from it.
      if (!isGhost() && needsScopeId(scene))
         mConstraintMgr->removeScopeableObject(scene);
   }
   else if (NetConnection* connection = dynamic_cast<NetConnection*>(object))
   {
      for (U32 i = 0; i < mExplicitClients.size(); i++)
         if (mExplicitClients[i] == connection)
         {
            // The last entry fills the gap, so the order is not kept. One match is enough, since
            // addExplicitClient refuses duplicates.
            mExplicitClients[i] = mExplicitClients.last();
            mExplicitClients.pop_back();
            break;
         }
   }
   Parent::onDeleteNotify(object);
}

void zphChoreographer::callClientInitFunction()
{
   if (!mChoreographerData || !*mChoreographerData->clientInitFunction)
      return;
   const char* name = mChoreographerData->clientInitFunction;
   // The name is checked before it enters the string table, so a malformed one is neither stored
   // nor looked up.
   Namespace::Entry* entry = isPlainIdentifier(name) ? Namespace::global()->lookup(StringTable->insert(name)) : nullptr;
   // The name must belong to a global function written in script; an engine function or a
   // declaration without a body is refused and logged.
   if (!entry || !entry->isScriptWithBody())
   {
      Con::errorf("zphChoreographer::onAdd() -- refused clientInitFunction \"%s\"", name);
      return;
   }
   // The count covers the function name and its one argument, the id of this object.
   Con::executef(2, name, getIdString());
}

// ---- Trigger bits -----------------------------------------------------------------------------------

void zphChoreographer::setTriggerBits(U32 bits)
{
   // Setting the same bits again costs no network update.
   if (bits == mTriggerBits)
      return;
   mTriggerBits = bits;
   setMaskBits(TriggerMask);
}

// ---- Explicit constraints ---------------------------------------------------------------------------

bool zphChoreographer::addConstraint(const char* source, StringTableEntry name)
{
   F32 v[7];
   const S32 count = std::sscanf(source, "%g %g %g %g %g %g %g", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
   // An empty text gives a negative count, which fails here and skips the loop. The scan accepts
   // words such as "nan" and "inf", so the values that were read are tested as well.
   bool finite = count == 3 || count == 7;
   for (S32 i = 0; i < count && finite; i++)
      finite = std::isfinite(v[i]);
   if (finite && count == 7)
   {
      addTransformConstraint(angleAxisTransform(Point3F(v[0], v[1], v[2]), Point3F(v[3], v[4], v[5]), v[6]), name);
      return true;
   }
   if (finite && count == 3)
   {
      addPointConstraint(Point3F(v[0], v[1], v[2]), name);
      return true;
   }
   SceneObject* object = dynamic_cast<SceneObject*>(Sim::findObject(source));
   if (!object)
      return false;
   addObjectConstraint(object, name);
   return true;
}

void zphChoreographer::addPointConstraint(const Point3F& point, StringTableEntry name)
{
   // The kind tells applyExplicitConstraints which type the value holds. The two must match, since
   // std::get throws when asked for a type that is not held.
   mExplicit.push_back({name, PointKind, point});
   mConstraintMgr->addPredefinedName(zphConstraintMgr::PointSource, name);
}

void zphChoreographer::addTransformConstraint(const MatrixF& transform, StringTableEntry name)
{
   mExplicit.push_back({name, TransformKind, transform});
   mConstraintMgr->addPredefinedName(zphConstraintMgr::TransformSource, name);
}

void zphChoreographer::addObjectConstraint(SceneObject* object, StringTableEntry name)
{
   // Null objects and names are ignored without a message; the script path has already reported a
   // missing object.
   if (!object || !name)
      return;
   mExplicit.push_back({name, ObjectKind, SimObjectPtr<SceneObject>(object)});
   // Scope ids are handed out by the server, so a ghost does not register the object for one.
   if (!isGhost() && needsScopeId(object))
      mConstraintMgr->addScopeableObject(object);
   mConstraintMgr->addPredefinedName(zphConstraintMgr::ObjectSource, name);
   deleteNotify(object);
}

// Names an object by its scope id for when the object itself may not be present. There is no
// pointer to watch, so no delete notice is asked for, and the kind records whether the id belongs
// to a shape.
void zphChoreographer::addScopeIdConstraint(U16 scopeId, StringTableEntry name, bool isShape)
{
   if (!name)
      return;
   mExplicit.push_back({name, U8(isShape ? ShapeScopeIdKind : ScopeIdKind), scopeId});
   mConstraintMgr->addPredefinedName(zphConstraintMgr::ObjectSource, name);
}

// Passes the recorded values to the manager in the order they were added. The records stay, so
// this can run again.
void zphChoreographer::applyExplicitConstraints()
{
   for (const ExplicitConstraint& record : mExplicit)
   {
      switch (record.kind)
      {
      case PointKind:
         // A bare point has no orientation of its own and gets the world's up axis.
         mConstraintMgr->setReferencePoint(record.name, std::get<Point3F>(record.value), Point3F(0, 0, 1));
         break;
      case TransformKind: mConstraintMgr->setReferenceTransform(record.name, std::get<MatrixF>(record.value)); break;
      case ObjectKind:
         mConstraintMgr->setReferenceObject(record.name, std::get<SimObjectPtr<SceneObject>>(record.value));
         break;
      // Both scope id kinds end here and differ only in the shape flag.
      default:
         mConstraintMgr->setReferenceObjectByScopeId(record.name, std::get<U16>(record.value),
                                                     record.kind == ShapeScopeIdKind);
         break;
      }
   }
}

void zphChoreographer::clearExplicitConstraints()
{
   for (const ExplicitConstraint& record : mExplicit)
      if (record.kind == ObjectKind)
         if (SceneObject* object = std::get<SimObjectPtr<SceneObject>>(record.value))
            clearNotify(object);
   mExplicit.clear();
}

// Copies the surviving records to a spare list and swaps the two, which keeps their order.
// Clearing a vector keeps its memory, so repeated notices need few allocations.
void zphChoreographer::dropObjectRecords(SimObject* object)
{
   mSpareExplicit.clear();
   for (ExplicitConstraint& record : mExplicit)
   {
      if (record.kind == ObjectKind)
      {
         SceneObject* source = std::get<SimObjectPtr<SceneObject>>(record.value);
         // One object may be recorded under several names, so the whole list is searched;
         // references that already read null are dropped too.
         if (!source || source == object)
            continue;
      }
      mSpareExplicit.push_back(std::move(record));
   }
   mExplicit.swap(mSpareExplicit);
   mSpareExplicit.clear();
}

void zphChoreographer::setGhostConstraintObject(SceneObject* object, StringTableEntry name)
{
   // Goes straight to the manager without a record, so applyExplicitConstraints does not repeat
   // it.
   mConstraintMgr->setReferenceObject(name, object);
}

void zphChoreographer::addExplicitClient(NetConnection* connection)
{
   // A connection is listed once, which keeps it to one delete notice and lets onDeleteNotify stop
   // at the first match.
   if (!connection || mExplicitClients.contains(connection))
      return;
   mExplicitClients.push_back(connection);
   deleteNotify(connection);
}

void zphChoreographer::setExtraObject(SimObject* object)
{
   mExtra = object;
}

// ---- Named effects and pools ------------------------------------------------------------------------

void zphChoreographer::addNamedEffect(zphEffectWrapper* effect)
{
   mNamedEffects.addObject(effect);
}

void zphChoreographer::removeNamedEffect(zphEffectWrapper* effect)
{
   mNamedEffects.removeObject(effect);
}

zphEffectWrapper* zphChoreographer::findNamedEffect(StringTableEntry name) const
{
   for (SimObject* member : mNamedEffects)
      if (member->getName() == name)
         return static_cast<zphEffectWrapper*>(member);
   return nullptr;
}

void zphChoreographer::addParticlePool(zphParticlePool* pool)
{
   mParticlePools.push_back(pool);
}

void zphChoreographer::removeParticlePool(zphParticlePool* pool)
{
   // Fills the gap with the last pool, so the list's order is not kept; a pool that is not listed
   // changes nothing.
   for (U32 i = 0; i < mParticlePools.size(); i++)
      if (mParticlePools[i] == pool)
      {
         mParticlePools[i] = mParticlePools.last();
         mParticlePools.pop_back();
         return;
      }
}

zphParticlePool* zphChoreographer::findParticlePool(const zphParticlePoolData* poolData, S32 poolIndex) const
{
   for (zphParticlePool* pool : mParticlePools)
      if (pool->getKeyData() == poolData && pool->getPoolIndex() == poolIndex)
         return pool;
   return nullptr;
}

// ---- Camera and script events -----------------------------------------------------------------------

SceneObject* zphChoreographer::getCamera(Point3F* position) const
{
   // The position is zero unless a camera transform is found, so a caller should look at the
   // returned object before using it.
   if (position)
      position->set(0, 0, 0);
   // Only a client has a connection to a server; elsewhere the result is null.
   GameConnection* connection = GameConnection::getServerConnection();
   if (!connection)
      return nullptr;
   ShapeBase* view = connection->getViewObject();
   MatrixF camera;
   if (position && view && connection->getControlCameraTransform(0.0f, &camera))
      *position = camera.getPosition();
   return view;
}

const char* zphChoreographer::executeScriptEvent(const char* method, zphConstraint* constraint,
                                                 const MatrixF& transform, const char* data)
{
   if (!mExecDataBlock)
      return "";
   SceneObject* object = constraint ? constraint->getSceneObject() : nullptr;
   // Stays an empty text when the constraint has no scene object, so the script still receives its
   // arguments in fixed places.
   char objectId[16] = "";
   if (object)
      std::snprintf(objectId, sizeof(objectId), "%u", object->getId());
   const Point3F position = transform.getPosition();
   const AngAxisF rotation(transform);
   char transformText[256];
   // Position, axis and angle in the order addConstraint reads them, so a script can hand the text
   // back as a constraint.
   std::snprintf(transformText, sizeof(transformText), "%g %g %g %g %g %g %g", position.x, position.y, position.z,
                 rotation.axis.x, rotation.axis.y, rotation.axis.z, rotation.angle);
   char self[16];
   std::snprintf(self, sizeof(self), "%u", getId());
   return Con::executef(mExecDataBlock, 5, method, self, objectId, transformText, data ? data : "");
}

void zphChoreographer::inflictDamage(const char*, const char*, SimObjectId, F32, U8, F32, F32, const Point3F&, F32) {}

void zphChoreographer::restoreObject(SceneObject*) {}

// ---- Script methods ---------------------------------------------------------------------------------

ConsoleMethod(zphChoreographer, setRanking, void, 3, 3)
{
   // The conversion keeps the low eight bits, so 256 becomes 0 and -1 becomes 255.
   object->setRanking(U8(Platform::atoi(argv[2])));
}

ConsoleMethod(zphChoreographer, setLevelOfDetail, void, 3, 3)
{
   object->setLevelOfDetail(U8(Platform::atoi(argv[2])));
}

// Base 0 lets the script write the mask in hexadecimal: "0x10" gives 16, while a leading zero
// means octal, so "010" gives 8.
ConsoleMethod(zphChoreographer, setExecConditions, void, 3, 3)
{
   // Parsed in 64 bits so that bits above 31 are dropped, not saturated.
   object->setExecConditions(U32(std::strtoll(argv[2], nullptr, 0)));
}

ConsoleMethod(zphChoreographer, addConstraint, void, 4, 4)
{
   // The name goes through the string table because later lookups compare names by pointer.
   if (!object->addConstraint(argv[2], StringTable->insert(argv[3])))
      Con::errorf("zphChoreographer::addConstraint() -- failed to find constraint object [%s].", argv[2]);
}

ConsoleMethod(zphChoreographer, addExplicitClient, void, 3, 3)
{
   if (NetConnection* connection = dynamic_cast<NetConnection*>(Sim::findObject(argv[2])))
      object->addExplicitClient(connection);
   else
      Con::errorf(ConsoleLogEntry::General, "zphChoreographer::addExplicitClient: Failed to find connection %s",
                  argv[2]);
}

ConsoleMethod(zphChoreographer, setTriggerBit, void, 3, 3)
{
   object->setTriggerBit(Platform::atoi(argv[2]));
}

ConsoleMethod(zphChoreographer, clearTriggerBit, void, 3, 3)
{
   object->clearTriggerBit(Platform::atoi(argv[2]));
}

ConsoleMethod(zphChoreographer, testTriggerBit, bool, 3, 3)
{
   return object->testTriggerBit(Platform::atoi(argv[2]));
}
