// Console types: the conversions between script text and the typed data of a bound native
// variable or an object field. Each type is one static instance of a class derived from
// ConsoleBaseType; constructing it takes the next type id (ids follow static-initialisation
// order) and stores the id in the type's global (TypeS32 and the rest). Con::init builds the
// table from id to type. Values handed back as text live in return buffers.
#pragma once

#include "platform/types.h"

/// The (value, label) pairs of a TypeEnum field; labels match without regard to case.
class AbstractClassRep;
class SimObject;

struct EnumTable
{
   struct Enums
   {
      S32 index;
      const char* label;
   };

   EnumTable(S32 size, const Enums* table) : size(size), table(table) {}

   S32 size;
   const Enums* table;
};

class ConsoleBaseType
{
public:
   /// Takes the next free type id, stores it in *idOut and puts the type at the head of the list.
   ConsoleBaseType(S32 size, S32* idOut, const char* typeName);
   virtual ~ConsoleBaseType() = default;
   ConsoleBaseType(const ConsoleBaseType&) = delete;
   ConsoleBaseType& operator=(const ConsoleBaseType&) = delete;

   /// Sets the data at dptr from argc texts.
   virtual void setData(void* dptr, S32 argc, const char** argv, const EnumTable* table, U32 flag) = 0;
   /// The data at dptr as text.
   virtual const char* getData(void* dptr, const EnumTable* table, U32 flag) = 0;
   /// Short name of the type for the documentation dump and editors.
   virtual const char* getTypeClassName() = 0;
   virtual bool isDatablock() { return false; }
   /// Whether the native data is nothing but F32s (getTypeSize() / 4 of them, at most
   /// MaxFloatRecordSize bytes): object fields of such a type refuse non-finite values.
   virtual bool holdsFloatsOnly() { return false; }
   enum
   {
      MaxFloatRecordSize = 64, // a matrix
   };
   /// The form of a text that setData expects; by default the text itself.
   virtual const char* prepData(const char* data, char* buffer, U32 bufferLen);

   S32 getTypeID() const { return mTypeID; }
   S32 getTypeSize() const { return mTypeSize; }
   const char* getTypeName() const { return mTypeName; }
   /// The class of the inspector row that edits fields of this type; null for the plain row.
   const char* getInspectorClassName() const { return mInspectorClassName; }
   /// Set by the row class when its class registers (an interned or static name).
   void setInspectorClassName(const char* className) { mInspectorClassName = className; }
   ConsoleBaseType* getListNext() const { return mListNext; }

   /// Builds the table from type id to type; run by Con::init.
   static void initialize();
   /// The type of an id, or null for an unknown id.
   static ConsoleBaseType* getType(S32 typeID);
   static ConsoleBaseType* getListHead();

protected:
   /// The datablock of that class (or a class derived from it) named by a datablock-pointer
   /// type's texts; null, with a console line when a non-empty text names none. False for a
   /// wrong argument count.
   static bool findDatablock(S32 argc, const char** argv, AbstractClassRep* classRep, const char* className,
                             SimObject*& object);
   /// The object's name, else its id as text; "" for null.
   static const char* getObjectText(SimObject* object);

   const char* mInspectorClassName = nullptr;

private:
   S32 mTypeID;
   S32 mTypeSize;       // bytes of the native data
   const char* mTypeName;
   ConsoleBaseType* mListNext;
};

/// Declares the global that holds a type's id.
#define DefineConsoleType(type) extern S32 type;

/// Defines a type's id global and its class ConsoleType<type>; the file then gives the bodies
/// with ConsoleSetType and ConsoleGetType. Extra member declarations (overrides of prepData or
/// isDatablock) may follow the class name.
#define ConsoleTypeClass(type, nativeType, className, ...)                                            \
   S32 type = -1;                                                                                     \
   class ConsoleType##type : public ConsoleBaseType                                                   \
   {                                                                                                  \
   public:                                                                                            \
      ConsoleType##type() : ConsoleBaseType(S32(sizeof(nativeType)), &type, #type) {}                 \
      void setData(void* dptr, S32 argc, const char** argv, const EnumTable* table, U32 flag) override; \
      const char* getData(void* dptr, const EnumTable* table, U32 flag) override;                     \
      const char* getTypeClassName() override { return className; }                                   \
      __VA_ARGS__                                                                                     \
   };

/// Defines a console type with its one instance, made at static initialisation. Types of one
/// file take their ids in the order of the file; the core types always come first.
#define ConsoleType(type, nativeType, className, ...)                                                 \
   ConsoleTypeClass(type, nativeType, className, __VA_ARGS__)                                         \
   static ConsoleType##type gConsoleType##type##Instance;

#define ConsoleSetType(type)                                                                          \
   void ConsoleType##type::setData(void* dptr, S32 argc, const char** argv, const EnumTable* table,    \
                                   U32 flag)
#define ConsoleGetType(type) const char* ConsoleType##type::getData(void* dptr, const EnumTable* table, U32 flag)

// The core types, in id order from 0.
#define CONSOLE_CORE_TYPE_LIST(TYPE)                                                                 \
   TYPE(TypeString)        /* StringTableEntry, interned without case */                            \
   TYPE(TypeCaseString)    /* StringTableEntry, interned with case */                               \
   TYPE(TypeFilename)      /* StringTableEntry, the expanded script file name */                    \
   TYPE(TypeS8)            /* U8, read back as 0-255 */                                             \
   TYPE(TypeS32)                                                                                    \
   TYPE(TypeS32Vector)     /* Vector<S32> */                                                        \
   TYPE(TypeF32)                                                                                    \
   TYPE(TypeF32Vector)     /* Vector<F32> */                                                        \
   TYPE(TypeBool)                                                                                   \
   TYPE(TypeBoolVector)    /* Vector<bool> */                                                       \
   TYPE(TypeEnum)          /* S32, by the labels of the field's EnumTable */                        \
   TYPE(TypeFlag)          /* U32, the bits of the field's flag */                                  \
   TYPE(TypeColorF)                                                                                 \
   TYPE(TypeColorI)                                                                                 \
   TYPE(TypeSimObjectPtr)  /* SimObject*, found by name, id or path; read as name or id */          \
   TYPE(TypeSimObjectName) /* SimObject*, found as above; read as name only */

#define CONSOLE_CORE_TYPE_ID(type) DefineConsoleType(type)
CONSOLE_CORE_TYPE_LIST(CONSOLE_CORE_TYPE_ID)
#undef CONSOLE_CORE_TYPE_ID

/// Defines the datablock-pointer type Type<className>Ptr of a datablock class; its data is a
/// className pointer. The file must include the class's header.
#define ConsoleDatablockType(className)                                                              \
   ConsoleType(Type##className##Ptr, className*, #className, bool isDatablock() override { return true; }) \
   ConsoleSetType(Type##className##Ptr)                                                              \
   {                                                                                                 \
      SimObject* object;                                                                             \
      if (findDatablock(argc, argv, className::getStaticClassRep(), #className, object))             \
         *static_cast<className**>(dptr) = static_cast<className*>(object);                          \
   }                                                                                                 \
   ConsoleGetType(Type##className##Ptr)                                                              \
   {                                                                                                 \
      return getObjectText(*static_cast<className**>(dptr));                                         \
   }

/// The datablock-pointer type of the base datablock class.
DefineConsoleType(TypeSimDataBlockPtr)
