// The documentation dump: prints the script interface of the running program into the console
// as pseudo-declarations (classes with public virtual methods and typed members, documentation
// comments in front), one line per Con::printf, for a documentation generator to read.
// dumpConsoleFunctions prints the global functions in a "namespace Global" block;
// dumpConsoleClasses prints every named namespace after its parents, with the fields of the
// classes, and a stub class for a script namespace that has only a parent.
#pragma once

#include "platform/types.h"

class Namespace;

namespace ConsoleDoc
{
/// With a stub, four comment lines first; without a class name, "namespace Global {".
void printClassHeader(const char* className, const char* parentName, bool stub);
void printClassMethod(bool isVirtual, const char* returnType, const char* name, const char* arguments,
                      const char* usage);
void printGroupStart(const char* groupName, const char* docs);
void printClassMember(bool deprecated, const char* type, const char* name, const char* docs);
void printGroupEnd();
void printClassFooter();
/// Every entry of the namespace's own list, newest first, as a virtual method.
void printNamespaceEntries(Namespace* ns);

void dumpFunctions();
void dumpClasses();
} // namespace ConsoleDoc
