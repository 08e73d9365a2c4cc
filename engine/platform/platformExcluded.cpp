// The directory names that every directory scan skips (".svn", "CVS" and the like), compared
// exactly, case included. The list owns its copies.
#include "core/vector.h"
#include "platform/platform.h"

namespace
{
Vector<char*>& excludedDirectories()
{
   static Vector<char*> sList;
   return sList;
}
} // namespace

namespace Platform
{
void addExcludedDirectory(const char* name)
{
   excludedDirectories().push_back(strdup(name, __FILE__, __LINE__));
}

void clearExcludedDirectories()
{
   Vector<char*>& list = excludedDirectories();
   while (list.size())
   {
      Memory::free(list.last());
      list.pop_back();
   }
}

bool isExcludedDirectory(const char* name)
{
   for (const char* entry : excludedDirectories())
      if (!strcmp(entry, name))
         return true;
   return false;
}
} // namespace Platform
