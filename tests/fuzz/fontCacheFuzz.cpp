// Feeds arbitrary bytes to the ".uft" font cache reader through its resource create function,
// without a GL context (sheets stay bitmaps). A file it accepts must write back into bytes that
// read again and write the same, also after new glyphs joined the sheets it left.
#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "dgl/gFont.h"
#include "fuzzScratch.h"
#include <cstring>
#include <memory>
#include <vector>

namespace
{
/// The bytes a font writes; empty when the write fails.
std::vector<U8> written(GFont& font)
{
   std::vector<U8> buffer(4 << 20);
   MemStream out(U32(buffer.size()), buffer.data());
   if (!font.write(out))
      return {};
   buffer.resize(out.getPosition());
   return buffer;
}
} // namespace

/// The font library's configuration lives for the whole process; the allocations it makes
/// inside that library while loading are not the reader's to free.
extern "C" const char* __lsan_default_suppressions()
{
   return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static const bool sStarted = [] {
      fuzzScratchDirectory();
      FrameAllocator::init();
      TextureManager::create();
      return true;
   }();
   (void)sStarted;

   std::vector<U8> bytes(data, data + size);
   MemStream in(U32(bytes.size()), bytes.data(), true, false);
   std::unique_ptr<GFont> font(static_cast<GFont*>(GFont::createFromStream(in)));
   if (!font)
      return 0;
   // Glyphs added from the packing state the file left.
   for (UTF16 c = 'A'; c <= 'Z'; c++)
      font->getCharInfo(c);

   const std::vector<U8> first = written(*font);
   if (first.empty())
      __builtin_trap();
   std::vector<U8> again = first;
   MemStream reread(U32(again.size()), again.data(), true, false);
   std::unique_ptr<GFont> copy(static_cast<GFont*>(GFont::createFromStream(reread)));
   if (!copy || written(*copy) != first)
      __builtin_trap();
   return 0;
}
