/*
 * Turns the live namespace and field lists into declaration text, sent out through Con::printf.
 * dumpFunctions walks the global namespace and its parents, while dumpClasses first sorts the
 * namespaces so that a parent is printed before its children. Both hand their entries to
 * printNamespaceEntries, which cuts a usage text into arguments and description before printing
 * the method. The print functions keep no state, so the caller must pair a header with a footer
 * and a group start with a group end.
 */
#include "console/consoleDoc.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "console/namespace.h"
#include "platform/platform.h"

namespace
{
/// Return type names by entry kind.
const char* const sReturnTypeNames[] = {"Script", "string", "int", "float", "void", "bool"};

/// Longest argument list taken from a usage text, terminator included.
const U32 ArgumentBufferSize = 1024;

bool hasText(const char* text)
{
   return text && *text;
}

/// Splits a usage text into the arguments (between '(' and ')') and the usage shown (after
/// ')'), by the forms usages are written in; otherwise no arguments and the whole usage.
const char* splitUsage(const char* usage, const char* name, char* arguments)
{
   // Set first, so that the early returns leave an empty argument list behind.
   arguments[0] = 0;
   const char* open = Platform::strchr(usage, '(');
   const char* close = Platform::strchr(usage, ')');
   const char* dot = Platform::strchr(usage, '.');

   const char* argumentsStart = nullptr;
   if (usage[0] == '(')
   {
      argumentsStart = usage + 1;
      // An unclosed list has no end to cut at, so the whole usage is dropped.
      if (!close)
         return "";
   }
   else
   {
      const char* nameAt = Platform::strstr(usage, name);
      // Accepts "obj.move(x, y) Moves it.": the first dot, '(' and ')' stand in that order, giving
      // "x, y" and " Moves it.".
      const bool dotted = dot && open && close && dot < open && open < close;
      const bool named = nameAt && open && close && nameAt < open && open < close;
      if (!dotted && !named)
         return usage;
      argumentsStart = open + 1;
   }
   // The first ')' ends the list, even a nested one: "(int a (opt), b)" gives "int a (opt" and
   // leaves ", b)" as usage.
   U32 length = U32(close - argumentsStart);
   if (length > ArgumentBufferSize - 1)
      length = ArgumentBufferSize - 1;
   Platform::memcpy(arguments, argumentsStart, length);
   arguments[length] = 0;
   // Points into the caller's usage text, past the real ')' even when the arguments were cut
   // short.
   return close + 1;
}

void printFields(const AbstractClassRep& rep)
{
   for (const AbstractClassRep::Field& field : rep.getFieldList())
   {
      switch (field.type)
      {
      case AbstractClassRep::StartGroupFieldType:
         ConsoleDoc::printGroupStart(field.groupName, field.docs);
         break;
      case AbstractClassRep::EndGroupFieldType:
         ConsoleDoc::printGroupEnd();
         break;
      case AbstractClassRep::DeprecatedFieldType:
         ConsoleDoc::printClassMember(true, "<deprecated>", field.name, field.docs);
         break;
      default:
      {
         ConsoleBaseType* type = ConsoleBaseType::getType(field.type);
         ConsoleDoc::printClassMember(false, type ? type->getTypeClassName() : "<unknown>", field.name,
                                      field.docs);
         break;
      }
      }
   }
}

/// Every base namespace, each after its parents.
Vector<Namespace*> namespacesInParentOrder()
{
   Vector<Namespace*> order;
   for (Namespace* ns = Namespace::getNamespaceList(); ns; ns = ns->mNext)
   {
      Vector<Namespace*> chain;
      // Stops at the first namespace already listed, because its parents were listed with it.
      // Packages are left out, but the walk goes on through them to their parents.
      for (Namespace* walk = ns; walk && !order.contains(walk); walk = walk->mParent)
         if (!walk->mPackage && !chain.contains(walk))
            chain.push_back(walk);
      // The chain runs from child to root, so it is added backwards: C, B, A becomes A, B, C, and
      // later visits to B and A add nothing.
      for (U32 i = chain.size(); i-- > 0;)
         order.push_back(chain[i]);
   }
   return order;
}
} // namespace

namespace ConsoleDoc
{
void printClassHeader(const char* className, const char* parentName, bool stub)
{
   if (stub)
   {
      Con::printf("/// Stub class");
      Con::printf("/// ");
      Con::printf("/// @note This is a stub class to ensure a proper class hierarchy. No ");
      Con::printf("///       information was available for this class.");
   }
   if (!className)
   {
      Con::printf("namespace Global {");
      return;
   }
   if (parentName)
      Con::printf("class  %s : public %s {", className, parentName);
   else
      Con::printf("class  %s {", className);
   Con::printf("  public:");
}

void printClassMethod(bool isVirtual, const char* returnType, const char* name, const char* arguments,
                      const char* usage)
{
   // A usage such as "foo(a);" leaves just ";" after the split, which is not worth a comment.
   if (hasText(usage) && usage[0] != ';')
      Con::printf("   /*! %s */", usage);
   Con::printf("   %s%s %s(%s) {}", isVirtual ? "virtual " : "", returnType, name, arguments);
}

void printGroupStart(const char* groupName, const char* docs)
{
   Con::printf("");
   Con::printf("   /*! @name %s", groupName);
   if (docs)
   {
      Con::printf("   ");
      // Line breaks in the docs start new log lines, and those do not get this indent.
      Con::printf("   %s", docs);
   }
   Con::printf("   @{ */");
}

void printClassMember(bool deprecated, const char* type, const char* name, const char* docs)
{
   Con::printf("   /*!");
   if (docs)
   {
      Con::printf("   %s", docs);
      Con::printf("   ");
   }
   if (deprecated)
      Con::printf("   @deprecated This member is deprecated, which means that its value is always undefined.");
   Con::printf("    */");
   // For a deprecated member the type passed in is ignored.
   Con::printf("   %s %s;", deprecated ? "deprecated" : type, name);
}

void printGroupEnd()
{
   Con::printf("   /// @}");
   Con::printf("");
}

void printClassFooter()
{
   Con::printf("};");
   Con::printf("");
}

void printNamespaceEntries(Namespace* ns)
{
   char arguments[ArgumentBufferSize];
   for (Namespace::Entry* entry = ns->mEntryList; entry; entry = entry->mNext)
   {
      // Guards the index into sReturnTypeNames, whose order must match the entry kinds from
      // ScriptFunctionType to BoolCallbackType.
      if (entry->mType < Namespace::Entry::ScriptFunctionType || entry->mType > Namespace::Entry::BoolCallbackType)
         continue;
      const char* usage = splitUsage(entry->mUsage ? entry->mUsage : "", entry->mFunctionName, arguments);
      printClassMethod(true, sReturnTypeNames[entry->mType], entry->mFunctionName, arguments, usage);
   }
}

void dumpFunctions()
{
   printClassHeader(nullptr, nullptr, false);
   for (Namespace* ns = Namespace::global(); ns; ns = ns->mParent)
      printNamespaceEntries(ns);
   printClassFooter();
}

void dumpClasses()
{
   Namespace::trashCache();
   const Vector<Namespace*> order = namespacesInParentOrder();
   for (Namespace* ns : order)
   {
      if (!ns->mName)
         continue;
      // Null when the parent has no name; the header then shows no base class.
      const char* parentName = ns->mParent ? ns->mParent->mName : nullptr;
      if (ns->mEntryList || ns->mClassRep)
      {
         printClassHeader(ns->mName, parentName, false);
         printNamespaceEntries(ns);
         if (ns->mClassRep)
            printFields(*ns->mClassRep);
         printClassFooter();
      }
      else if (ns->mParent)
      {
         // Without entries or a class, a namespace is printed just to keep the parent link
         // visible; one without a parent either is skipped.
         printClassHeader(ns->mName, parentName, true);
         printClassFooter();
      }
   }
}
} // namespace ConsoleDoc

ConsoleFunction(dumpConsoleClasses, void, 1, 1)
{
   ConsoleDoc::dumpClasses();
}

ConsoleFunction(dumpConsoleFunctions, void, 1, 1)
{
   ConsoleDoc::dumpFunctions();
}
