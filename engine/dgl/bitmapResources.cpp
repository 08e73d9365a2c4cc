// Bitmaps as resources: the create function of each bitmap extension and GBitmap::load, which
// finds a bitmap by name with the extension search and the walk up the directories.
#include "dgl/gBitmap.h"
#include "platform/platform.h"

namespace
{
// A pointer to member used as a template argument, so each reader gets a plain function that fits
// ResourceCreateFunction.
typedef bool (GBitmap::*BitmapReader)(Stream&);

template <BitmapReader Reader>
ResourceInstance* constructBitmap(Stream& stream)
{
   GBitmap* bitmap = new GBitmap;
   // On success the caller gets the new bitmap; on failure it is deleted here and null stands for
   // "no resource".
   if ((bitmap->*Reader)(stream))
      return bitmap;
   delete bitmap;
   return nullptr;
}

/// Whether the resource manager makes a GBitmap for this file name.
bool isBitmapFile(const char* fileName)
{
   const ResourceCreateFunction function = ResourceManager->getCreateFunction(fileName);
   // Comparing create functions shows the resource's real type, without which load could wrap some
   // other kind of resource in a GBitmap handle.
   return function == constructBitmapJPEG || function == constructBitmapPNG || function == constructBitmapGIF ||
          function == constructBitmapDBM || function == constructBitmapBMP || function == constructBitmapBM8;
}

U32 countSlashes(const char* text)
{
   U32 count = 0;
   for (; *text; text++)
      count += *text == '/';
   return count;
}

/// a/b/c/name becomes a/b/name: the directory just above the file name goes.
void removeLastDirectory(char* path)
{
   // Needs at least two slashes, which load checks first; with fewer, a search returns null.
   char* name = Platform::strrchr(path, '/');
   *name = '\0';
   char* directory = Platform::strrchr(path, '/');
   // For "a/b/c/name" the path is now cut to "a/b/c", and "name" with its terminator moves over
   // "c". The ranges can overlap, hence memmove.
   Platform::memmove(directory + 1, name + 1, Platform::strlen(name + 1) + 1);
}
} // namespace

ResourceInstance* constructBitmapJPEG(Stream& stream)
{
   return constructBitmap<&GBitmap::readJPEG>(stream);
}

ResourceInstance* constructBitmapPNG(Stream& stream)
{
   return constructBitmap<&GBitmap::readPNG>(stream);
}

ResourceInstance* constructBitmapGIF(Stream& stream)
{
   return constructBitmap<&GBitmap::readGIF>(stream);
}

ResourceInstance* constructBitmapDBM(Stream& stream)
{
   return constructBitmap<&GBitmap::read>(stream);
}

ResourceInstance* constructBitmapBMP(Stream& stream)
{
   return constructBitmap<&GBitmap::readMSBmp>(stream);
}

ResourceInstance* constructBitmapBM8(Stream& stream)
{
   return constructBitmap<&GBitmap::readBmp8>(stream);
}

ResourceHandle<GBitmap> GBitmap::load(const char* path)
{
   static const char* const sExtensions[] = {"", ".jpg", ".png", ".gif", ".bmp"};
   const U32 maxExtension = 4;
   char name[_ResourceManager::MaxNameLength];
   // One check is enough for the whole walk, since base only gets shorter.
   if (!ResourceManager || !path || Platform::strlen(path) + maxExtension >= sizeof(name))
      return ResourceHandle<GBitmap>();
   char base[_ResourceManager::MaxNameLength];
   Platform::strcpy(base, path);
   for (;;)
   {
      for (const char* extension : sExtensions)
      {
         Platform::sprintf(name, sizeof(name), "%s%s", base, extension);
         // The first hit ends the search, even when it is no bitmap. The empty extension comes
         // first, so a full file name wins, then .jpg before .png.
         if (ResourceManager->find(name))
            return isBitmapFile(name) ? ResourceHandle<GBitmap>(ResourceManager->load(name))
                                      : ResourceHandle<GBitmap>();
      }
      // "a/b/name" is followed by "a/name" and then the search stops; the bare "name" is not
      // tried.
      if (countSlashes(base) < 2)
         return ResourceHandle<GBitmap>();
      removeLastDirectory(base);
   }
}
