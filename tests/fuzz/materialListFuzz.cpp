// Feeds arbitrary bytes to the material list reader (either form) and to the ".dml" create
// function. Whatever the bytes, a list read in full holds only names without directories (a
// name that ends in a separator is kept empty), and a failed read leaves the list empty.
#include "../consoleStart.h"
#include "core/memStream.h"
#include "dgl/materialList.h"
#include <cstring>
#include <vector>

namespace
{
void checkNames(const MaterialList& list)
{
   for (U32 i = 0; i < list.size(); i++)
   {
      const char* name = list.getMaterialName(i);
      if (!name || std::strchr(name, '/') || std::strchr(name, '\\'))
         __builtin_trap();
   }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startConsole();
   std::vector<uint8_t> bytes(data, data + size);

   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   MaterialList list;
   if (list.read(stream))
      checkNames(list);
   else if (list.size() != 0)
      __builtin_trap();

   MemStream text(U32(bytes.size()), bytes.data(), true, false);
   ResourceInstance* made = MaterialList::createFromDml(text);
   if (made)
      checkNames(*static_cast<MaterialList*>(made));
   delete made;
   return 0;
}
