#include "console/consoleTypes.h"
#include "console/console.h"
#include "console/consoleObject.h"
#include "console/simDatablock.h"
#include "console/simManager.h"
#include "console/simObject.h"
#include "core/color.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/platform.h"

#include <cstdarg>

namespace
{
// Registry state. Plain pointers and counters so that they are set before any type's
// constructor runs, whatever the order of static initialisation.
ConsoleBaseType* gTypeList = nullptr;
S32 gNextTypeID = 0;
bool gCoreTypesStarted = false;

Vector<ConsoleBaseType*>& typeTable()
{
   static Vector<ConsoleBaseType*> sTable;
   return sTable;
}

/// Scalar types format into return buffers of this size.
const U32 ScalarTextSize = 256;
/// The expanded form of a file name.
const U32 FilenameSize = 1024;

void registerCoreTypes();
} // namespace

ConsoleBaseType::ConsoleBaseType(S32 size, S32* idOut, const char* typeName)
   : mTypeSize(size), mTypeName(typeName)
{
   // Whichever type is built first, the core types take the ids from 0 in their list order.
   registerCoreTypes();
   mTypeID = gNextTypeID++;
   mListNext = gTypeList;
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

namespace
{
char* formatScalar(const char* format, ...)
{
   char* text = Con::getReturnBuffer(ScalarTextSize);
   va_list args;
   va_start(args, format);
   Platform::vsprintf(text, ScalarTextSize, format, args);
   va_end(args);
   return text;
}

const char* textOrEmpty(StringTableEntry text)
{
   return text ? text : "";
}

/// Fills a list from one text of numbers or from one text per element. Setting always empties
/// the list first; from one text, parsing stops at the first place that holds no number.
template <class T>
void setList(Vector<T>& list, S32 argc, const char** argv, const char* scanFormat, T (*convert)(const char*),
             const char* message)
{
   list.clear();
   if (argc == 1)
   {
      for (const char* walk = argv[0]; walk;)
      {
         T value;
         if (Platform::sscanf(walk, scanFormat, &value) != 1)
            break;
         list.push_back(value);
         walk = Platform::strchr(walk, ' ');
         if (walk)
            walk++;
      }
   }
   else if (argc > 1)
   {
      for (S32 i = 0; i < argc; i++)
         list.push_back(convert(argv[i]));
   }
   else
      Con::printf("%s", message);
}

/// Each element printed with format and a space, in a return buffer of size bytes, the last
/// space removed.
template <class T, class P>
const char* getList(const Vector<T>& list, const char* format, P (*printed)(T), U32 size)
{
   char* text = Con::getReturnBuffer(size);
   text[0] = 0;
   U32 length = 0;
   for (U32 i = 0; i < list.size(); i++)
   {
      const S32 written = Platform::sprintf(text + length, size - length, format, printed(list[i]));
      if (written < 0)
      {
         text[length] = 0; // the rest does not fit: the list is cut after a whole element
         break;
      }
      length += U32(written);
   }
   if (length > 0 && text[length - 1] == ' ')
      text[length - 1] = 0;
   return text;
}

S32 textToS32(const char* text) { return Platform::atoi(text); }
F32 textToF32(const char* text) { return Platform::atof(text); }
S32 printS32(S32 v) { return v; }
F64 printF32(F32 v) { return v; }
S32 printBool(bool v) { return v == true ? 1 : 0; }

/// Room for count elements: 15 bytes each and 16 to spare.
U32 listTextSize(U32 count) { return count * 15 + 16; }
} // namespace

// ---- Texts ----

ConsoleTypeClass(TypeString, StringTableEntry, "string")

ConsoleSetType(TypeString)
{
   if (argc == 1)
      *static_cast<StringTableEntry*>(dptr) = StringTable->insert(argv[0]);
   else
      Con::printf("(TypeString) Cannot set multiple args to a single string.");
}

ConsoleGetType(TypeString)
{
   return textOrEmpty(*static_cast<StringTableEntry*>(dptr));
}

ConsoleTypeClass(TypeCaseString, StringTableEntry, "caseString")

ConsoleSetType(TypeCaseString)
{
   if (argc == 1)
      *static_cast<StringTableEntry*>(dptr) = StringTable->insert(argv[0], true);
   else
      Con::printf("(TypeCaseString) Cannot set multiple args to a single string.");
}

ConsoleGetType(TypeCaseString)
{
   return textOrEmpty(*static_cast<StringTableEntry*>(dptr));
}

ConsoleTypeClass(TypeFilename, StringTableEntry, "filename",
                 const char* prepData(const char* data, char* buffer, U32 bufferLen) override;)

ConsoleSetType(TypeFilename)
{
   if (argc != 1)
   {
      Con::printf("(TypeFilename) Cannot set multiple args to a single filename.");
      return;
   }
   char expanded[FilenameSize];
   if (!Con::expandScriptFilename(expanded, sizeof(expanded), argv[0]))
   {
      Con::warnf("(TypeFilename) illegal filename detected: %s", argv[0]);
      return;
   }
   *static_cast<StringTableEntry*>(dptr) = StringTable->insert(expanded);
}

ConsoleGetType(TypeFilename)
{
   return textOrEmpty(*static_cast<StringTableEntry*>(dptr));
}

const char* ConsoleTypeTypeFilename::prepData(const char* data, char* buffer, U32 bufferLen)
{
   if (Con::expandScriptFilename(buffer, bufferLen, data))
      return buffer;
   Con::printf("(TypeFilename) illegal filename detected: %s", data);
   return data;
}

// ---- Numbers ----

ConsoleTypeClass(TypeS8, U8, "char")

ConsoleSetType(TypeS8)
{
   if (argc == 1)
      *static_cast<U8*>(dptr) = U8(Platform::atoi(argv[0]));
   else
      Con::printf("(TypeU8) Cannot set multiple args to a single S32.");
}

ConsoleGetType(TypeS8)
{
   return formatScalar("%d", S32(*static_cast<U8*>(dptr)));
}

ConsoleTypeClass(TypeS32, S32, "int")

ConsoleSetType(TypeS32)
{
   if (argc == 1)
      *static_cast<S32*>(dptr) = Platform::atoi(argv[0]);
   else
      Con::printf("(TypeS32) Cannot set multiple args to a single S32.");
}

ConsoleGetType(TypeS32)
{
   return formatScalar("%d", *static_cast<S32*>(dptr));
}

ConsoleTypeClass(TypeS32Vector, Vector<S32>, "intList")

ConsoleSetType(TypeS32Vector)
{
   setList(*static_cast<Vector<S32>*>(dptr), argc, argv, "%d", textToS32,
           "Vector<S32> must be set as { a, b, c, ... } or \"a b c ...\"");
}

ConsoleGetType(TypeS32Vector)
{
   const Vector<S32>& list = *static_cast<Vector<S32>*>(dptr);
   return getList(list, "%d ", printS32, listTextSize(list.size()));
}

ConsoleTypeClass(TypeF32, F32, "float", bool holdsFloatsOnly() override { return true; })

ConsoleSetType(TypeF32)
{
   if (argc == 1)
      *static_cast<F32*>(dptr) = Platform::atof(argv[0]);
   else
      Con::printf("(TypeF32) Cannot set multiple args to a single F32.");
}

ConsoleGetType(TypeF32)
{
   return formatScalar("%g", *static_cast<F32*>(dptr));
}

ConsoleTypeClass(TypeF32Vector, Vector<F32>, "floatList")

ConsoleSetType(TypeF32Vector)
{
   setList(*static_cast<Vector<F32>*>(dptr), argc, argv, "%g", textToF32,
           "Vector<F32> must be set as { a, b, c, ... } or \"a b c ...\"");
}

ConsoleGetType(TypeF32Vector)
{
   const Vector<F32>& list = *static_cast<Vector<F32>*>(dptr);
   return getList(list, "%g ", printF32, listTextSize(list.size()));
}

// ---- Truth values ----

ConsoleTypeClass(TypeBool, bool, "bool")

ConsoleSetType(TypeBool)
{
   if (argc == 1)
      *static_cast<bool*>(dptr) = Platform::atob(argv[0]);
   else
      Con::printf("(TypeBool) Cannot set multiple args to a single bool.");
}

ConsoleGetType(TypeBool)
{
   return *static_cast<bool*>(dptr) ? "1" : "0";
}

ConsoleTypeClass(TypeBoolVector, Vector<bool>, "boolList")

ConsoleSetType(TypeBoolVector)
{
   Vector<bool>& list = *static_cast<Vector<bool>*>(dptr);
   list.clear();
   if (argc == 1)
   {
      // The numbers of the text, each one true when it is not 0.
      Vector<S32> numbers;
      setList(numbers, argc, argv, "%d", textToS32, "");
      for (S32 number : numbers)
         list.push_back(number != 0);
   }
   else if (argc > 1)
   {
      for (S32 i = 0; i < argc; i++)
         list.push_back(Platform::atob(argv[i]));
   }
   else
      Con::printf("Vector<bool> must be set as { a, b, c, ... } or \"a b c ...\"");
}

ConsoleGetType(TypeBoolVector)
{
   return getList(*static_cast<Vector<bool>*>(dptr), "%d ", printBool, 1024);
}

ConsoleTypeClass(TypeEnum, S32, "enumval")

ConsoleSetType(TypeEnum)
{
   if (argc != 1)
      return;
   S32 value = 0;
   for (S32 i = 0; table && i < table->size; i++)
   {
      if (Platform::stricmp(table->table[i].label, argv[0]) == 0)
      {
         value = table->table[i].index;
         break;
      }
   }
   *static_cast<S32*>(dptr) = value;
}

ConsoleGetType(TypeEnum)
{
   const S32 value = *static_cast<S32*>(dptr);
   for (S32 i = 0; table && i < table->size; i++)
      if (table->table[i].index == value)
         return table->table[i].label;
   return "";
}

ConsoleTypeClass(TypeFlag, U32, "flag")

ConsoleSetType(TypeFlag)
{
   U32& bits = *static_cast<U32*>(dptr);
   if (argc == 1 && !Platform::atob(argv[0]))
   {
      bits &= ~flag;
      return;
   }
   if (argc != 1)
      Con::printf("flag must be true or false");
   bits |= flag;
}

ConsoleGetType(TypeFlag)
{
   return (*static_cast<U32*>(dptr) & flag) ? "true" : "false";
}

// ---- Colours ----

ConsoleTypeClass(TypeColorF, ColorF, "ColorF", bool holdsFloatsOnly() override { return true; })

ConsoleSetType(TypeColorF)
{
   ColorF& color = *static_cast<ColorF*>(dptr);
   if (argc == 1)
   {
      F32 values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
      const S32 given = Platform::sscanf(argv[0], "%g %g %g %g", &values[0], &values[1], &values[2], &values[3]);
      color.set(values[0], values[1], values[2], given == 4 ? values[3] : 1.0f);
   }
   else if (argc == 3 || argc == 4)
      color.set(Platform::atof(argv[0]), Platform::atof(argv[1]), Platform::atof(argv[2]),
                argc == 4 ? Platform::atof(argv[3]) : 1.0f);
   else
      Con::printf("Color must be set as { r, g, b [,a] }");
}

ConsoleGetType(TypeColorF)
{
   const ColorF& color = *static_cast<ColorF*>(dptr);
   return formatScalar("%g %g %g %g", color.red, color.green, color.blue, color.alpha);
}

ConsoleTypeClass(TypeColorI, ColorI, "ColorI")

ConsoleSetType(TypeColorI)
{
   ColorI& color = *static_cast<ColorI*>(dptr);
   if (argc == 1)
   {
      S32 values[4] = {0, 0, 0, 255};
      const S32 given = Platform::sscanf(argv[0], "%d %d %d %d", &values[0], &values[1], &values[2], &values[3]);
      color.set(U8(values[0]), U8(values[1]), U8(values[2]), given == 4 ? U8(values[3]) : 255);
   }
   else if (argc == 3 || argc == 4)
      color.set(U8(Platform::atoi(argv[0])), U8(Platform::atoi(argv[1])), U8(Platform::atoi(argv[2])),
                argc == 4 ? U8(Platform::atoi(argv[3])) : 255);
   else
      Con::printf("Color must be set as { r, g, b [,a] }");
}

ConsoleGetType(TypeColorI)
{
   const ColorI& color = *static_cast<ColorI*>(dptr);
   return formatScalar("%d %d %d %d", color.red, color.green, color.blue, color.alpha);
}

// ---- Objects ----

bool ConsoleBaseType::findDatablock(S32 argc, const char** argv, AbstractClassRep* classRep, const char* className,
                                    SimObject*& object)
{
   object = nullptr;
   if (argc != 1)
   {
      Con::printf("Cannot set multiple args to a single pointer.");
      return false;
   }
   if (!argv[0][0])
      return true;
   SimObject* found = Sim::findObject(argv[0]);
   if (found && found->getClassRep() && found->getClassRep()->isClass(classRep))
      object = found;
   else
      Con::printf("Object '%s' is not a member of the '%s' data block class", argv[0], className);
   return true;
}

const char* ConsoleBaseType::getObjectText(SimObject* object)
{
   if (!object)
      return "";
   if (object->getName())
      return object->getName();
   return formatScalar("%d", S32(object->getId()));
}

ConsoleTypeClass(TypeSimObjectPtr, SimObject*, "SimObjectPtr")

ConsoleSetType(TypeSimObjectPtr)
{
   if (argc == 1)
      *static_cast<SimObject**>(dptr) = Sim::findObject(argv[0]);
   else
      Con::printf("(TypeSimObjectPtr) Cannot set multiple args to a single S32.");
}

ConsoleGetType(TypeSimObjectPtr)
{
   return getObjectText(*static_cast<SimObject**>(dptr));
}

ConsoleTypeClass(TypeSimObjectName, SimObject*, "SimObjectPtr")

ConsoleSetType(TypeSimObjectName)
{
   if (argc == 1)
      *static_cast<SimObject**>(dptr) = Sim::findObject(argv[0]);
   else
      Con::printf("(TypeSimObjectName) Cannot set multiple args to a single S32.");
}

ConsoleGetType(TypeSimObjectName)
{
   const SimObject* object = *static_cast<SimObject**>(dptr);
   return object && object->getName() ? object->getName() : "";
}

ConsoleDatablockType(SimDataBlock)

namespace
{
/// The one instance of every core type, built member by member in list order.
struct CoreTypes
{
#define CORE_TYPE_MEMBER(type) ConsoleType##type m##type;
   CONSOLE_CORE_TYPE_LIST(CORE_TYPE_MEMBER)
#undef CORE_TYPE_MEMBER
};

void registerCoreTypes()
{
   if (gCoreTypesStarted)
      return;
   gCoreTypesStarted = true;
   static CoreTypes sCoreTypes;
}

/// Registers the core types even when no other type is built before main.
const bool gCoreTypesRegistered = (registerCoreTypes(), true);
} // namespace
