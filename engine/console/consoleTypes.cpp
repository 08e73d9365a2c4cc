#include "console/consoleTypes.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/platform.h"

namespace
{
// Registry state. Plain pointers and counters so that they are set before any type's
// constructor runs, whatever the order of static initialisation.
ConsoleBaseType* gTypeList = nullptr;
S32 gNextTypeID = 0;

Vector<ConsoleBaseType*>& typeTable()
{
   static Vector<ConsoleBaseType*> sTable;
   return sTable;
}

/// Scalar types format into return buffers of this size.
const U32 ScalarTextSize = 256;
} // namespace

ConsoleBaseType::ConsoleBaseType(S32 size, S32* idOut, const char* typeName)
   : mTypeID(gNextTypeID++), mTypeSize(size), mTypeName(typeName), mListNext(gTypeList)
{
   *idOut = mTypeID;
   gTypeList = this;
}

const char* ConsoleBaseType::prepData(const char* data, char*, U32)
{
   return data;
}

void ConsoleBaseType::initialize()
{
   Vector<ConsoleBaseType*>& table = typeTable();
   table.setSize(U32(gNextTypeID));
   for (ConsoleBaseType* walk = gTypeList; walk; walk = walk->mListNext)
      table[U32(walk->mTypeID)] = walk;
}

ConsoleBaseType* ConsoleBaseType::getType(S32 typeID)
{
   Vector<ConsoleBaseType*>& table = typeTable();
   // Code that converts values before Con::init (tools, tests of the compiler) builds it here.
   if (table.size() != U32(gNextTypeID))
      initialize();
   if (typeID < 0 || U32(typeID) >= table.size())
      return nullptr;
   return table[U32(typeID)];
}

ConsoleBaseType* ConsoleBaseType::getListHead()
{
   return gTypeList;
}

namespace Con
{
void setData(S32 typeID, void* dptr, S32 index, S32 argc, const char** argv, const EnumTable* table, U32 flag)
{
   ConsoleBaseType* type = ConsoleBaseType::getType(typeID);
   if (!type)
   {
      Con::errorf("Con::setData - unknown console type %d", typeID);
      return;
   }
   type->setData(static_cast<U8*>(dptr) + index * type->getTypeSize(), argc, argv, table, flag);
}

const char* getData(S32 typeID, void* dptr, S32 index, const EnumTable* table, U32 flag)
{
   ConsoleBaseType* type = ConsoleBaseType::getType(typeID);
   if (!type)
   {
      Con::errorf("Con::getData - unknown console type %d", typeID);
      return "";
   }
   return type->getData(static_cast<U8*>(dptr) + index * type->getTypeSize(), table, flag);
}
} // namespace Con

ConsoleType(TypeString, StringTableEntry, "string")

ConsoleSetType(TypeString)
{
   if (argc == 1)
      *static_cast<StringTableEntry*>(dptr) = StringTable->insert(argv[0]);
   else
      Con::printf("(TypeString) Cannot set multiple args to a single string.");
}

ConsoleGetType(TypeString)
{
   const StringTableEntry text = *static_cast<StringTableEntry*>(dptr);
   return text ? text : "";
}

ConsoleType(TypeS32, S32, "int")

ConsoleSetType(TypeS32)
{
   if (argc == 1)
      *static_cast<S32*>(dptr) = Platform::atoi(argv[0]);
   else
      Con::printf("(TypeS32) Cannot set multiple args to a single S32.");
}

ConsoleGetType(TypeS32)
{
   char* text = Con::getReturnBuffer(ScalarTextSize);
   Platform::sprintf(text, ScalarTextSize, "%d", *static_cast<S32*>(dptr));
   return text;
}

ConsoleType(TypeF32, F32, "float")

ConsoleSetType(TypeF32)
{
   if (argc == 1)
      *static_cast<F32*>(dptr) = Platform::atof(argv[0]);
   else
      Con::printf("(TypeF32) Cannot set multiple args to a single F32.");
}

ConsoleGetType(TypeF32)
{
   char* text = Con::getReturnBuffer(ScalarTextSize);
   Platform::sprintf(text, ScalarTextSize, "%g", *static_cast<F32*>(dptr));
   return text;
}

ConsoleType(TypeBool, bool, "bool")

ConsoleSetType(TypeBool)
{
   if (argc == 1)
      *static_cast<bool*>(dptr) = Platform::atob(argv[0]);
   else
      Con::printf("(TypeBool) Cannot set multiple args to a single bool.");
}

ConsoleGetType(TypeBool)
{
   char* text = Con::getReturnBuffer(ScalarTextSize);
   Platform::strcpy(text, *static_cast<bool*>(dptr) ? "1" : "0");
   return text;
}
