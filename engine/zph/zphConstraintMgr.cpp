// The constraint manager: building the constraints from the definitions, looking them up,
// setting their sources, the scene names sent to clients, scope ids and the owner's order.
#include "zph/zphConstraintMgr.h"

#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/processList.h"
#include "game/shapeBase.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"
#include "terrain/sky.h"
#include "zph/zephrane.h"
#include "zph/zphChoreographer.h"
#include "zph/zphEffectWrapper.h"
#include "zph/zphWire.h"
#include <algorithm>
#include <cmath>

namespace
{
const char* const NotInitialized = "zphConstraintMgr::setReferenceObject() -- constraint manager not initialized";

/// The definitions that run on this side, in sort order (equal ones keep their order).
Vector<zphConstraintDef> sortedForSide(const Vector<zphConstraintDef>& definitions, bool onServer)
{
   Vector<zphConstraintDef> kept;
   for (const zphConstraintDef& definition : definitions)
      if (onServer ? definition.runsOnServer : definition.runsOnClient)
         kept.push_back(definition);
   // The stable sort brings the entries of one source together, which mergeDefinitions and the
   // node filing rely on, as both look only at the last entry made.
   std::stable_sort(kept.begin(), kept.end(), [](const zphConstraintDef& a, const zphConstraintDef& b) {
      return zphConstraintDef::compare(a, b) < 0;
   });
   return kept;
}

/// One entry per distinct (kind, source, node): equal entries keep the larger history span and
/// rate; a node entry whose source has no entry of its own gets a base entry before it.
Vector<zphConstraintDef> mergeDefinitions(const Vector<zphConstraintDef>& sorted)
{
   Vector<zphConstraintDef> unique;
   const StringTableEntry none = StringTable->insert("");
   for (const zphConstraintDef& definition : sorted)
   {
      if (!unique.empty() && definition.isSameSource(unique.last()))
      {
         // Span and rate are raised separately, so 0.5/30 and 2/10 merge into 2/30, a pair that
         // neither definition asked for.
         zphConstraintDef& last = unique.last();
         last.historySpan = std::max(last.historySpan, definition.historySpan);
         last.sampleRate = std::max(last.sampleRate, definition.sampleRate);
         continue;
      }
      // With sorted input A.n1, A.n2 the first entry yields a base A and then A.n1. The second
      // finds A as the last source and adds just itself.
      const bool needsBase = unique.empty()
                                ? definition.nodeName != none
                                : definition.sourceName != none && definition.sourceName != unique.last().sourceName &&
                                     definition.nodeName != none;
      if (needsBase)
      {
         // The base is a copy, so it takes over the history and flags of the node entry that
         // called for it.
         zphConstraintDef base = definition;
         base.nodeName = none;
         unique.push_back(base);
      }
      unique.push_back(definition);
   }
   return unique;
}

/// A new constraint of the class, with a sample ring when asked.
template <class Plain, class WithHistory> Plain* makeConstraint(zphConstraintMgr* manager, bool withHistory)
{
   if (withHistory)
      return new WithHistory(manager);
   return new Plain(manager);
}
} // namespace

void collectConstraintDefs(Vector<zphConstraintDef>& definitions, const Vector<zphEffectBaseData*>& effects)
{
   for (zphEffectBaseData* effect : effects)
      if (effect)
         effect->gatherConstraintDefs(definitions);
}

zphConstraintMgr::zphConstraintMgr() = default;

zphConstraintMgr::~zphConstraintMgr()
{
   // The lists own their constraints. The missing lists hold pointers to the same objects and must
   // not delete them.
   for (Vector<zphConstraint*>& list : mLists)
      for (zphConstraint* constraint : list)
         delete constraint;
}

void zphConstraintMgr::addPredefinedName(S32 kind, StringTableEntry name)
{
   // Duplicates are not filtered. The lookup returns the first match, so a name added earlier
   // keeps its kind.
   mPredefinedNames.push_back({name, kind});
}

S32 zphConstraintMgr::findPredefinedKind(StringTableEntry name) const
{
   for (const PredefinedName& predefined : mPredefinedNames)
      if (predefined.name == name)
         return predefined.kind;
   return -1;
}

F32 zphConstraintMgr::skyVisibleDistance() const
{
   const SceneGraph* graph = mOnServer ? gServerSceneGraph : gClientSceneGraph;
   const Sky* sky = graph ? graph->getCurrentSky() : nullptr;
   const F32 distance = sky ? sky->getVisibleDistance() : DefaultScopingDistance;
   // An infinite, NaN, zero or negative sky distance falls back to the default, so the squared
   // distance derived from it stays meaningful.
   return std::isfinite(distance) && distance > 0.0f ? distance : DefaultScopingDistance;
}

// ---- Building ---------------------------------------------------------------------------------------

void zphConstraintMgr::buildConstraints(const Vector<zphConstraintDef>& definitions, bool onServer, F32 scopingDistance)
{
   // Set before the early return, so a manager without definitions still counts as initialized.
   mInitialized = true;
   mOnServer = onServer;
   const F32 distance = scopingDistance > 0.0f ? scopingDistance : skyVisibleDistance();
   // Kept squared, so a distance of 100 is stored as 10000.
   mScopingDistanceSquared = distance * distance;
   if (definitions.empty())
      return;

   if (!onServer)
   {
      // "#ghost.X" becomes a name X that an effect's ghost can be given later.
      Vector<zphConstraintDef> ghosts;
      for (const zphConstraintDef& definition : definitions)
         if (definition.kind == zphConstraintDef::Ghost && *definition.sourceName)
            ghosts.push_back(definition);
      // Sorting puts equal names side by side, so comparing with the previous entry is enough to
      // add each name once. This has to happen before the constraints are created, since ghost
      // definitions are looked up by these names.
      ghosts = sortedForSide(ghosts, false);
      for (U32 i = 0; i < ghosts.size(); i++)
         if (i == 0 || ghosts[i].sourceName != ghosts[i - 1].sourceName)
            addPredefinedName(ObjectSource, ghosts[i].sourceName);
   }

   for (const zphConstraintDef& definition : mergeDefinitions(sortedForSide(definitions, onServer)))
      createConstraint(definition);

   if (onServer)
   {
      // The server collects the names from the definitions that run on clients, not from its own,
      // because packConstraintNames sends them for the clients' lookup. Named scene sources are
      // listed once however many nodes refer to them.
      mSceneNames.clear();
      for (const zphConstraintDef& definition : sortedForSide(definitions, false))
         if (definition.isNamedScene() && !mSceneNames.contains(definition.sourceName))
            mSceneNames.push_back(definition.sourceName);
   }
}

void zphConstraintMgr::fileInNewList(zphConstraint* constraint)
{
   // One list stands for one source: entry 0 is the source itself and the entries after it are its
   // nodes. A list is never left empty, which the many reads of entry 0 depend on.
   mLists.increment();
   mLists.last().push_back(constraint);
}

// Takes over the constraint. It joins the last list if that has the same kind and source;
// otherwise it is deleted and false is returned, so the caller must not touch it afterwards. Its
// definition must be set before the call, as the match reads it.
bool zphConstraintMgr::fileInNodeList(zphConstraint* constraint)
{
   const zphConstraintDef& definition = constraint->getDefinition();
   if (!mLists.empty())
   {
      const zphConstraintDef& base = mLists.last()[0]->getDefinition();
      if (base.kind == definition.kind && base.sourceName == definition.sourceName)
      {
         mLists.last().push_back(constraint);
         return true;
      }
   }
   delete constraint;
   return false;
}

// Expects definitions in merged order, a base directly before its nodes. An entry whose source
// cannot be found is reported and dropped, and the build goes on with the next one.
void zphConstraintMgr::createConstraint(const zphConstraintDef& definition)
{
   const bool history = definition.hasHistory();
   const bool hasNode = *definition.nodeName != 0;
   switch (definition.kind)
   {
   case zphConstraintDef::Scene:
   {
      if (!*definition.sourceName)
         return;
      // The server finds the object by name, while a client goes through the ghost indices that
      // came with the names.
      SceneObject* object = mOnServer ? dynamic_cast<SceneObject*>(Sim::findObject(definition.sourceName))
                                      : findClientSceneObject(definition.sourceName);
      if (!object)
      {
         Con::errorf("zphConstraintMgr -- failed to find scene constraint source, \"%s\" on %s.",
                     definition.sourceName, mOnServer ? "server" : "client");
         return;
      }
      if (ShapeBase* shape = dynamic_cast<ShapeBase*>(object))
      {
         zphShapeConstraint* constraint =
            hasNode ? makeConstraint<zphShapeNodeConstraint, zphShapeNodeHistConstraint>(this, history)
                    : makeConstraint<zphShapeConstraint, zphShapeHistConstraint>(this, history);
         constraint->setDefinition(definition);
         constraint->setSourceName(definition.sourceName);
         if (hasNode)
         {
            // The cast holds because hasNode also chose the node class above.
            static_cast<zphShapeNodeConstraint*>(constraint)->setNodeName(definition.nodeName);
            // On false the constraint is already deleted, so setShape below must not be reached.
            if (!fileInNodeList(constraint))
               return;
         }
         else
            fileInNewList(constraint);
         constraint->setShape(shape);
         return;
      }
      // Scene objects that are not a ShapeBase have no shape to follow and get an object
      // constraint.
      zphObjectConstraint* constraint = makeConstraint<zphObjectConstraint, zphObjectHistConstraint>(this, history);
      constraint->setDefinition(definition);
      constraint->setSourceName(definition.sourceName);
      fileInNewList(constraint);
      constraint->setObject(object);
      return;
   }
   case zphConstraintDef::Effect:
   {
      if (!*definition.sourceName)
         return;
      // Effect constraints come in no variant with a sample ring, so the history flag plays no
      // part here. The effect itself is attached later by setReferenceEffect.
      zphEffectConstraint* constraint = hasNode ? new zphEffectNodeConstraint(this) : new zphEffectConstraint(this);
      constraint->setDefinition(definition);
      constraint->setEffectName(definition.sourceName);
      if (hasNode)
      {
         static_cast<zphEffectNodeConstraint*>(constraint)->setNodeName(definition.nodeName);
         fileInNodeList(constraint);
      }
      else
         fileInNewList(constraint);
      return;
   }
   case zphConstraintDef::Ghost:
   case zphConstraintDef::Predefined:
   {
      const S32 kind = findPredefinedKind(definition.sourceName);
      // A ghost definition accepts any registered name, whatever its kind, and is then handled as
      // an object. A predefined one needs a kind between PointSource and CameraSource, so the
      // order of those values matters.
      const bool known = definition.kind == zphConstraintDef::Ghost ? kind >= 0 : kind >= PointSource && kind <= CameraSource;
      if (!known)
      {
         Con::printf("predef not found %s", definition.sourceName);
         return;
      }
      const S32 sourceKind = definition.kind == zphConstraintDef::Ghost ? ObjectSource : kind;
      zphConstraint* constraint = nullptr;
      if (sourceKind == PointSource)
         constraint = makeConstraint<zphPointConstraint, zphPointHistConstraint>(this, history);
      else if (sourceKind == TransformSource)
         constraint = makeConstraint<zphTransformConstraint, zphTransformHistConstraint>(this, history);
      else if (sourceKind == CameraSource)
         constraint = makeConstraint<zphObjectConstraint, zphObjectHistConstraint>(this, history);
      else if (!hasNode)
         constraint = makeConstraint<zphShapeConstraint, zphShapeHistConstraint>(this, history);
      else
      {
         // Without any list there is no base to join. This check comes before the allocation, and
         // fileInNodeList handles the case of a last list with another source.
         if (mLists.empty())
         {
            Con::printf("predef not found %s", definition.sourceName);
            return;
         }
         zphShapeNodeConstraint* node = makeConstraint<zphShapeNodeConstraint, zphShapeNodeHistConstraint>(this, history);
         node->setDefinition(definition);
         node->setNodeName(definition.nodeName);
         fileInNodeList(node);
         return;
      }
      // The definition is const, so the camera mark goes on a copy. setReferenceObject reads that
      // mark later to keep a camera from being bound as a shape.
      zphConstraintDef copy = definition;
      if (sourceKind == CameraSource)
         copy.treatAsCamera = true;
      constraint->setDefinition(copy);
      fileInNewList(constraint);
      return;
   }
   default:
      return;
   }
}

// ---- Looking up -------------------------------------------------------------------------------------

zphConstraintId zphConstraintMgr::getConstraintId(const zphConstraintDef& definition) const
{
   zphConstraintId id;
   if (!definition.isDefined() || !*definition.sourceName)
      return id;
   for (U32 list = 0; list < mLists.size(); list++)
   {
      // The first list with this source name settles the search: if it lacks the node, the default
      // id is returned and later lists are not tried. Names are compared as interned pointers.
      if (mLists[list][0]->getDefinition().sourceName != definition.sourceName)
         continue;
      for (U32 entry = 0; entry < mLists[list].size(); entry++)
      {
         const zphConstraintDef& found = mLists[list][entry]->getDefinition();
         if (found.nodeName == definition.nodeName && found.sourceName == definition.sourceName)
         {
            // Ids are positions in the lists. They stay valid because lists are only appended to
            // and entryOfClass replaces an entry in its own slot.
            id.defIndex = S16(list);
            id.instanceIndex = S16(entry);
            return id;
         }
      }
      return id;
   }
   return id;
}

zphConstraint* zphConstraintMgr::getConstraint(zphConstraintId id) const
{
   if (id.defIndex < 0 || U32(id.defIndex) >= mLists.size() || id.instanceIndex < 0 ||
       U32(id.instanceIndex) >= mLists[id.defIndex].size())
      return nullptr;
   zphConstraint* constraint = mLists[id.defIndex][id.instanceIndex];
   // An id can be in range while its constraint is not defined yet; callers get null for both
   // cases.
   return constraint->isDefined() ? constraint : nullptr;
}

S32 zphConstraintMgr::findDefIndex(StringTableEntry name) const
{
   for (U32 list = 0; list < mLists.size(); list++)
   {
      const zphConstraintDef& definition = mLists[list][0]->getDefinition();
      // Effects have a search of their own, so an effect and another source may share a name
      // without one hiding the other.
      if (definition.kind != zphConstraintDef::Effect && definition.sourceName == name)
         return S32(list);
   }
   return -1;
}

S32 zphConstraintMgr::findEffectDefIndex(StringTableEntry name) const
{
   for (U32 list = 0; list < mLists.size(); list++)
   {
      const zphConstraintDef& definition = mLists[list][0]->getDefinition();
      if (definition.kind == zphConstraintDef::Effect && definition.sourceName == name)
         return S32(list);
   }
   return -1;
}

void zphConstraintMgr::sample(F32 step, U32 nowMs, const Point3F* camera)
{
   // Unsigned subtraction gives the right time across a wrap of the clock: a start of 4294967286
   // and a now of 16 give 26.
   const U32 elapsed = nowMs - mStartTime;
   for (Vector<zphConstraint*>& list : mLists)
      for (zphConstraint* constraint : list)
         constraint->sample(step, elapsed, camera);
}

// ---- Setting sources --------------------------------------------------------------------------------

zphConstraint* zphConstraintMgr::sourceEntry(zphConstraintId id) const
{
   // Only the list index is checked. The instance index is ignored, since sources are set on entry
   // 0 and passed on to the nodes from there.
   if (id.defIndex < 0 || U32(id.defIndex) >= mLists.size())
      return nullptr;
   return mLists[id.defIndex][0];
}

// Returns entry 0 as the wanted class, building a new constraint in its place when it is of
// another one. The setters can therefore bind a point, transform, shape or object to a name
// whatever kind it was declared with. The list index must be valid; callers check it with
// sourceEntry.
zphConstraint* zphConstraintMgr::entryOfClass(S16 list, SourceClass wanted)
{
   zphConstraint* entry = mLists[list][0];
   bool isWanted = false;
   switch (wanted)
   {
   // The casts also accept the history variants where these derive from the plain class, so a
   // sample ring is kept when the class already fits.
   case PointClass: isWanted = dynamic_cast<zphPointConstraint*>(entry) != nullptr; break;
   case TransformClass: isWanted = dynamic_cast<zphTransformConstraint*>(entry) != nullptr; break;
   case ShapeClass: isWanted = dynamic_cast<zphShapeConstraint*>(entry) != nullptr; break;
   case ObjectClass: isWanted = dynamic_cast<zphObjectConstraint*>(entry) != nullptr; break;
   }
   if (isWanted)
   {
      // A new source is about to be set, so the entry must no longer wait for its old one.
      forgetMissing(entry);
      return entry;
   }
   const zphConstraintDef& definition = entry->getDefinition();
   const bool history = definition.hasHistory();
   zphConstraint* replacement = nullptr;
   switch (wanted)
   {
   case PointClass: replacement = makeConstraint<zphPointConstraint, zphPointHistConstraint>(this, history); break;
   case TransformClass:
      replacement = makeConstraint<zphTransformConstraint, zphTransformHistConstraint>(this, history);
      break;
   case ShapeClass: replacement = makeConstraint<zphShapeConstraint, zphShapeHistConstraint>(this, history); break;
   case ObjectClass: replacement = makeConstraint<zphObjectConstraint, zphObjectHistConstraint>(this, history); break;
   }
   // The definition reference points into the old entry, so it is copied before that entry is
   // deleted.
   replacement->setDefinition(definition);
   // Must precede the delete, or the missing list would keep a pointer to a destroyed constraint.
   // Pointers that getConstraint returned for the old entry end here too, while ids lead on to the
   // replacement.
   forgetMissing(entry);
   mLists[list][0] = replacement;
   delete entry;
   noteSourceChanged();
   return replacement;
}

void zphConstraintMgr::forgetMissing(zphConstraint* constraint)
{
   // The flag mirrors membership in the current missing list, so an unflagged constraint needs no
   // search.
   if (!constraint->isMissing())
      return;
   constraint->setMissing(false);
   Vector<zphConstraint*>& missing = mMissing[mCurrentMissing];
   for (U32 i = 0; i < missing.size(); i++)
      if (missing[i] == constraint)
      {
         missing.erase(i);
         return;
      }
}

void zphConstraintMgr::warnIfNotInitialized() const
{
   if (!mInitialized)
      Con::errorf(NotInitialized);
}

zphConstraintId zphConstraintMgr::setReferencePoint(StringTableEntry name, const Point3F& point, const Point3F& direction)
{
   const S32 list = findDefIndex(name);
   // The name stands for the source, which is entry 0 of its list. An unknown name gives a default
   // id.
   return list < 0 ? zphConstraintId() : setReferencePoint(zphConstraintId{S16(list), 0}, point, direction);
}

zphConstraintId zphConstraintMgr::setReferencePoint(zphConstraintId id, const Point3F& point, const Point3F& direction)
{
   if (!sourceEntry(id))
      return zphConstraintId();
   // entryOfClass has just ensured the class, which is what makes the static cast valid.
   static_cast<zphPointConstraint*>(entryOfClass(id.defIndex, PointClass))->setPoint(point, direction);
   // A point has no shape whose nodes could be followed, so node entries left from an earlier
   // shape are emptied.
   giveNodesNoSource(id.defIndex);
   return id;
}

zphConstraintId zphConstraintMgr::setReferenceTransform(StringTableEntry name, const MatrixF& transform)
{
   const S32 list = findDefIndex(name);
   return list < 0 ? zphConstraintId() : setReferenceTransform(zphConstraintId{S16(list), 0}, transform);
}

zphConstraintId zphConstraintMgr::setReferenceTransform(zphConstraintId id, const MatrixF& transform)
{
   if (!sourceEntry(id))
      return zphConstraintId();
   static_cast<zphTransformConstraint*>(entryOfClass(id.defIndex, TransformClass))->setTransform(transform);
   giveNodesNoSource(id.defIndex);
   return id;
}

zphConstraintId zphConstraintMgr::setReferenceObject(StringTableEntry name, SceneObject* object)
{
   const S32 list = findDefIndex(name);
   return list < 0 ? zphConstraintId() : setReferenceObject(zphConstraintId{S16(list), 0}, object);
}

zphConstraintId zphConstraintMgr::setReferenceObject(zphConstraintId id, SceneObject* object)
{
   warnIfNotInitialized();
   zphConstraint* entry = sourceEntry(id);
   if (!entry)
      return zphConstraintId();
   // The mark is read before entryOfClass may replace the entry. A camera is bound as a plain
   // object even if it is a ShapeBase. A null object also takes that path, which sets null and
   // empties the nodes.
   ShapeBase* shape = entry->getDefinition().treatAsCamera ? nullptr : dynamic_cast<ShapeBase*>(object);
   if (shape)
   {
      static_cast<zphShapeConstraint*>(entryOfClass(id.defIndex, ShapeClass))->setShape(shape);
      // Starts at 1 because entry 0 was set above. The nodes need the same shape, and any wait for
      // an earlier source is dropped first.
      for (U32 i = 1; i < mLists[id.defIndex].size(); i++)
         if (zphShapeNodeConstraint* node = dynamic_cast<zphShapeNodeConstraint*>(mLists[id.defIndex][i]))
         {
            forgetMissing(node);
            node->setShape(shape);
         }
      return id;
   }
   static_cast<zphObjectConstraint*>(entryOfClass(id.defIndex, ObjectClass))->setObject(object);
   giveNodesNoSource(id.defIndex);
   return id;
}

zphConstraintId zphConstraintMgr::setReferenceObjectByScopeId(StringTableEntry name, U16 scopeId, bool isShape)
{
   const S32 list = findDefIndex(name);
   return list < 0 ? zphConstraintId() : setReferenceObjectByScopeId(zphConstraintId{S16(list), 0}, scopeId, isShape);
}

zphConstraintId zphConstraintMgr::setReferenceObjectByScopeId(zphConstraintId id, U16 scopeId, bool isShape)
{
   warnIfNotInitialized();
   if (!sourceEntry(id))
      return zphConstraintId();
   // Only a scope id is at hand, not an object whose type could be tested, so the caller has to
   // say whether it is a shape.
   if (isShape)
   {
      static_cast<zphShapeConstraint*>(entryOfClass(id.defIndex, ShapeClass))->setScopeId(scopeId);
      for (U32 i = 1; i < mLists[id.defIndex].size(); i++)
         if (zphShapeNodeConstraint* node = dynamic_cast<zphShapeNodeConstraint*>(mLists[id.defIndex][i]))
            node->setScopeId(scopeId);
      return id;
   }
   static_cast<zphObjectConstraint*>(entryOfClass(id.defIndex, ObjectClass))->setScopeId(scopeId);
   giveNodesNoSource(id.defIndex);
   return id;
}

void zphConstraintMgr::giveNodesNoSource(S16 list)
{
   // Entry 0 is skipped because the caller has just given it its new source.
   for (U32 i = 1; i < mLists[list].size(); i++)
      if (zphShapeNodeConstraint* node = dynamic_cast<zphShapeNodeConstraint*>(mLists[list][i]))
      {
         forgetMissing(node);
         node->setShape(nullptr);
      }
}

zphConstraintId zphConstraintMgr::setReferenceEffect(StringTableEntry name, zphEffectWrapper* effect)
{
   const S32 list = findEffectDefIndex(name);
   return list < 0 ? zphConstraintId() : setReferenceEffect(zphConstraintId{S16(list), 0}, effect);
}

zphConstraintId zphConstraintMgr::setReferenceEffect(zphConstraintId id, zphEffectWrapper* effect)
{
   // The cast yields null both for an id out of range and for a source that is not an effect, so
   // one test covers the two.
   zphEffectConstraint* entry = dynamic_cast<zphEffectConstraint*>(sourceEntry(id));
   if (!entry)
      return zphConstraintId();
   entry->setEffect(effect);
   for (U32 i = 1; i < mLists[id.defIndex].size(); i++)
      if (zphEffectNodeConstraint* node = dynamic_cast<zphEffectNodeConstraint*>(mLists[id.defIndex][i]))
         node->setEffect(effect);
   return id;
}

// Adds an effect source that no definition asked for. The name must be an interned string, since
// the lookups compare pointers.
zphConstraintId zphConstraintMgr::createReferenceEffect(StringTableEntry name, zphEffectWrapper* effect)
{
   zphConstraintDef definition;
   definition.kind = zphConstraintDef::Effect;
   definition.sourceName = name;
   zphEffectConstraint* constraint = new zphEffectConstraint(this);
   constraint->setDefinition(definition);
   constraint->setEffectName(name);
   fileInNewList(constraint);
   return setReferenceEffect(name, effect);
}

void zphConstraintMgr::invalidateReference(zphConstraintId id)
{
   if (id.defIndex < 0 || U32(id.defIndex) >= mLists.size() || id.instanceIndex < 0 ||
       U32(id.instanceIndex) >= mLists[id.defIndex].size())
      return;
   // Reaches the entry directly instead of through getConstraint, which would hold back one that
   // is not defined.
   mLists[id.defIndex][id.instanceIndex]->invalidate();
}

// ---- Scene names ------------------------------------------------------------------------------------

void zphConstraintMgr::packConstraintNames(NetConnection* connection, BitStream* stream)
{
   // The flag, the count and then name and index per entry must be written in exactly the order
   // unpackConstraintNames reads them.
   if (!stream->writeFlag(!mSceneNames.empty()))
      return;
   stream->write(U32(mSceneNames.size()));
   for (StringTableEntry name : mSceneNames)
   {
      // At most 255 characters are sent, which with the terminating zero fills the reader's buffer
      // of 256.
      stream->writeString(name, 255);
      NetObject* object = dynamic_cast<NetObject*>(Sim::findObject(name));
      // -1 tells the client that there is no ghost for this name, be it that the object was not
      // found, is no NetObject or that no connection was given.
      const S32 index = object && connection ? connection->getGhostIndex(object) : -1;
      stream->write(index);
   }
}

bool zphConstraintMgr::unpackConstraintNames(BitStream* stream)
{
   // Without names the lists stay as they are, and the result says only whether the stream could
   // be read.
   if (!stream->readFlag())
      return stream->isValid();
   U32 count = 0;
   stream->read(&count);
   // The count comes from the stream, so it is held against the number of entries the remaining
   // bits could contain before any memory is reserved for it.
   if (!stream->isValid() || count > zphBitsLeft(stream) / NameBitsAtLeast)
      return false;
   mSceneNames.clear();
   mGhostIndices.clear();
   mSceneNames.reserve(count);
   mGhostIndices.reserve(count);
   for (U32 i = 0; i < count; i++)
   {
      char name[256];
      stream->readString(name);
      S32 index = -1;
      stream->read(&index);
      // Both lists grow together: position i of one belongs to position i of the other, and
      // findClientSceneObject relies on that.
      mSceneNames.push_back(StringTable->insert(name));
      mGhostIndices.push_back(index);
   }
   return stream->isValid();
}

// For client use, where the names and indices were unpacked as pairs. On the server the names are
// collected without indices.
SceneObject* zphConstraintMgr::findClientSceneObject(StringTableEntry name) const
{
   for (U32 i = 0; i < mSceneNames.size(); i++)
   {
      if (mSceneNames[i] != name)
         continue;
      // The server had no ghost index for it, so the search ends here without trying the name
      // locally.
      if (mGhostIndices[i] == -1)
         return nullptr;
      GameConnection* connection = GameConnection::getServerConnection();
      return connection ? dynamic_cast<SceneObject*>(connection->resolveGhost(mGhostIndices[i])) : nullptr;
   }
   // Reached only for names that the server did not send.
   return dynamic_cast<SceneObject*>(Sim::findObject(name));
}

// ---- Scope ids and order ----------------------------------------------------------------------------

void zphConstraintMgr::addScopeableObject(SceneObject* object)
{
   // An object holds one scope id reference per manager. Skipping duplicates keeps the single
   // release on removal in balance.
   if (!object || mScopeableObjects.contains(object))
      return;
   mScopeableObjects.push_back(object);
   object->acquireScopeId();
}

void zphConstraintMgr::removeScopeableObject(SceneObject* object)
{
   for (U32 i = 0; i < mScopeableObjects.size(); i++)
      if (mScopeableObjects[i] == object)
      {
         // An object that was never added is left alone, so its scope id is released only if it
         // was acquired here.
         mScopeableObjects.erase(i);
         object->releaseScopeId();
         return;
      }
}

void zphConstraintMgr::clearScopeableObjects()
{
   for (SceneObject* object : mScopeableObjects)
      object->releaseScopeId();
   mScopeableObjects.clear();
}

void zphConstraintMgr::addMissingSource(zphConstraint* constraint, bool isDeleting)
{
   if (constraint->isMissing())
      return;
   // While the object is being deleted it might still be found by its scope id, and the constraint
   // would be tied to it again. Otherwise an object already present is restored at once and the
   // constraint never enters the list.
   if (!isDeleting)
      if (GameBase* object = Zephrane::findScopedObject(constraint->getScopeId()))
      {
         constraint->restoreObject(object);
         return;
      }
   constraint->setMissing(true);
   mMissing[mCurrentMissing].push_back(constraint);
}

void zphConstraintMgr::restoreMissingSources(SceneObject* object, zphChoreographer* owner)
{
   Vector<zphConstraint*>& current = mMissing[mCurrentMissing];
   if (current.empty())
      return;
   // Two lists take turns: those still waiting are copied to the spare one, which then becomes
   // current. With scope ids 5, 7, 5 waiting and an object of id 7, the second constraint is
   // restored and the two others move over.
   Vector<zphConstraint*>& spare = mMissing[1 - mCurrentMissing];
   spare.clear();
   const U16 scopeId = object->getScopeId();
   for (zphConstraint* constraint : current)
   {
      if (constraint->getScopeId() != scopeId)
      {
         spare.push_back(constraint);
         continue;
      }
      // Cleared first, so that a forgetMissing reached through the restore returns at once instead
      // of erasing from the list being walked.
      constraint->setMissing(false);
      constraint->restoreObject(object);
      if (owner)
         owner->restoreObject(object);
   }
   // The reference still means the old list, which is emptied before the index flips.
   current.clear();
   mCurrentMissing = 1 - mCurrentMissing;
}

// Places the owner behind its sources in the processing order, so that it is processed after they
// have been. Does nothing until the order is marked stale again.
void zphConstraintMgr::processAfterSources(zphChoreographer* owner)
{
   if (!mOrderStale)
      return;
   mOrderStale = false;
   Vector<GameBase*> objects;
   // The owner is part of the search, so finding it as the last one means that it already follows
   // all of its sources.
   objects.push_back(owner);
   for (const Vector<zphConstraint*>& list : mLists)
      if (GameBase* source = dynamic_cast<GameBase*>(list[0]->getSceneObject()))
         objects.push_back(source);
   if (objects.size() == 1)
      return;
   const ProcessList& processList = owner->isGhost() ? gClientProcessList : gServerProcessList;
   GameBase* last = processList.findLastInOrder(objects);
   // Being behind the last source puts the owner behind the others as well, so one dependency is
   // enough.
   if (!last || last == owner)
      return;
   // An owner that is not yet properly added gets the dependency stored as pending instead of
   // applied.
   if (owner->isProperlyAdded())
      owner->processAfter(last);
   else
      owner->setPendingProcessAfter(last);
}
