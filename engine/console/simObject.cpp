/*
 * Takes script objects through registration, naming, field access and removal, and keeps the
 * records by which objects learn that another one is gone. mFlags steers most paths: onAdd sets
 * FlagAdded, after which changes of id or name also update the global dictionaries, and the two
 * access flags decide which kind of field a name reaches. Field text goes from setDataField
 * through setStaticField to setFieldElement, or into the dynamic dictionary. Removal starts in
 * unregisterObject, whose steps depend on their order, and deleteObject adds the use count that
 * delays freeing. Notify records are shared by every object through one free list, so a record
 * must leave its list before it is freed.
 */
#include "console/simObject.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/finiteArgs.h"
#include "console/namespace.h"
#include "console/simFieldDictionary.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "console/typeValidators.h"
#include "core/dataChunker.h"
#include "core/frameAllocator.h"
#include "platform/platform.h"
#include "platform/platformAssert.h"
#include <cmath>
#include <cstdlib>
#include <limits>

IMPLEMENT_CONOBJECT(SimObject);

namespace
{
// Notify records of every object, recycled through the free list; blocks are never released.
SimObject::Notify* gFreeNotifies = nullptr;

// Allocated on first use and not destroyed at exit, so objects that go away during static
// destruction can still use their records.
DataChunker& notifyChunker()
{
   static DataChunker* chunker = new DataChunker(128000);
   return *chunker;
}

/// Room for a prepared field value and for the copy handed to the set notification.
const U32 FieldValueBufferSize = 2048;
} // namespace

// The two name links start at the marker and not at null, so that an object in no chain can be
// told from one whose link is null.
SimObject::SimObject()
   : mNextNameObject(unlinkedMarker()), mNextManagerNameObject(unlinkedMarker()),
     mFlags(FlagStaticFieldAccess | FlagDynamicFieldAccess)
{
}

// The copy takes over the source's pointers, including its group, dictionary links and notify
// list, without being entered anywhere itself. Use count, pending events and kept class layout
// start at their defaults. Pass clone as true while the source lives, because the destructor
// deletes the shared field dictionary otherwise.
SimObject::SimObject(const SimObject& source, bool clone)
   : ConsoleObject(source), mGroup(source.mGroup), mName(source.mName),
     mNextNameObject(source.mNextNameObject), mNextManagerNameObject(source.mNextManagerNameObject),
     mNextIdObject(source.mNextIdObject), mFlags(source.mFlags), mNotifyList(source.mNotifyList),
     mId(source.mId), mNameSpace(source.mNameSpace), mTypeMask(source.mTypeMask),
     mFieldDictionary(source.mFieldDictionary), mCanSaveFieldDictionary(source.mCanSaveFieldDictionary),
     mInternalName(source.mInternalName), mClone(clone)
{
}

// Nothing is unregistered here: the object must already have left the dictionaries, its group and
// the notify lists, which deleteObject sees to.
SimObject::~SimObject()
{
   // Field entries kept for this object must not be taken for those of a later one made here.
   SimFieldDictionary::noteLayoutChange();
   if (!mClone)
      delete mFieldDictionary;
}

// ---------------------------------------------------------------------------------------------
// Registration and deletion

bool SimObject::registerObject()
{
   // Clearing both flags lets an object that was unregistered before be registered again.
   mFlags &= ~(FlagDeleted | FlagRemoved);
   // An id from setId or from an earlier registration is kept; 0 means that none was given.
   if (mId == 0)
      mId = Sim::takeNextObjectId();
   // Both dictionaries are filled before onAdd, so that code run from onAdd can already find the
   // object by id and name.
   Sim::getIdDictionary()->insert(this);
   Sim::getNameDictionary()->insert(this);

   const bool added = onAdd();
   // A refused add is undone but the object is not deleted; it still belongs to the caller.
   if (!added)
      unregisterObject();
   return added;
}

bool SimObject::registerObject(U32 id)
{
   // The object is not added yet, so setId just stores the number; an id of 0 makes registerObject
   // take the next dynamic one.
   setId(id);
   return registerObject();
}

bool SimObject::registerObject(const char* name)
{
   // The name has to be in place before registerObject enters the object into the name dictionary.
   assignName(name);
   return registerObject();
}

bool SimObject::registerObject(const char* name, U32 id)
{
   setId(id);
   return registerObject(name);
}

void SimObject::unregisterObject()
{
   // Script run by the removal (this object's onRemove, a member's, a group's) may ask for it
   // again; the removal under way does everything once.
   if (mFlags & FlagRemoving)
      return;
   // Neither FlagAdded nor FlagRemoved is tested, so the steps below also run for an object that
   // was not added, for instance when deleteObject is called on one.
   mFlags |= FlagRemoved | FlagRemoving;
   onRemove();
   // Comes before the watchers are told, so that objects this one watches no longer hold a record
   // that leads back to it.
   dropWatching();
   if (mGroup)
      mGroup->removeObject(this);
   // Watchers are told while the object is still in the id and name dictionaries; it leaves those
   // just afterwards.
   processDeleteNotifies();
   Sim::getNameDictionary()->remove(this);
   Sim::getIdDictionary()->remove(this);
   Sim::cancelPendingEvents(this);
   mFlags &= ~FlagRemoving;
}

void SimObject::deleteObject()
{
   // A delete during this object's own deletion, or during its removal by the group that
   // deletes it, asks for what is already under way.
   if (mFlags & (FlagDeleted | FlagRemoving))
      return;
   // Set before the removal so that isRegistered is false for code run from onRemove, and so that
   // the last releaseUse knows to free the object.
   mFlags |= FlagDeleted;
   // Held across the removal: a callback run from onRemove takes and releases a use of its
   // own, which must not free the object before the removal ends.
   acquireUse();
   unregisterObject();
   // May free the object, so nothing may touch a member after it. With one call running on the
   // object the count goes from 1 to 2 and back to 1 here, and the SimObjectUse of that call frees
   // it on reaching 0.
   releaseUse();
}

bool SimObject::onAdd()
{
   // An override must call this version: without the flag the object counts as not added, and
   // without the namespace isMethod finds nothing.
   mFlags |= FlagAdded;
   if (AbstractClassRep* rep = getClassRep())
      mNameSpace = rep->getNameSpace();
   return true;
}

void SimObject::onRemove()
{
   // An override must reach this too, or isProperlyAdded stays true after the removal.
   mFlags &= ~FlagAdded;
}

bool SimObject::processArguments(S32 argc, const char**)
{
   // The base takes no arguments; a class that accepts some overrides this.
   return argc == 0;
}

void SimObject::setSelected(bool selected)
{
   if (selected)
      mFlags |= FlagSelected;
   else
      mFlags &= ~FlagSelected;
}

void SimObject::setModStaticFields(bool on)
{
   // The access flags decide whether a name means a declared or a dynamic field, so entries found
   // under the old setting must not be used again.
   SimFieldDictionary::noteLayoutChange();
   if (on)
      mFlags |= FlagStaticFieldAccess;
   else
      mFlags &= ~FlagStaticFieldAccess;
}

void SimObject::setModDynamicFields(bool on)
{
   SimFieldDictionary::noteLayoutChange();
   if (on)
      mFlags |= FlagDynamicFieldAccess;
   else
      mFlags &= ~FlagDynamicFieldAccess;
}

// ---------------------------------------------------------------------------------------------
// Identity

const char* SimObject::getIdString() const
{
   // Room for the longest signed 32-bit text, "-2147483648", which is 11 characters and the
   // terminator. The next call on any object overwrites the text.
   static char idText[12];
   Platform::sprintf(idText, sizeof(idText), "%d", S32(mId));
   return idText;
}

void SimObject::setId(SimObjectId id)
{
   // Before the add the object is not in the id dictionary, and registerObject will enter it under
   // whatever id it has then.
   if (!isProperlyAdded())
   {
      mId = id;
      return;
   }
   // The object is taken out while it still carries the old id and entered again under the new
   // one; changing mId first would make the removal search under the wrong id.
   Sim::getIdDictionary()->remove(this);
   mId = id ? id : Sim::takeNextObjectId();
   Sim::getIdDictionary()->insert(this);
}

void SimObject::assignName(const char* name)
{
   // Null and empty text both mean no name, stored as null.
   StringTableEntry newName = name && *name ? StringTable->insert(name) : nullptr;
   // Both dictionaries are keyed by name, so the object leaves them under the old name before
   // mName changes. The group's own dictionary is updated even when the object is not added; the
   // global one is left to registerObject in that case.
   if (mGroup)
      mGroup->mNameDictionary.remove(this);
   if (isProperlyAdded())
      Sim::getNameDictionary()->remove(this);
   mName = newName;
   if (mGroup)
      mGroup->mNameDictionary.insert(this);
   if (isProperlyAdded())
      Sim::getNameDictionary()->insert(this);
}

void SimObject::setInternalName(const char* name)
{
   mInternalName = name && *name ? StringTable->insert(name) : nullptr;
}

bool SimObject::isChildOfGroup(SimGroup* group) const
{
   if (!group)
      return false;
   // An object counts as a child of itself, and the loop below accepts indirect owners as well as
   // the direct group.
   if (static_cast<const SimObject*>(group) == this)
      return true;
   for (SimGroup* owner = mGroup; owner; owner = owner->mGroup)
      if (owner == group)
         return true;
   return false;
}

bool SimObject::isMethod(const char* name) const
{
   if (!name || !*name || !mNameSpace)
      return false;
   // Uses lookup and not insert: a name that was never interned cannot be a method's, and asking
   // does not grow the string table.
   StringTableEntry entryName = StringTable->lookup(name);
   return entryName && mNameSpace->lookup(entryName) != nullptr;
}

SimObject* SimObject::findObject(const char*)
{
   return nullptr;
}

void SimObject::dumpClassHierarchy()
{
   for (AbstractClassRep* rep = getClassRep(); rep; rep = rep->getParentClass())
      Con::warnf("%s ->", rep->getClassName());
}

// ---------------------------------------------------------------------------------------------
// Fields

void SimObject::registerFields()
{
   addGroup("SimBase");
   addField("canSaveDynamicFields", TypeBool, Offset(mCanSaveFieldDictionary, SimObject));
   addField("internalName", TypeString, Offset(mInternalName, SimObject));
   endGroup("SimBase");
}

// A declared field hides a dynamic one of the same name as long as static access is on. Unknown
// names, a missing index and an index out of range all read as empty text.
const char* SimObject::getDataField(StringTableEntry slotName, const char* array)
{
   const bool hasIndex = array && *array;
   const AbstractClassRep::Field* field = (mFlags & FlagStaticFieldAccess) ? findField(slotName) : nullptr;
   if (field)
   {
      // Entries with a negative type hold no value and are passed over wherever fields are read or
      // set.
      if (field->type < 0)
         return "";
      S32 index = 0;
      // A field of 4 elements accepts "0" to "3" and gives empty text for "4" or for no index at
      // all; a single-element field may be read without one.
      if (hasIndex)
      {
         index = Platform::atoi(array);
         if (index < 0 || index >= field->elementCount)
            return "";
      }
      else if (field->elementCount != 1)
         return "";
      const char* text = Con::getData(field->type, field->address(this), index, field->table, field->flag);
      return field->getDataFn(this, text);
   }
   if (!(mFlags & FlagDynamicFieldAccess) || !mFieldDictionary)
      return "";

   // Dynamic fields have no real arrays: the index is joined to the name, so "pos" with "2" reads
   // the field "pos2".
   StringTableEntry name = slotName;
   if (hasIndex)
   {
      const U32 mark = FrameAllocator::getWaterMark();
      const size_t len = Platform::strlen(slotName) + Platform::strlen(array) + 1;
      char* joined = static_cast<char*>(FrameAllocator::alloc(U32(len)));
      name = nullptr;
      if (joined)
      {
         Platform::strcpy(joined, slotName);
         Platform::strcat(joined, array);
         // The interned entry, not the frame memory, is used afterwards, so the water mark can go
         // back at once. A joined name that is not in the string table cannot have been set.
         name = StringTable->lookup(joined);
      }
      FrameAllocator::setWaterMark(mark);
      if (!name)
         return "";
   }
   const char* value = mFieldDictionary->getFieldValue(name);
   return value ? value : "";
}

// The low bit keeps the result from being 0, which stands for "not kept yet" in mClassLayout and
// for no dynamic access in getFieldLayout. That function adds 2 for static access, so the two low
// bits of a class rep's address must be free: the address gives +1 without static access and +3
// with it.
uintptr_t SimObject::keepClassLayout() const
{
   // Before onAdd a constructor may still be running, whose class rep is a base's.
   const uintptr_t layout = uintptr_t(getClassRep()) | 1;
   if (isProperlyAdded())
      mClassLayout = layout;
   return layout;
}

SimFieldDictionary::Entry* SimObject::findDynamicFieldEntry(StringTableEntry slotName) const
{
   if (!(mFlags & FlagDynamicFieldAccess) || !mFieldDictionary)
      return nullptr;
   // With static access off, a dynamic field that shares a declared field's name becomes
   // reachable.
   if ((mFlags & FlagStaticFieldAccess) && findField(slotName))
      return nullptr;
   return mFieldDictionary->findEntry(slotName);
}

void SimObject::setDataField(StringTableEntry slotName, const char* array, const char* value)
{
   if (!value)
      value = "";
   const bool hasIndex = array && *array;
   const AbstractClassRep::Field* field = (mFlags & FlagStaticFieldAccess) ? findField(slotName) : nullptr;
   if (field)
   {
      if (field->type < 0)
         return;
      // Without an index element 0 is set, even in an array field, where getDataField would give
      // empty text.
      const S32 index = hasIndex ? Platform::atoi(array) : 0;
      // Tried before the index is checked, so an override of setSubstitution may be handed an
      // index outside the field.
      if (value[0] == '$' && value[1] == '$' && setSubstitution(*field, index, value))
         return;
      if (index >= 0 && index < field->elementCount)
         setStaticField(*field, index, value);
      // Validation and onFieldModified run even when the value was refused, so an override must
      // not take the call as proof of a change.
      if (field->validator)
         field->validator->validateType(this, field->address(this));
      onFieldModified(slotName);
      return;
   }
   if (!(mFlags & FlagDynamicFieldAccess))
      return;
   if (!mFieldDictionary)
      mFieldDictionary = new SimFieldDictionary;
   if (!hasIndex)
   {
      mFieldDictionary->setFieldValue(slotName, value);
      return;
   }
   const U32 mark = FrameAllocator::getWaterMark();
   const size_t len = Platform::strlen(slotName) + Platform::strlen(array) + 1;
   if (char* joined = static_cast<char*>(FrameAllocator::alloc(U32(len))))
   {
      Platform::strcpy(joined, slotName);
      Platform::strcat(joined, array);
      // The joined name is interned with insert, unlike in getDataField, because this may be the
      // first time the field exists.
      mFieldDictionary->setFieldValue(StringTable->insert(joined), value);
   }
   FrameAllocator::setWaterMark(mark);
}

void SimObject::setStaticField(const AbstractClassRep::Field& field, S32 index, const char* value)
{
   ConsoleBaseType* type = ConsoleBaseType::getType(field.type);
   if (!type)
      return;
   const U32 mark = FrameAllocator::getWaterMark();
   char* prepared = static_cast<char*>(FrameAllocator::alloc(FieldValueBufferSize));
   char* copy = static_cast<char*>(FrameAllocator::alloc(FieldValueBufferSize));
   if (prepared && copy)
   {
      // With the buffer zeroed and the copy limited to 2047 bytes, a longer text is cut but still
      // terminated.
      Platform::memset(copy, 0, FieldValueBufferSize);
      const char* text = type->prepData(value, prepared, FieldValueBufferSize);
      Platform::strncpy(copy, text ? text : "", FieldValueBufferSize - 1);
      // The set function sees the prepared copy and can refuse by returning false. What gets
      // stored is the original value, so changes it makes to the copy have no effect on the field.
      if (field.setDataFn(this, copy))
         setFieldElement(field, index, value);
   }
   FrameAllocator::setWaterMark(mark);
}

bool SimObject::setOnlyBeforeAdd(ConsoleObject* object, const char* field, const char* text)
{
   // The test is FlagAdded, so a value set from an onAdd override is refused once that override
   // has called the base onAdd, and is accepted again after removal.
   SimObject* simObject = static_cast<SimObject*>(object);
   if (!simObject->isProperlyAdded())
      return true;
   Con::errorf("%s - %s(%d) - invalid value for %s: \"%s\" - the field is read when the object is added; it "
               "keeps its value",
               simObject->getClassName(), simObject->getName() ? simObject->getName() : "unnamed",
               S32(simObject->getId()), field, text);
   return false;
}

void SimObject::visitDataBlocks(DataBlockVisit visit, void* context)
{
   AbstractClassRep* rep = getClassRep();
   if (!rep)
      return;
   for (const AbstractClassRep::Field& field : rep->getFieldList())
   {
      ConsoleBaseType* type = field.type >= 0 ? ConsoleBaseType::getType(field.type) : nullptr;
      if (!type || !type->isDatablock())
         continue;
      // A datablock-pointer field holds a pointer to its class, which derives from SimDataBlock
      // alone: the same address.
      SimDataBlock* const* elements = reinterpret_cast<SimDataBlock* const*>(field.address(this));
      // Null elements are skipped, but a datablock held in two elements or fields is visited
      // twice.
      for (S32 i = 0; i < field.elementCount; i++)
         if (elements[i])
            visit(elements[i], context);
   }
}

namespace
{
/// Puts the number of a text that is not finite into the count floats of an element.
void keepNonFiniteNumber(const char* text, F32* element, U32 count)
{
   // The type's own reading takes "nan" and "inf" for 0: the validation is to see what the
   // text means. A single number is kept as the text gives it ("inf" as infinity); anything
   // else (a wider element, a text whose non-finite word is not its first) as no number.
   const F32 number = std::strtof(text, nullptr);
   // For one float, "inf" gives infinity, while "5 nan" gives NaN because strtof stops at the
   // finite 5. For three floats, "1 nan 2" makes all three NaN.
   for (U32 i = 0; i < count; i++)
      element[i] = count == 1 && !std::isfinite(number) ? number : std::numeric_limits<F32>::quiet_NaN();
}
} // namespace

bool SimObject::setFieldElement(const AbstractClassRep::Field& field, S32 index, const char* value)
{
   ConsoleBaseType* type = ConsoleBaseType::getType(field.type);
   if (!type || !type->holdsFloatsOnly())
   {
      // Types not made of floats alone are stored directly and count as accepted.
      Con::setData(field.type, field.address(this), index, 1, &value, field.table, field.flag);
      return true;
   }
   // The value is set into a copy of the element first, so that a partial text (a position of
   // a transform) keeps the element's other parts, and only a finite result is stored.
   const U32 size = U32(type->getTypeSize());
   AssertFatal(size <= ConsoleBaseType::MaxFloatRecordSize && size % sizeof(F32) == 0,
               "SimObject::setFieldElement - a float record type of an unexpected size");
   // Elements lie one after another: with a size of 12 bytes, index 2 starts 24 bytes in. The
   // caller must have checked the index.
   U8* element = reinterpret_cast<U8*>(field.address(this)) + index * S32(size);
   F32 scratch[ConsoleBaseType::MaxFloatRecordSize / sizeof(F32)];
   Platform::memcpy(scratch, element, size);
   type->setData(scratch, 1, &value, field.table, field.flag);
   // Both tests are needed: the type may read "nan" as 0, which only the text shows, and a number
   // too large for a float shows up only in the result.
   bool finite = FiniteArgs::isFiniteText(value);
   for (U32 i = 0; i < size / sizeof(F32); i++)
      finite = finite && std::isfinite(scratch[i]);
   if (finite)
   {
      Platform::memcpy(element, scratch, size);
      return true;
   }
   // The element still holds its old bytes here, which the hook is given to remember; they are
   // overwritten after it has agreed.
   if (!field.repairedByValidation || !keepNonFiniteForValidation(field, index, element, value))
   {
      FiniteArgs::refuseField(this, field.name, value);
      return false;
   }
   keepNonFiniteNumber(value, reinterpret_cast<F32*>(element), size / sizeof(F32));
   return true;
}

bool SimObject::setSubstitution(const AbstractClassRep::Field&, S32, const char*)
{
   return false;
}

bool SimObject::keepNonFiniteForValidation(const AbstractClassRep::Field&, S32, const void*, const char*)
{
   return false;
}

void SimObject::assignFieldsFrom(SimObject* source)
{
   AbstractClassRep* rep = getClassRep();
   // Declared fields are copied only between objects of exactly the same class. They go through
   // text straight into the types, without the set functions, validators, onFieldModified or the
   // finite check of setFieldElement.
   if (rep && rep == source->getClassRep())
   {
      const AbstractClassRep::FieldList& fields = rep->getFieldList();
      for (U32 i = 0; i < fields.size(); i++)
      {
         const AbstractClassRep::Field& field = fields[i];
         if (field.type < 0)
            continue;
         for (S32 j = 0; j < field.elementCount; j++)
         {
            const char* text = Con::getData(field.type, field.address(source), j, field.table, field.flag);
            if (text)
               Con::setData(field.type, field.address(this), j, 1, &text, field.table, field.flag);
         }
      }
   }
   // Dynamic fields are copied whatever the classes are. The second test leaves out a clone and
   // its source, which share one dictionary.
   if (source->mFieldDictionary && source->mFieldDictionary != mFieldDictionary)
   {
      if (!mFieldDictionary)
         mFieldDictionary = new SimFieldDictionary;
      mFieldDictionary->assignFrom(*source->mFieldDictionary);
   }
}

void SimObject::assignDynamicFieldsFrom(SimObject* source, const char* prefix, bool keepExisting)
{
   // With a shared dictionary the loop below would write into the one it is walking.
   if (!source->mFieldDictionary || source->mFieldDictionary == mFieldDictionary)
      return;
   if (!mFieldDictionary)
      mFieldDictionary = new SimFieldDictionary;
   mFieldDictionary->bumpVersion();
   // A null or empty prefix lets every field through.
   const size_t prefixLen = prefix ? Platform::strlen(prefix) : 0;
   for (SimFieldDictionary::Iterator it(*source->mFieldDictionary); *it; ++it)
   {
      if (prefixLen && Platform::strncmp(it->slotName, prefix, prefixLen) != 0)
         continue;
      // Suppose this object has a=1 and the source has a=2, b=3 and an empty c. With keepExisting
      // a stays 1, b becomes 3 and c is not set; without it a becomes 2.
      if (!keepExisting)
         mFieldDictionary->setFieldValue(it->slotName, it->text());
      else if (*it->text() && !mFieldDictionary->getFieldValue(it->slotName))
         mFieldDictionary->setFieldValue(it->slotName, it->text());
   }
}

namespace
{
bool readFlagField(SimFieldDictionary* fields, const char* name)
{
   // Reads the dictionary directly, whatever the access flags say; no dictionary or no such field
   // means false.
   const char* value = fields ? fields->getFieldValue(StringTable->insert(name)) : nullptr;
   return value && Platform::atob(value);
}
} // namespace

bool SimObject::isLocked()
{
   return readFlagField(mFieldDictionary, "locked");
}

void SimObject::setLocked(bool locked)
{
   // Goes through setDataField and so depends on the access flags, unlike the reading in isLocked.
   setDataField(StringTable->insert("locked"), nullptr, locked ? "true" : "false");
}

bool SimObject::isHidden()
{
   return readFlagField(mFieldDictionary, "hidden");
}

void SimObject::setHidden(bool hidden)
{
   setDataField(StringTable->insert("hidden"), nullptr, hidden ? "true" : "false");
}

// ---------------------------------------------------------------------------------------------
// Delete notification

SimObject::Notify* SimObject::pushNotify(U32 type, void* ptr)
{
   // Records come as raw memory or with old contents, since no constructor runs, so every member
   // is set below.
   Notify* note = gFreeNotifies;
   if (note)
      gFreeNotifies = note->next;
   else
      note = static_cast<Notify*>(notifyChunker().alloc(S32(sizeof(Notify))));
   note->type = type;
   note->ptr = ptr;
   note->partner = nullptr;
   note->prev = nullptr;
   note->next = mNotifyList;
   if (mNotifyList)
      mNotifyList->prev = note;
   mNotifyList = note;
   return note;
}

// The record must be out of its object's list by now, because next is reused as the free-list
// link.
void SimObject::freeNotify(Notify* note)
{
   note->type = Notify::NotifyFree;
   note->ptr = nullptr;
   note->partner = nullptr;
   note->prev = nullptr;
   note->next = gFreeNotifies;
   gFreeNotifies = note;
}

// Must be called on the object whose list holds the record: for a first record it moves that
// object's mNotifyList.
void SimObject::unlinkNotify(Notify* note)
{
   if (note->prev)
      note->prev->next = note->next;
   else
      mNotifyList = note->next;
   if (note->next)
      note->next->prev = note->prev;
}

SimObject::Notify* SimObject::findNotify(void* ptr, U32 type) const
{
   // The type is compared too, since two objects that watch each other have two records with the
   // same pointer.
   for (Notify* note = mNotifyList; note; note = note->next)
      if (note->ptr == ptr && note->type == type)
         return note;
   return nullptr;
}

// Repeated calls are not merged: two calls make two pairs, which take two clearNotify calls to
// drop and otherwise bring two onDeleteNotify calls.
void SimObject::deleteNotify(SimObject* object)
{
   Notify* watcher = object->pushNotify(Notify::NotifyWatcher, this);
   Notify* watching = pushNotify(Notify::NotifyWatching, object);
   watcher->partner = watching;
   watching->partner = watcher;
}

void SimObject::clearNotify(SimObject* object)
{
   // The watched object's list is searched (a member watched by a few sets); the partner
   // then leaves this object's list, however long, at once.
   Notify* watcher = object->findNotify(this, Notify::NotifyWatcher);
   if (!watcher)
      return;
   object->unlinkNotify(watcher);
   unlinkNotify(watcher->partner);
   freeNotify(watcher->partner);
   freeNotify(watcher);
}

void SimObject::registerReference(SimObject** address)
{
   // The address must stay valid until it is unregistered, because null is written through it when
   // the object is removed. SimObjectPtr keeps to this by unregistering in its destructor.
   pushNotify(Notify::NotifyReference, address);
}

void SimObject::unregisterReference(SimObject** address)
{
   if (Notify* note = findNotify(address, Notify::NotifyReference))
   {
      unlinkNotify(note);
      freeNotify(note);
   }
}

void SimObject::dropWatching()
{
   Notify* note = mNotifyList;
   while (note)
   {
      // Read ahead because freeNotify overwrites the record's next.
      Notify* next = note->next;
      if (note->type == Notify::NotifyWatching)
      {
         // deleteNotify puts the watching record directly in front of its partner when both go
         // into one list. The partner is freed below, so the walk must step past it first.
         if (next == note->partner) // an object watching itself
            next = next->next;
         static_cast<SimObject*>(note->ptr)->unlinkNotify(note->partner);
         freeNotify(note->partner);
         unlinkNotify(note);
         freeNotify(note);
      }
      note = next;
   }
}

void SimObject::processDeleteNotifies()
{
   // Starts again from the head each time, because onDeleteNotify may add or drop records of this
   // object and a saved next could be stale.
   while (Notify* note = mNotifyList)
   {
      unlinkNotify(note);
      if (note->type == Notify::NotifyWatcher)
      {
         SimObject* watcher = static_cast<SimObject*>(note->ptr);
         // The pair is gone from both lists before the watcher is told, so a clearNotify from
         // inside its callback finds no record of this pair and cannot free it twice.
         watcher->unlinkNotify(note->partner);
         freeNotify(note->partner);
         freeNotify(note);
         watcher->onDeleteNotify(this);
         continue;
      }
      if (note->type == Notify::NotifyReference)
         *static_cast<SimObject**>(note->ptr) = nullptr;
      // Reference records end here. Watching records should have gone in dropWatching, since
      // freeing one here would leave its partner in the watched object's list.
      freeNotify(note);
   }
}
