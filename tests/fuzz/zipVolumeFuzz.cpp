// Feeds arbitrary bytes as a mod's zip volume: the resource manager scans its central
// directory and registers the members, then every member is opened through the manager (a
// window on a stored member, an inflating stream on a deflated one) and read to its end, read
// again from its middle, and loaded whole by the readers that take files through the manager
// (a script file object, a language file, the map tokenizer). No stream may deliver more bytes
// than the size it reports, since readers size their buffers by it.
#include "core/fileObject.h"
#include "core/stream.h"
#include "core/tokenizer.h"
#include "i18n/lang.h"
#include "fuzzScratch.h"

namespace
{
/// Reads the stream in blocks until a read fails or meets the end; the bytes delivered.
U64 drain(Stream& stream)
{
   U8 block[4096];
   U64 total = 0;
   for (;;)
   {
      const U32 before = stream.getPosition();
      if (!stream.read(sizeof(block), block))
         break;
      total += stream.getPosition() - before;
      if (stream.getStatus() != StreamOk)
         break;
   }
   return total;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzScratchDirectory();
   fuzzWriteFile("Vol.zip", data, size);
   ResourceManagerImpl::create();
   const char* mods[] = {"Vol"};
   ResourceManager->setModPaths(1, mods);

   for (ResourceObject* entry = ResourceManager->getResourceList(); entry; entry = entry->nextResource)
   {
      if (!(entry->flags & ResourceObject::ZipMember))
         continue;
      Stream* stream = ResourceManager->loadStream(entry);
      if (!stream)
         continue;
      const U32 streamSize = stream->getStreamSize();
      if (drain(*stream) > streamSize)
         __builtin_trap();
      if (stream->setPosition(streamSize / 2) && streamSize / 2 + drain(*stream) > streamSize)
         __builtin_trap();
      ResourceManager->closeStream(stream);

      char name[ResourceManagerImpl::MaxNameLength];
      if (entry->path)
         std::snprintf(name, sizeof(name), "%s/%s", entry->path, entry->name);
      else
         std::snprintf(name, sizeof(name), "%s", entry->name);
      FileObject file;
      if (file.openForRead(name))
         while (!file.isEOF())
            file.readLine();
      LangFile lang;
      lang.load(name);
      if (Stream* text = ResourceManager->openStream(name))
      {
         Tokenizer tokens;
         if (tokens.openFile(text))
            while (tokens.advanceToken(true))
               ;
         ResourceManager->closeStream(text);
      }
   }
   ResourceManagerImpl::destroy();
   return 0;
}
