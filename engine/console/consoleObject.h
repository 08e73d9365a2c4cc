// The class registry: one static AbstractClassRep per script-visible class, made before main
// runs by the class's ConcreteClassRep. Script creates objects by class name, the network by a
// (class group, class type, class id) triple; ids are handed out by AbstractClassRep::initialize
// (the last step of Con::init) to the classes of each group and type sorted by name, so two
// builds with the same classes agree on every id.
//
// Each class declares its script-visible fields once, in its static registerFields(), which by
// convention first calls Parent::registerFields(). The field operations of ConsoleObject append
// to one temporary list that initialize copies into the class's rep, parents' fields first.
//
//    class Ball : public SimObject
//    {
//       typedef SimObject Parent;
//    public:
//       F32 mRadius;
//       static void registerFields();
//       DECLARE_CONOBJECT(Ball);
//    };
//    IMPLEMENT_CONOBJECT(Ball);
//    void Ball::registerFields()
//    {
//       Parent::registerFields();
//       addField("radius", TypeF32, Offset(mRadius, Ball));
//    }
//
// A field's offset counts from the object's ConsoleObject base, the pointer the field code
// holds, not from the start of the object: the two differ in a class whose first base is no
// console class.
#pragma once

#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/types.h"
#include <cstddef>
#include <cstdint>

// Field offsets come from offsetof on classes with virtual functions, which both supported
// compilers compute exactly (no virtual bases are used by script-visible classes).
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

class ConsoleObject;
class Namespace;
class TypeValidator;
struct EnumTable;

template <class T>
S32 consoleBaseOffset();

class AbstractClassRep
{
public:
   enum
   {
      ClassGroupCount = 4,   // class groups; bit g of the group mask puts a class in group g
      ClassGroupGameMask = 1, // every networked class
   };

   /// The class type: which id table of a group the class sits in.
   enum ClassType
   {
      ClassTypeNone = -1,  // never travels over the network
      ClassTypeObject = 0, // networked object
      ClassTypeDataBlock = 1,
      ClassTypeEvent = 2,  // network event
      ClassTypeCount = 3,
   };

   /// Field type ids below 0: the markers and deprecated fields (console types are >= 0).
   enum
   {
      DeprecatedFieldType = -1,
      EndGroupFieldType = -2,
      StartGroupFieldType = -3,
   };

   /// Called with the prepared new text before a field's value is stored; false keeps the old.
   typedef bool (*SetDataNotify)(ConsoleObject* object, const char* data);
   /// Applied to the text of a field's value when it is read.
   typedef const char* (*GetDataNotify)(ConsoleObject* object, const char* data);

   static bool defaultSetData(ConsoleObject*, const char*) { return true; }
   static const char* defaultGetData(ConsoleObject*, const char* data) { return data; }

   struct Field
   {
      StringTableEntry name = nullptr;      // group markers: "<group>_begingroup" / "_endgroup"
      StringTableEntry groupName = nullptr; // group markers only
      StringTableEntry docs = nullptr;
      bool groupExpand = false;
      S32 type = DeprecatedFieldType;       // console type id, or one of the marker types
      S32 offset = 0;                       // bytes from the object's ConsoleObject base
      S32 elementCount = 0;
      const EnumTable* table = nullptr;     // TypeEnum fields
      U32 flag = 0;                         // handed to the console type
      TypeValidator* validator = nullptr;
      SetDataNotify setDataFn = defaultSetData;
      GetDataNotify getDataFn = defaultGetData;
      bool noSubstitutions = false;
      bool keepClearSubstitutionsOnly = false; // only the keep and clear substitutions
      bool repairedByValidation = false; // a datablock's own validation repairs a non-finite value

      /// Where the field's data lies in object: offset bytes from its ConsoleObject base.
      char* address(ConsoleObject* object) const { return reinterpret_cast<char*>(object) + offset; }
   };
   typedef Vector<Field> FieldList;

   AbstractClassRep(const char* className, S32 groupMask, S32 classType, S32 eventDirection,
                    AbstractClassRep* parent);
   virtual ~AbstractClassRep() = default;
   AbstractClassRep(const AbstractClassRep&) = delete;
   AbstractClassRep& operator=(const AbstractClassRep&) = delete;

   /// A new instance of the class.
   virtual ConsoleObject* create() const = 0;

   const char* getClassName() const { return mClassName; }
   AbstractClassRep* getParentClass() const { return mParentClass; }
   AbstractClassRep* getNextClass() const { return mNextClass; }
   Namespace* getNameSpace() const { return mNamespace; }
   S32 getClassGroupMask() const { return mClassGroupMask; }
   S32 getClassType() const { return mClassType; }
   S32 getEventDirection() const { return mEventDirection; }
   /// The class's id in a group; -1 before initialize and in groups it does not belong to.
   S32 getClassId(U32 group) const { return mClassId[group]; }
   const FieldList& getFieldList() const { return mFieldList; }
   /// The first field with that interned name, or null; one probe of the field index.
   const Field* findField(StringTableEntry name) const;
   /// Whether this class is other or derives from it.
   bool isClass(const AbstractClassRep* other) const;

   static void registerClassRep(AbstractClassRep* rep);
   /// Head of the class list (newest first).
   static AbstractClassRep* getClassList() { return smClassLinkList; }
   /// The rep of that class name (case-sensitive), or null.
   static AbstractClassRep* findClassRep(const char* className);
   /// The rep of the class with that id in (group, type), or null; nothing is built, so a
   /// reader of network data can check what a class is before making one.
   static AbstractClassRep* findClassRep(U32 group, U32 type, U32 classId);
   /// A new object of the class with that id in (group, type), or null with a console line.
   static ConsoleObject* create(U32 group, U32 type, U32 classId);
   static U32 getClassCount(U32 group, U32 type) { return smClassCount[group][type]; }
   /// Bits that hold a class id of (group, type) on the wire.
   static U32 getClassIdBitSize(U32 group, U32 type) { return smClassIdBitSize[group][type]; }
   /// Links namespaces, runs every class's field definition and hands out class ids.
   static void initialize();
   static bool isInitialized() { return smInitialized; }

protected:
   /// Links the class's namespace to its parent's and runs its field definition.
   virtual void init() = 0;
   /// Class-links this class's namespace below its parent class's, when there is a parent.
   void linkNamespaceToParent();
   /// Fatal unless every field just defined lies in [first, end), the bytes of an object
   /// counted from its ConsoleObject base: catches an offset taken from the wrong class.
   void checkFieldsInside(S32 first, S32 end) const;

private:
   friend class ConsoleObject;

   static void assignClassIds(U32 group, U32 type);
   /// Rebuilds the field index from the field list.
   void buildFieldIndex();

   S32 mClassGroupMask;
   S32 mClassType;
   S32 mEventDirection;
   S32 mClassId[ClassGroupCount];
   const char* mClassName;
   AbstractClassRep* mNextClass;
   AbstractClassRep* mParentClass;
   Namespace* mNamespace = nullptr;
   FieldList mFieldList;
   // Open-addressed table from a field name's address to the position of the first field of
   // that name in mFieldList; a slot without a name is empty. Its size is a power of two at
   // least four times the field count, so a probe mostly ends at its first slot.
   struct FieldSlot
   {
      StringTableEntry name;
      U32 position;
   };
   Vector<FieldSlot> mFieldIndex;
   U32 mFieldShift = 64; // 64 - log2 of the index size

   // Constant-initialised, so reps of any translation unit may register during static
   // initialisation.
   static AbstractClassRep* smClassLinkList;
   static U32 smClassCount[ClassGroupCount][ClassTypeCount];
   static U32 smClassIdBitSize[ClassGroupCount][ClassTypeCount];
   static bool smInitialized;
};

/// The rep of one class T; T provides registerFields() and a Parent typedef.
template <class T>
class ConcreteClassRep : public AbstractClassRep
{
public:
   ConcreteClassRep(const char* className, S32 groupMask, S32 classType, S32 eventDirection,
                    AbstractClassRep* parent)
      : AbstractClassRep(className, groupMask, classType, eventDirection, parent)
   {
   }

   ConsoleObject* create() const override { return new T; }

protected:
   void init() override
   {
      linkNamespaceToParent();
      T::registerFields();
      checkFieldsInside(-consoleBaseOffset<T>(), S32(sizeof(T)) - consoleBaseOffset<T>());
   }
};

/// The base of every script-visible class.
class ConsoleObject
{
public:
   virtual AbstractClassRep* getClassRep() const { return nullptr; }
   virtual ~ConsoleObject() = default;

   /// ConsoleObject itself has no rep; the roots of the class tree name it as their parent.
   static AbstractClassRep* getStaticClassRep() { return nullptr; }
   /// The field definition of the root: no fields.
   static void registerFields() {}

   /// A new object of the class with that name (case-sensitive), or null.
   static ConsoleObject* create(const char* className);
   /// The class's name, or "" without a rep.
   const char* getClassName() const;
   const AbstractClassRep::Field* findField(StringTableEntry name) const;
   const AbstractClassRep::FieldList& getFieldList() const;

protected:
   // Field definition: valid only inside a class's registerFields(). Names and documentation
   // are interned without case.
   static void addGroup(const char* groupName, const char* docs = nullptr);
   static void endGroup(const char* groupName);
   static void addField(const char* name, S32 type, S32 offset, S32 elementCount = 1,
                        const EnumTable* table = nullptr, const char* docs = nullptr);
   static void addField(const char* name, S32 type, S32 offset, const char* docs);
   static void addProtectedField(const char* name, S32 type, S32 offset, AbstractClassRep::SetDataNotify setFn,
                                 AbstractClassRep::GetDataNotify getFn = AbstractClassRep::defaultGetData,
                                 S32 elementCount = 1, const EnumTable* table = nullptr,
                                 const char* docs = nullptr);
   static void addProtectedField(const char* name, S32 type, S32 offset, AbstractClassRep::SetDataNotify setFn,
                                 AbstractClassRep::GetDataNotify getFn, const char* docs);
   /// The validator records the index its field takes in the list.
   static void addValidatedField(const char* name, S32 type, S32 offset, TypeValidator* validator,
                                 const char* docs = nullptr);
   static void addDeprecatedField(const char* name);
   /// Removes the first field named so without regard to case; later fields move up.
   static bool removeField(const char* name);
   /// The field refuses every "$$" substitution.
   static bool disableFieldSubstitutions(const char* name);
   /// The field allows only the keep and clear substitutions.
   static bool onlyKeepClearSubstitutions(const char* name);
   /// The datablock's own validation (onAdd, preload) repairs a non-finite value of the field:
   /// while the datablock is being declared, such a value is kept for it (see
   /// SimDataBlock::endDeclaration) instead of being refused when it is set.
   static bool repairNonFiniteInValidation(const char* name);

private:
   static AbstractClassRep::Field* findTempField(const char* name);
};

/// Bytes from the start of a T to its ConsoleObject base: 0 unless T's first base is no
/// console class. The cast is worked on a made-up, suitably aligned address; nothing is read.
template <class T>
S32 consoleBaseOffset()
{
   const std::uintptr_t start = alignof(T) * 4096;
   const ConsoleObject* const base = reinterpret_cast<const T*>(start);
   return S32(reinterpret_cast<std::uintptr_t>(base) - start);
}

/// Byte offset of a field from the ConsoleObject base of its class, for addField.
#define Offset(field, className) (S32(offsetof(className, field)) - consoleBaseOffset<className>())

/// In the public part of the class body: the class's rep and its getClassRep.
#define DECLARE_CONOBJECT(className)                                                              \
   static ConcreteClassRep<className> dynClassRep;                                                \
   static AbstractClassRep* getStaticClassRep() { return &dynClassRep; }                         \
   AbstractClassRep* getClassRep() const override { return &className::dynClassRep; }

#define IMPLEMENT_CLASSREP(className, groupMask, classType, eventDirection)                         \
   ConcreteClassRep<className> className::dynClassRep(#className, groupMask, classType, eventDirection, \
                                                      className::Parent::getStaticClassRep())

/// A class that never travels over the network.
#define IMPLEMENT_CONOBJECT(className) IMPLEMENT_CLASSREP(className, 0, AbstractClassRep::ClassTypeNone, 0)
/// A networked object class of the game group.
#define IMPLEMENT_CO_NETOBJECT(className)                                                          \
   IMPLEMENT_CLASSREP(className, AbstractClassRep::ClassGroupGameMask, AbstractClassRep::ClassTypeObject, 0)
/// A datablock class of the game group.
#define IMPLEMENT_CO_DATABLOCK(className)                                                          \
   IMPLEMENT_CLASSREP(className, AbstractClassRep::ClassGroupGameMask, AbstractClassRep::ClassTypeDataBlock, 0)
/// A network event class of the game group; direction as the network event code reads it.
#define IMPLEMENT_CO_NETEVENT(className, eventDirection)                                           \
   IMPLEMENT_CLASSREP(className, AbstractClassRep::ClassGroupGameMask, AbstractClassRep::ClassTypeEvent, \
                      eventDirection)
