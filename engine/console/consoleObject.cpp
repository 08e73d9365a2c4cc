/*
 * Keeps the list of class descriptions and turns each class's field definitions into a searchable
 * field list. Static constructors link the reps; initialize then attaches namespaces, runs each
 * class's init and assigns network ids. While an init runs, the field operations of ConsoleObject
 * append to one shared temporary list, which is copied into the rep and indexed before the next
 * class starts. Lookups by id or by field name therefore find nothing useful until initialize has
 * run, while lookup by class name needs only the linked list.
 */
#include "console/consoleObject.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/namespace.h"
#include "console/typeValidators.h"
#include "platform/platform.h"
#include "platform/platformAssert.h"

AbstractClassRep* AbstractClassRep::smClassLinkList = nullptr;
// Zero until assignClassIds fills them, so before that every id fails the range checks of the
// lookups below.
U32 AbstractClassRep::smClassCount[ClassGroupCount][ClassTypeCount] = {};
U32 AbstractClassRep::smClassIdBitSize[ClassGroupCount][ClassTypeCount] = {};
bool AbstractClassRep::smInitialized = false;

namespace
{
/// The fields of the class whose registerFields is running.
AbstractClassRep::FieldList& tempFieldList()
{
   static AbstractClassRep::FieldList sList;
   return sList;
}

/// The class table of every (group, type): reps indexed by class id.
Vector<AbstractClassRep*>& classTable(U32 group, U32 type)
{
   static Vector<AbstractClassRep*> sTables[AbstractClassRep::ClassGroupCount][AbstractClassRep::ClassTypeCount];
   return sTables[group][type];
}

/// Bits for the ids 0..count (count + 1 values, so an id never fills every bit pattern).
U32 classIdBitSize(U32 count)
{
   // Three classes need 4 values and get 2 bits; four classes need 5 values and get 3. A count of
   // 0 gives 0 bits.
   U32 bits = 0;
   while ((1u << bits) < count + 1)
      bits++;
   return bits;
}

// The arguments point at table elements, which are themselves pointers, hence the double
// indirection. Within one id table all types are equal, so the name alone decides the order.
int compareClassReps(const void* a, const void* b)
{
   const AbstractClassRep* repA = *static_cast<AbstractClassRep* const*>(a);
   const AbstractClassRep* repB = *static_cast<AbstractClassRep* const*>(b);
   if (repA->getClassType() != repB->getClassType())
      return repA->getClassType() < repB->getClassType() ? -1 : 1;
   return Platform::strcmp(repA->getClassName(), repB->getClassName());
}

/// The home slot of a field name in a field index of 2^(64 - shift) slots: interned names are
/// addresses close together, which the top bits of their product with 2^64 / phi spread.
U32 fieldSlot(StringTableEntry name, U32 shift)
{
   // The product wraps at 64 bits by design. A shift of 61 keeps the top 3 bits, giving slots 0 to
   // 7. The shift must be below 64, so this is called only once buildFieldIndex has set it.
   return U32((U64(uintptr_t(name)) * 0x9E3779B97F4A7C15ull) >> shift);
}

StringTableEntry internOrNull(const char* text)
{
   return text ? StringTable->insert(text) : nullptr;
}

/// Builds "<group name with '_' for ' '><suffix>" and interns it.
StringTableEntry groupMarkerName(const char* groupName, const char* suffix)
{
   // The group "Net Ids" with the suffix "_begingroup" becomes "Net_Ids_begingroup". The
   // replacement runs over the finished text, so spaces in a suffix would change too.
   char name[1024];
   Platform::sprintf(name, sizeof(name), "%s%s", groupName, suffix);
   for (char* walk = name; *walk; walk++)
      if (*walk == ' ')
         *walk = '_';
   return StringTable->insert(name);
}
} // namespace

// ---- AbstractClassRep ----

AbstractClassRep::AbstractClassRep(const char* className, S32 groupMask, S32 classType, S32 eventDirection,
                                   AbstractClassRep* parent)
   : mClassGroupMask(groupMask), mClassType(classType), mEventDirection(eventDirection), mClassName(className),
     mNextClass(nullptr), mParentClass(parent)
{
   for (S32& id : mClassId)
      id = -1;
   registerClassRep(this);
}

void AbstractClassRep::registerClassRep(AbstractClassRep* rep)
{
   // Linking at the head needs no other rep to be ready. The order of the list follows static
   // construction, so nothing lasting may depend on it; assignClassIds sorts for that reason.
   rep->mNextClass = smClassLinkList;
   smClassLinkList = rep;
}

AbstractClassRep* AbstractClassRep::findClassRep(const char* className)
{
   for (AbstractClassRep* walk = smClassLinkList; walk; walk = walk->mNextClass)
      if (Platform::strcmp(walk->mClassName, className) == 0)
         return walk;
   return nullptr;
}

const AbstractClassRep::Field* AbstractClassRep::findField(StringTableEntry name) const
{
   // A null name marks an empty slot in the index and cannot be probed for, so it is looked up by
   // scanning. A class without fields has no index and ends here with null.
   if (!name || mFieldIndex.empty())
   {
      for (const Field& field : mFieldList)
         if (field.name == name)
            return &field;
      return nullptr;
   }
   const U32 mask = mFieldIndex.size() - 1;
   // Linear probing that wraps through the mask. At most a quarter of the slots are filled, so a
   // missing name always meets an empty slot and the loop ends. Names are compared as addresses,
   // so the caller must pass an interned one.
   for (U32 slot = fieldSlot(name, mFieldShift);; slot = (slot + 1) & mask)
   {
      const FieldSlot& entry = mFieldIndex[slot];
      if (entry.name == name)
         return &mFieldList[entry.position];
      if (!entry.name)
         return nullptr;
   }
}

void AbstractClassRep::buildFieldIndex()
{
   mFieldIndex.clear();
   if (mFieldList.empty())
      return;
   // Size and shift move together so that size stays 2^(64 - shift). Three fields need at least 12
   // slots: 8 doubles to 16 and the shift drops from 61 to 60.
   U32 size = 8;
   mFieldShift = 61;
   while (size < 4 * mFieldList.size())
   {
      size *= 2;
      mFieldShift--;
   }
   mFieldIndex.setSize(size);
   for (FieldSlot& entry : mFieldIndex)
      entry = FieldSlot{nullptr, 0};
   const U32 mask = size - 1;
   for (U32 position = 0; position < mFieldList.size(); position++)
   {
      StringTableEntry name = mFieldList[position].name;
      if (!name)
         continue; // never indexed: findField of null scans the list
      U32 slot = fieldSlot(name, mFieldShift);
      // Stops at an empty slot or at the same name. In the second case the slot is left alone, so
      // the index agrees with a front-to-back scan, where the first field wins.
      while (mFieldIndex[slot].name && mFieldIndex[slot].name != name)
         slot = (slot + 1) & mask;
      if (!mFieldIndex[slot].name)
         mFieldIndex[slot] = FieldSlot{name, position}; // a later field of that name stays unindexed
   }
}

bool AbstractClassRep::isClass(const AbstractClassRep* other) const
{
   // The walk starts at this class, so a class counts as its own kind. A null other gives false,
   // because the loop ends before comparing null.
   for (const AbstractClassRep* walk = this; walk; walk = walk->mParentClass)
      if (walk == other)
         return true;
   return false;
}

AbstractClassRep* AbstractClassRep::findClassRep(U32 group, U32 type, U32 classId)
{
   if (group >= ClassGroupCount || type >= ClassTypeCount || classId >= smClassCount[group][type])
      return nullptr;
   return classTable(group, type)[classId];
}

ConsoleObject* AbstractClassRep::create(U32 group, U32 type, U32 classId)
{
   // Ids may come from the network, so all three numbers are checked before they index a table.
   // Being unsigned, a negative value passed in becomes huge and fails the same test.
   if (group >= ClassGroupCount || type >= ClassTypeCount || classId >= smClassCount[group][type])
   {
      Con::printf("AbstractClassRep::create() - Class id out of range.");
      return nullptr;
   }
   AbstractClassRep* rep = classTable(group, type)[classId];
   if (!rep)
   {
      Con::printf("AbstractClassRep::create() - No class with requested ID type.");
      return nullptr;
   }
   return rep->create();
}

void AbstractClassRep::linkNamespaceToParent()
{
   // Both namespaces must already be set, which the first loop of initialize does for every class.
   // A root class has no parent and is skipped.
   if (mParentClass && mParentClass->mNamespace && mNamespace)
      Con::classLinkNamespaces(mParentClass->mNamespace, mNamespace);
}

void AbstractClassRep::checkFieldsInside(S32 first, S32 end) const
{
   // The temporary list also holds the inherited fields, so those are checked against this class's
   // bounds as well. Markers and deprecated fields have negative types and no storage, so they are
   // passed over.
   for (const Field& field : tempFieldList())
   {
      const ConsoleBaseType* type = field.type >= 0 ? ConsoleBaseType::getType(field.type) : nullptr;
      if (!type)
         continue;
      // Worked in 64 bits so that a large element count cannot overflow. Three 4-byte elements at
      // offset 8 end at 20, which still fits an object whose end is 20.
      const S64 fieldEnd = S64(field.offset) + S64(type->getTypeSize()) * field.elementCount;
      const bool inside = field.offset >= first && fieldEnd <= end;
      if (!inside)
         Con::errorf("%s::registerFields - field \"%s\" lies outside the object", mClassName, field.name);
      AssertFatal(inside, "a console field lies outside its object");
   }
}

void AbstractClassRep::assignClassIds(U32 group, U32 type)
{
   Vector<AbstractClassRep*>& table = classTable(group, type);
   table.clear();
   // A mask of 1 puts a class in group 0 only. ClassTypeNone is -1 and equals no table's type, so
   // such classes never get an id.
   for (AbstractClassRep* walk = smClassLinkList; walk; walk = walk->mNextClass)
      if (walk->mClassType == S32(type) && (walk->mClassGroupMask & (1 << group)))
         table.push_back(walk);

   smClassCount[group][type] = table.size();
   smClassIdBitSize[group][type] = 0;
   if (table.empty())
      return;
   Platform::qsort(table.address(), table.size(), sizeof(AbstractClassRep*), compareClassReps);
   // The id is the position in the sorted table, which is what lets the lookups index the table
   // directly. A class keeps one id per group, since its single type places it in one table of
   // each.
   for (U32 i = 0; i < table.size(); i++)
      table[i]->mClassId[group] = S32(i);
   smClassIdBitSize[group][type] = classIdBitSize(table.size());
}

void AbstractClassRep::initialize()
{
   // A full pass of its own: init links a class to its parent's namespace, and the parent may come
   // later in the list.
   for (AbstractClassRep* walk = smClassLinkList; walk; walk = walk->mNextClass)
   {
      walk->mNamespace = Con::lookupNamespace(StringTable->insert(walk->mClassName));
      walk->mNamespace->mClassRep = walk;
   }

   FieldList& temp = tempFieldList();
   for (AbstractClassRep* walk = smClassLinkList; walk; walk = walk->mNextClass)
   {
      // Every class starts from an empty list and rebuilds its parents' fields through their
      // registerFields, so nothing leaks from one class to the next. The index stores positions in
      // mFieldList and must be built after the copy.
      temp.clear();
      walk->init();
      walk->mFieldList = temp;
      walk->buildFieldIndex();
      temp.clear();
   }

   for (U32 group = 0; group < ClassGroupCount; group++)
      for (U32 type = 0; type < ClassTypeCount; type++)
         assignClassIds(group, type);

   smInitialized = true;
}

// ---- ConsoleObject ----

ConsoleObject* ConsoleObject::create(const char* className)
{
   AbstractClassRep* rep = AbstractClassRep::findClassRep(className);
   return rep ? rep->create() : nullptr;
}

const char* ConsoleObject::getClassName() const
{
   AbstractClassRep* rep = getClassRep();
   return rep ? rep->getClassName() : "";
}

const AbstractClassRep::Field* ConsoleObject::findField(StringTableEntry name) const
{
   AbstractClassRep* rep = getClassRep();
   return rep ? rep->findField(name) : nullptr;
}

const AbstractClassRep::FieldList& ConsoleObject::getFieldList() const
{
   // Gives callers a valid reference to an empty list when the object has no rep.
   static const AbstractClassRep::FieldList sNoFields;
   AbstractClassRep* rep = getClassRep();
   return rep ? rep->getFieldList() : sNoFields;
}

void ConsoleObject::addGroup(const char* groupName, const char* docs)
{
   AbstractClassRep::Field field;
   // The marker travels in the same list as the fields, so its position is what says which fields
   // the group encloses. Offset and element count keep their zero defaults.
   field.name = groupMarkerName(groupName, "_begingroup");
   field.groupName = StringTable->insert(groupName);
   field.docs = internOrNull(docs);
   field.type = AbstractClassRep::StartGroupFieldType;
   tempFieldList().push_back(field);
}

void ConsoleObject::endGroup(const char* groupName)
{
   AbstractClassRep::Field field;
   field.name = groupMarkerName(groupName, "_endgroup");
   field.groupName = StringTable->insert(groupName);
   field.type = AbstractClassRep::EndGroupFieldType;
   tempFieldList().push_back(field);
}

void ConsoleObject::addProtectedField(const char* name, S32 type, S32 offset, AbstractClassRep::SetDataNotify setFn,
                                      AbstractClassRep::GetDataNotify getFn, S32 elementCount,
                                      const EnumTable* table, const char* docs)
{
   AbstractClassRep::Field field;
   field.name = StringTable->insert(name);
   field.docs = internOrNull(docs);
   field.type = type;
   field.offset = offset;
   field.elementCount = elementCount;
   field.table = table;
   field.setDataFn = setFn;
   field.getDataFn = getFn;
   tempFieldList().push_back(field);
}

void ConsoleObject::addProtectedField(const char* name, S32 type, S32 offset, AbstractClassRep::SetDataNotify setFn,
                                      AbstractClassRep::GetDataNotify getFn, const char* docs)
{
   addProtectedField(name, type, offset, setFn, getFn, 1, nullptr, docs);
}

void ConsoleObject::addField(const char* name, S32 type, S32 offset, S32 elementCount, const EnumTable* table,
                             const char* docs)
{
   addProtectedField(name, type, offset, AbstractClassRep::defaultSetData, AbstractClassRep::defaultGetData,
                     elementCount, table, docs);
}

void ConsoleObject::addField(const char* name, S32 type, S32 offset, const char* docs)
{
   addField(name, type, offset, 1, nullptr, docs);
}

void ConsoleObject::addValidatedField(const char* name, S32 type, S32 offset, TypeValidator* validator,
                                      const char* docs)
{
   // addField appends, so last() is the field just added and its position is size - 1. The
   // validator must outlive the registry's use of it, as only the pointer is stored.
   addField(name, type, offset, 1, nullptr, docs);
   AbstractClassRep::FieldList& list = tempFieldList();
   list.last().validator = validator;
   validator->fieldIndex = S32(list.size()) - 1;
}

void ConsoleObject::addDeprecatedField(const char* name)
{
   AbstractClassRep::Field field;
   field.name = StringTable->insert(name);
   field.type = AbstractClassRep::DeprecatedFieldType;
   tempFieldList().push_back(field);
}

bool ConsoleObject::removeField(const char* name)
{
   // Touches only the list being built. A class can drop an inherited field after calling
   // Parent::registerFields, and the parent's own rep keeps it.
   AbstractClassRep::FieldList& list = tempFieldList();
   for (U32 i = 0; i < list.size(); i++)
   {
      if (Platform::stricmp(list[i].name, name) == 0)
      {
         list.erase(i);
         return true;
      }
   }
   return false;
}

AbstractClassRep::Field* ConsoleObject::findTempField(const char* name)
{
   // Interning ignores case, so comparing addresses finds the name in any spelling. The pointer
   // returned leads into the temporary list and must not be kept across a later add or remove.
   const StringTableEntry interned = StringTable->insert(name);
   for (AbstractClassRep::Field& field : tempFieldList())
      if (field.name == interned)
         return &field;
   return nullptr;
}

bool ConsoleObject::disableFieldSubstitutions(const char* name)
{
   AbstractClassRep::Field* field = findTempField(name);
   if (!field)
      return false;
   // Both flags are written so that they exclude each other: whichever of this method and
   // onlyKeepClearSubstitutions runs last decides.
   field->noSubstitutions = true;
   field->keepClearSubstitutionsOnly = false;
   return true;
}

bool ConsoleObject::onlyKeepClearSubstitutions(const char* name)
{
   AbstractClassRep::Field* field = findTempField(name);
   if (!field)
      return false;
   field->noSubstitutions = false;
   field->keepClearSubstitutionsOnly = true;
   return true;
}

bool ConsoleObject::repairNonFiniteInValidation(const char* name)
{
   AbstractClassRep::Field* field = findTempField(name);
   if (!field)
      return false;
   field->repairedByValidation = true;
   return true;
}
