#include "dgl/gTexManager.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "core/vector.h"
#include "dgl/gBitmap.h"
#include "dgl/gChunkedTexManager.h"
#include "game/main.h"
#include "platform/glApi.h"
#include "platform/platformAssert.h"

namespace
{
const U32 HashTableSize = 1023;
const U32 MaxMipReduction = 5;
/// Names are built in buffers of the resource manager's size; the longest suffix added is
/// ".alpha.jpg".
const U32 NameBufferSize = ResourceManagerImpl::MaxNameLength;
const U32 LongestSuffix = 10;
/// Levels between a texture's first uploaded level and its low-resolution copy.
const U32 LowResLevelOffset = 4;

struct Preferences
{
   bool force16BitTexture = false;
   bool forcePalettedTexture = false;
   bool allowCompression = false;
   bool disableSubImage = false;
   bool textureTrilinear = false;
   F32 textureAnisotropy = 0.0f;
   bool textureDisableLoRes = false;
   F32 textureLoResDistance = 15.0f;
};
Preferences sPrefs;

U32 sMipReduction = 0;
U32 sSkyMipReduction = 0;
U32 sInteriorMipReduction = 0;
GLenum sCompressionHint = GL_FASTEST;

bool sCreated = false;
bool sFlushed = true; ///< no GL context holds the textures (the state before the first one)
bool sResurrecting = false;
bool sLowResRendering = false;
TextureObject* sList = nullptr;
TextureObject** sHashTable = nullptr;

struct Listener
{
   TextureEventCallback callback;
   void* userData;
   U32 key;
};
Vector<Listener> sListeners;
/// Keys start at 1: holders keep 0 for "no callback registered".
U32 sNextListenerKey = 1;

/// The search order: the name as written, then each extension appended.
const char* const NormalExtensions[] = {"", ".jpg", ".png", ".gif", ".bmp"};
const char* const PalettedExtensions[] = {"", ".bm8", ".bmp", ".jpg", ".png", ".gif"};

bool isPow2(U32 v) { return v && (v & (v - 1)) == 0; }

bool palettedTexturesUsable() { return gGLCaps.palettedTexture && !gGLCaps.disableEXTPalettedTexture; }
bool compressionUsable() { return gGLCaps.textureCompression && !gGLCaps.disableARBTextureCompression; }

U32 hashOf(StringTableEntry name) { return U32((uintptr_t(name) >> 2) % HashTableSize); }

TextureObject* findCached(StringTableEntry name, TextureHandleType type, bool clamp)
{
   for (TextureObject* walk = sHashTable[hashOf(name)]; walk; walk = walk->hashNext)
      if (walk->texFileName == name && walk->type == type && walk->clamp == clamp)
         return walk;
   return nullptr;
}

TextureObject* newObject(StringTableEntry name, TextureHandleType type)
{
   TextureObject* object = new TextureObject();
   object->texFileName = name;
   object->type = type;
   object->next = sList;
   if (sList)
      sList->prev = object;
   sList = object;
   if (name)
   {
      const U32 bucket = hashOf(name);
      object->hashNext = sHashTable[bucket];
      sHashTable[bucket] = object;
   }
   return object;
}

void unlinkObject(TextureObject* object)
{
   if (object->prev)
      object->prev->next = object->next;
   else
      sList = object->next;
   if (object->next)
      object->next->prev = object->prev;
   if (!object->texFileName)
      return;
   for (TextureObject** link = &sHashTable[hashOf(object->texFileName)]; *link; link = &(*link)->hashNext)
      if (*link == object)
      {
         *link = object->hashNext;
         break;
      }
}

/// Deletes both GL names of the object when GL calls are allowed; zeroes them either way.
void deleteGLNames(TextureObject* object)
{
   if (TextureManager::uploadsAllowed())
   {
      if (object->texGLName)
         glDeleteTextures(1, &object->texGLName);
      if (object->smallTexGLName)
         glDeleteTextures(1, &object->smallTexGLName);
   }
   object->texGLName = 0;
   object->smallTexGLName = 0;
}

void freeObject(TextureObject* object)
{
   deleteGLNames(object);
   delete object->bitmap;
   unlinkObject(object);
   delete object;
}

/// Whether the kind builds a mip chain from level 0.
bool buildsMips(TextureHandleType type)
{
   switch (type)
   {
      case TexBitmap:
      case TexBitmapKeep:
      case TexBitmapOnly:
      case TexTerrain:
         return false;
      default:
         return true;
   }
}

/// Whether the kind uploads level 0 only.
bool uploadsOneLevel(TextureHandleType type) { return type == TexBitmap || type == TexBitmapKeep || type == TexBitmapOnly; }

/// The mip reduction of the kind for a bitmap of that many levels.
U32 mipReductionFor(const TextureObject* object, U32 levels)
{
   // A bitmap registered with its own chain (registerTexture) is uploaded unchanged.
   if (levels < 2 || (object->type == TexRegistered && object->keepBitmap))
      return 0;
   U32 reduction;
   switch (object->type)
   {
      case TexBitmap:
      case TexBitmapKeep:
      case TexBitmapOnly:
      case TexTerrain:
      case TexBump:
      case TexInvertedBump:
      case TexDetail:
         return 0;
      case TexSky:
         reduction = sSkyMipReduction;
         break;
      case TexInterior:
         reduction = sInteriorMipReduction;
         break;
      default:
         reduction = sMipReduction;
         break;
   }
   return reduction < levels - 1 ? reduction : levels - 1;
}

void setWrap(bool clamp)
{
   const GLint mode = !clamp ? GL_REPEAT : gGLCaps.edgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

/// The device's maximum anisotropy times the preference, plus 1, within what the device takes.
void setAnisotropy()
{
   if (!gGLCaps.anisotropicFiltering)
      return;
   F32 value = gGLCaps.maxAnisotropy * sPrefs.textureAnisotropy + 1.0f;
   if (value > gGLCaps.maxAnisotropy)
      value = gGLCaps.maxAnisotropy;
   if (value < 1.0f)
      value = 1.0f;
   glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, value);
}

/// GL format, type and internal format of a bitmap format.
struct GLFormat
{
   GLenum format;
   GLenum type;
   GLint internal;
};

GLFormat glFormatOf(const GBitmap& bitmap)
{
   switch (bitmap.getFormat())
   {
      case GBitmap::Palettized:
         return {GL_COLOR_INDEX, GL_UNSIGNED_BYTE, GL_COLOR_INDEX8_EXT};
      case GBitmap::Intensity:
         return {GL_INTENSITY, GL_UNSIGNED_BYTE, GL_INTENSITY};
      case GBitmap::RGB:
         return {GL_RGB, GL_UNSIGNED_BYTE, GL_RGB};
      case GBitmap::RGBA:
         return {GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA};
      case GBitmap::Alpha:
         return {GL_ALPHA, GL_UNSIGNED_BYTE, GL_ALPHA};
      case GBitmap::RGB565:
      case GBitmap::RGB5551:
         return {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGB5_A1};
      default:
         return {GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_LUMINANCE};
   }
}

/// The internal format after the compression and 16-bit preferences.
GLint chooseInternalFormat(const GBitmap& bitmap, GLint internal)
{
   if (internal != GL_RGB && internal != GL_RGBA)
      return internal;
   if (bitmap.getNumMipLevels() > 1 && sPrefs.allowCompression && compressionUsable())
      return internal == GL_RGB ? GL_COMPRESSED_RGB_ARB : GL_COMPRESSED_RGBA_ARB;
   if (sPrefs.force16BitTexture)
      return internal == GL_RGB ? GL_RGB5 : GL_RGBA4;
   return internal == GL_RGB ? GL_RGB8 : GL_RGBA8;
}

/// A palette bitmap as RGB, or RGBA when its palette carries alpha (a palette type other than
/// 0). Used where GL has no paletted textures. A source with a chain gets one filtered from the
/// expanded colours.
GBitmap* expandPalette(const GBitmap& source)
{
   const GPalette* palette = source.getPalette();
   const bool alpha = palette && palette->getPaletteType() != 0;
   GBitmap* out = new GBitmap(source.getWidth(), source.getHeight(), false, alpha ? GBitmap::RGBA : GBitmap::RGB);
   if (out->isEmpty())
      return out;
   const U32 count = source.getWidth() * source.getHeight();
   const U32 outBytes = out->getBytesPerPixel();
   const U8* in = source.getBits(0);
   U8* to = out->getWritableBits(0);
   for (U32 i = 0; i < count; i++, to += outBytes)
   {
      const ColorI c = palette ? palette->getColor(in[i]) : ColorI(in[i], in[i], in[i], 255);
      to[0] = c.red;
      to[1] = c.green;
      to[2] = c.blue;
      if (alpha)
         to[3] = c.alpha;
   }
   if (source.getNumMipLevels() > 1)
      out->extrudeMipLevels(false);
   return out;
}

/// Level 0 copied into power-of-two sides: each row goes on with its last pixel, the rows below
/// repeat the last row. A source with a chain gets a new chain at the new size, so no level is
/// read past the picture.
GBitmap* padToPow2(const GBitmap& source)
{
   const U32 width = source.getWidth();
   const U32 height = source.getHeight();
   const U32 texWidth = getNextPow2(width);
   const U32 texHeight = getNextPow2(height);
   GBitmap* out = new GBitmap(texWidth, texHeight, false, source.getFormat());
   if (out->isEmpty())
      return out;
   if (source.getPalette())
      out->setPalette(new GPalette(*source.getPalette()));
   const U32 bytes = source.getBytesPerPixel();
   for (U32 y = 0; y < texHeight; y++)
   {
      const U8* in = source.getAddress(0, y < height ? y : height - 1);
      U8* to = out->getAddress(0, y);
      Platform::memcpy(to, in, width * bytes);
      for (U32 x = width; x < texWidth; x++)
         Platform::memcpy(to + x * bytes, in + (width - 1) * bytes, bytes);
   }
   if (source.getNumMipLevels() > 1)
      out->extrudeMipLevels(false);
   return out;
}

/// The bitmap as GL can take it: expanded from its palette where GL has no paletted textures,
/// padded to power-of-two sides. Holds the copies it makes.
class UploadImage
{
public:
   explicit UploadImage(const GBitmap& source) : mImage(&source)
   {
      if (source.getFormat() == GBitmap::Palettized && !palettedTexturesUsable())
         take(expandPalette(source));
      if (!isPow2(mImage->getWidth()) || !isPow2(mImage->getHeight()))
         take(padToPow2(*mImage));
   }
   ~UploadImage()
   {
      for (U32 i = 0; i < mCopyCount; i++)
         delete mCopies[i];
   }
   UploadImage(const UploadImage&) = delete;
   UploadImage& operator=(const UploadImage&) = delete;

   const GBitmap& get() const { return *mImage; }
   /// False when a copy could not be made (its size is over the bitmap limits).
   bool isValid() const { return !mImage->isEmpty(); }

   /// Raises first until the level fits the device's largest texture, building a chain when
   /// the image has none. False when no level fits.
   bool fitLevel(U32& first)
   {
      GLint largest = 0;
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
      if (largest <= 0)
         return true;
      while ((mImage->getWidth(first) > U32(largest) || mImage->getHeight(first) > U32(largest)))
      {
         if (first + 1 >= mImage->getNumMipLevels())
         {
            if (mImage->getNumMipLevels() > 1 || mImage->getFormat() == GBitmap::Palettized)
               return false;
            GBitmap* chain = new GBitmap(*mImage);
            chain->extrudeMipLevels(false);
            take(chain);
            if (mImage->isEmpty() || mImage->getNumMipLevels() <= first + 1)
               return false;
         }
         first++;
      }
      return true;
   }

private:
   void take(GBitmap* copy)
   {
      mCopies[mCopyCount++] = copy;
      mImage = copy;
   }

   const GBitmap* mImage;
   GBitmap* mCopies[3] = {}; ///< expanded, padded, given a chain: each step at most once
   U32 mCopyCount = 0;
};

void uploadPalette(const GBitmap& image)
{
   const GPalette* palette = image.getPalette();
   if (image.getFormat() != GBitmap::Palettized || !palette)
      return;
   glColorTableEXT(GL_TEXTURE_2D, palette->getPaletteType() == 0 ? GL_RGB : GL_RGBA, 256, GL_RGBA,
                   GL_UNSIGNED_BYTE, palette->getColors());
}

/// Texels made in GL since start-up, every level counted ("Video::numTexelsLoaded").
S32 sTexelsLoaded = 0;

/// Uploads levels first..last of the image as GL levels 0.. into the bound texture.
void uploadLevels(const GBitmap& image, U32 first, U32 last, GLint internal, bool subImage)
{
   const GLFormat format = glFormatOf(image);
   for (U32 level = first; level <= last; level++)
   {
      const GLsizei w = GLsizei(image.getWidth(level));
      const GLsizei h = GLsizei(image.getHeight(level));
      const GLint target = GLint(level - first);
      if (subImage)
         glTexSubImage2D(GL_TEXTURE_2D, target, 0, 0, w, h, format.format, format.type, image.getBits(level));
      else
      {
         glTexImage2D(GL_TEXTURE_2D, target, internal, w, h, 0, format.format, format.type, image.getBits(level));
         sTexelsLoaded += S32(w * h);
      }
   }
   // A chain that stops before 1 by 1 is still complete up to its last level.
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(last - first));
}

void setFilters(const TextureObject* object, bool mipmapped, GLint mipFilter)
{
   if (object->filterNearest)
   {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      return;
   }
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? mipFilter : GL_LINEAR);
   setAnisotropy();
}

/// Creates (or, with subImage, updates) the object's GL texture from the bitmap, levels from
/// first on. False when GL calls are not allowed or the texture cannot be made.
bool uploadTexture(TextureObject* object, const GBitmap& bitmap, U32 first, bool subImage)
{
   if (!TextureManager::uploadsAllowed())
      return false;
   if (bitmap.isEmpty())
      return false;
   UploadImage upload(bitmap);
   if (!upload.isValid() || !upload.fitLevel(first))
   {
      Con::errorf("TextureManager: %s (%dx%d) is too large for a texture of this device",
                  object->texFileName ? object->texFileName : "texture", bitmap.getWidth(), bitmap.getHeight());
      deleteGLNames(object);
      return false;
   }
   const GBitmap& image = upload.get();
   const U32 levels = image.getNumMipLevels();
   const U32 last = uploadsOneLevel(object->type) ? first : levels - 1;
   const bool mipmapped = bitmap.getNumMipLevels() > 1 && !uploadsOneLevel(object->type);
   const GLint mipFilter = sPrefs.textureTrilinear || object->type == TexBump || object->type == TexInvertedBump
                              ? GL_LINEAR_MIPMAP_LINEAR
                              : GL_LINEAR_MIPMAP_NEAREST;
   const GLint internal = chooseInternalFormat(image, glFormatOf(image).internal);

   object->firstLevel = first;
   object->downloadedWidth = object->bitmapWidth >> first ? object->bitmapWidth >> first : 1;
   object->downloadedHeight = object->bitmapHeight >> first ? object->bitmapHeight >> first : 1;

   if (!object->texGLName)
   {
      glGenTextures(1, &object->texGLName);
      subImage = false;
   }
   glBindTexture(GL_TEXTURE_2D, object->texGLName);
   uploadPalette(image);
   uploadLevels(image, first, last, internal, subImage);
   setFilters(object, mipmapped, mipFilter);
   setWrap(object->clamp);

   const bool lowRes = (object->type == TexMesh || object->type == TexInterior) && levels > first + LowResLevelOffset;
   if (lowRes)
   {
      if (!object->smallTexGLName)
      {
         glGenTextures(1, &object->smallTexGLName);
         subImage = false;
      }
      glBindTexture(GL_TEXTURE_2D, object->smallTexGLName);
      uploadPalette(image);
      uploadLevels(image, first + LowResLevelOffset, levels - 1, internal, subImage);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      sPrefs.textureTrilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
      setAnisotropy();
      setWrap(object->clamp);
   }
   else if (object->smallTexGLName)
   {
      glDeleteTextures(1, &object->smallTexGLName);
      object->smallTexGLName = 0;
   }
   return object->texGLName != 0;
}

/// Byte halving (and complementing) of level 0 for the bump kinds.
void prepareBumpBits(GBitmap& bitmap, TextureHandleType type)
{
   if ((type != TexBump && type != TexInvertedBump) || bitmap.isEmpty())
      return;
   U8* bits = bitmap.getWritableBits(0);
   const U32 count = bitmap.getWidth() * bitmap.getHeight() * bitmap.getBytesPerPixel();
   for (U32 i = 0; i < count; i++)
      bits[i] = U8((type == TexInvertedBump ? U8(~bits[i]) : bits[i]) >> 1);
}

/// Whether the object holds its bitmap after the upload: kept by its kind or registration, and
/// for an anonymous texture, which has no file to be read again from after a flush (terrain
/// bitmaps stay the caller's).
bool keepsBitmap(const TextureObject* object)
{
   return object->type != TexTerrain && (object->keepBitmap || !object->texFileName);
}

/// Uploads the object's bitmap (a kept one, or one that waited for a context) and lets go of
/// it when it need not be kept. Without GL the object holds the bitmap for later.
void uploadOwnBitmap(TextureObject* object)
{
   const bool uploaded = uploadTexture(object, *object->bitmap,
                                       mipReductionFor(object, object->bitmap->getNumMipLevels()), false);
   if (uploaded && !keepsBitmap(object))
   {
      delete object->bitmap;
      object->bitmap = nullptr;
   }
}

/// The name with the directory just above the file name removed ("a/b/c/x" to "a/b/x"); false
/// when it holds fewer than two '/'.
bool removeParentDirectory(char* name)
{
   char* last = Platform::strrchr(name, '/');
   if (!last)
      return false;
   *last = 0;
   char* parent = Platform::strrchr(name, '/');
   *last = '/';
   if (!parent)
      return false;
   Platform::memmove(parent, last, Platform::strlen(last) + 1);
   return true;
}

/// A new bitmap from exactly that file, or null (other resources of the name are dropped).
/// The bitmap of the file; null when there is none, or when the file is there but is no picture
/// its reader accepts, which sets refused (when given): the reader has said why.
GBitmap* loadBitmapFile(const char* fileName, bool* refused)
{
   ResourceObject* entry = ResourceManager ? ResourceManager->find(fileName) : nullptr;
   if (!entry)
      return nullptr;
   ResourceInstance* instance = ResourceManager->loadInstance(fileName);
   GBitmap* bitmap = dynamic_cast<GBitmap*>(instance);
   if (!bitmap)
   {
      delete instance;
      if (refused)
         *refused = true;
   }
   return bitmap;
}

/// An RGB bitmap with the one-byte bitmap of the same size as its alpha; null otherwise.
GBitmap* combineAlpha(const GBitmap& colour, const GBitmap& alpha)
{
   if (alpha.getBytesPerPixel() != 1 || alpha.getWidth() != colour.getWidth() ||
       alpha.getHeight() != colour.getHeight())
      return nullptr;
   GBitmap* out = new GBitmap(colour.getWidth(), colour.getHeight(), false, GBitmap::RGBA);
   if (out->isEmpty())
   {
      delete out;
      return nullptr;
   }
   const U32 count = colour.getWidth() * colour.getHeight();
   const U8* rgb = colour.getBits(0);
   const U8* a = alpha.getBits(0);
   U8* to = out->getWritableBits(0);
   for (U32 i = 0; i < count; i++, rgb += 3, to += 4)
   {
      to[0] = rgb[0];
      to[1] = rgb[1];
      to[2] = rgb[2];
      to[3] = a[i];
   }
   return out;
}

/// One pass of the extension list over base (a buffer of NameBufferSize bytes); refused as for
/// loadBitmapFile.
GBitmap* searchExtensions(char* base, bool* refused)
{
   const bool paletted = sPrefs.forcePalettedTexture && palettedTexturesUsable();
   const char* const* list = paletted ? PalettedExtensions : NormalExtensions;
   const U32 count = paletted ? sizeof(PalettedExtensions) / sizeof(PalettedExtensions[0])
                              : sizeof(NormalExtensions) / sizeof(NormalExtensions[0]);
   const U32 length = Platform::strlen(base);
   for (U32 i = 0; i < count; i++)
   {
      Platform::strcpy(base + length, list[i]);
      GBitmap* bitmap = loadBitmapFile(base, refused);
      if (!bitmap)
         continue;
      if (!paletted && Platform::strcmp(list[i], ".jpg") == 0 && bitmap->getFormat() == GBitmap::RGB)
      {
         Platform::strcpy(base + length, ".alpha.jpg");
         if (GBitmap* alpha = loadBitmapFile(base, nullptr))
         {
            if (GBitmap* combined = combineAlpha(*bitmap, *alpha))
            {
               delete bitmap;
               bitmap = combined;
            }
            delete alpha;
         }
      }
      base[length] = 0;
      return bitmap;
   }
   base[length] = 0;
   return nullptr;
}

/// loadBitmapInstance, with refused as for loadBitmapFile.
GBitmap* loadBitmapInstanceOf(const char* name, bool walkUp, bool* refused)
{
   if (!name || !name[0] || Platform::strlen(name) + LongestSuffix >= NameBufferSize)
      return nullptr;
   char buffer[NameBufferSize];
   Platform::strcpy(buffer, name);
   do
   {
      if (GBitmap* bitmap = searchExtensions(buffer, refused))
         return bitmap;
   } while (walkUp && removeParentDirectory(buffer));
   return nullptr;
}

/// The cached texture of the name, or one made from its file; else the same one directory up,
/// and so on (a texture found higher is cached under the shorter name). The walk covers every
/// name a search with walk-up would try, so a miss at the top is final.
TextureObject* findOrLoadWalkingUp(const char* name, TextureHandleType type, bool clamp, bool* refused)
{
   char current[NameBufferSize];
   if (Platform::strlen(name) >= NameBufferSize)
      return nullptr;
   Platform::strcpy(current, name);
   do
   {
      StringTableEntry entry = StringTable->insert(current, true);
      if (TextureObject* cached = findCached(entry, type, clamp))
         return cached;
      if (GBitmap* bitmap = loadBitmapInstanceOf(entry, false, refused))
         return TextureManager::registerTextureOfType(entry, bitmap, type, clamp);
   } while (removeParentDirectory(current));
   return nullptr;
}

/// Makes the object's GL texture again after a flush (resurrect's step for one object).
void reviveObject(TextureObject* object)
{
   // A named kept bitmap is read again from its file, which may have changed; without a file
   // (a caller's bitmap registered under a name) the kept one is uploaded.
   if (object->bitmap && object->type == TexBitmapKeep && object->texFileName)
      if (GBitmap* fresh = TextureManager::loadBitmapInstance(object->texFileName, true))
      {
         TextureManager::registerTextureOfType(object->texFileName, fresh, object->type, object->clamp);
         return;
      }
   if (object->bitmap)
   {
      uploadOwnBitmap(object);
      return;
   }
   // An anonymous texture without a bitmap (a terrain texture, whose bitmap is the caller's)
   // is made again by its owner on the resurrect event.
   if (!object->texFileName)
      return;
   GBitmap* bitmap = TextureManager::loadBitmapInstance(object->texFileName, true);
   if (!bitmap)
   {
      Con::errorf("Error resurrecting the texture cache.\n"
                  "Possible cause: a bitmap was deleted during the course of gameplay.");
      return;
   }
   TextureManager::registerTextureOfType(object->texFileName, bitmap, object->type, object->clamp);
}

void bindPreferences()
{
   Con::addVariable("$pref::OpenGL::force16BitTexture", TypeBool, &sPrefs.force16BitTexture);
   Con::addVariable("$pref::OpenGL::forcePalettedTexture", TypeBool, &sPrefs.forcePalettedTexture);
   Con::addVariable("$pref::OpenGL::allowCompression", TypeBool, &sPrefs.allowCompression);
   Con::addVariable("$pref::OpenGL::disableSubImage", TypeBool, &sPrefs.disableSubImage);
   Con::addVariable("$pref::OpenGL::textureTrilinear", TypeBool, &sPrefs.textureTrilinear);
   Con::addVariable("$pref::OpenGL::textureAnisotropy", TypeF32, &sPrefs.textureAnisotropy);
   Con::addVariable("$pref::OpenGL::textureDisableLoRes", TypeBool, &sPrefs.textureDisableLoRes);
   Con::addVariable("$pref::OpenGL::textureLoResDistance", TypeF32, &sPrefs.textureLoResDistance);
}

U32 clampMipReduction(const char* text)
{
   const S32 value = Platform::atoi(text);
   return value < 0 ? 0 : value > S32(MaxMipReduction) ? MaxMipReduction : U32(value);
}
} // namespace

namespace TextureManager
{
S32* getTexelCounter()
{
   return &sTexelsLoaded;
}

void create()
{
   AssertFatal(!sCreated, "TextureManager::create - already created!");
   sHashTable = new TextureObject*[HashTableSize]();
   sList = nullptr;
   sFlushed = true;
   bindPreferences();
   sCreated = true;
}

void preDestroy()
{
   AssertFatal(sCreated, "TextureManager::preDestroy - nothing to destroy!");
   for (TextureObject* walk = sList; walk; walk = walk->next)
      deleteGLNames(walk);
   sFlushed = true;
}

void destroy()
{
   AssertFatal(sCreated, "TextureManager::destroy - nothing to destroy!");
   ChunkedTextureManager::releaseAllTiles();
   while (sList)
      freeObject(sList);
   delete[] sHashTable;
   sHashTable = nullptr;
   sListeners.clear();
   sFlushed = true;
   sCreated = false;
}

bool isCreated() { return sCreated; }

bool uploadsAllowed() { return sCreated && !sFlushed && (GameRenderingActive || sResurrecting); }

bool isFlushed() { return sFlushed; }

TextureObject* loadTexture(const char* name, TextureHandleType type, bool clamp)
{
   if (!sCreated || !name || !name[0])
      return nullptr;
   bool refused = false;
   TextureObject* object = findOrLoadWalkingUp(name, type, clamp, &refused);
   // A file that is there but was refused has had its reader's reason printed.
   if (!object && !refused)
      Con::warnf("Could not locate texture: %s", name);
   return object;
}

TextureObject* loadOptionalTexture(const char* name, TextureHandleType type, bool clamp)
{
   if (!sCreated || !name || !name[0])
      return nullptr;
   return findOrLoadWalkingUp(name, type, clamp, nullptr);
}

GBitmap* loadBitmapInstance(const char* name, bool walkUp) { return loadBitmapInstanceOf(name, walkUp, nullptr); }

TextureObject* registerTexture(const char* name, GBitmap* bitmap, bool clamp)
{
   if (!bitmap)
      return nullptr;
   // The bitmap was handed over: without a manager nobody else frees it.
   if (!sCreated)
   {
      delete bitmap;
      return nullptr;
   }
   StringTableEntry entry = name ? StringTable->insert(name, true) : nullptr;
   TextureObject* object = entry ? findCached(entry, TexRegistered, clamp) : nullptr;
   if (object)
   {
      if (object->bitmap != bitmap)
         delete object->bitmap;
      deleteGLNames(object);
   }
   else
      object = newObject(entry, TexRegistered);
   object->bitmap = bitmap;
   object->bitmapWidth = bitmap->getWidth() ? bitmap->getWidth() : 1;
   object->bitmapHeight = bitmap->getHeight() ? bitmap->getHeight() : 1;
   object->texWidth = getNextPow2(object->bitmapWidth);
   object->texHeight = getNextPow2(object->bitmapHeight);
   object->downloadedWidth = object->bitmapWidth;
   object->downloadedHeight = object->bitmapHeight;
   object->clamp = clamp;
   object->holding = false;
   object->keepBitmap = true;
   uploadTexture(object, *bitmap, 0, false);
   return object;
}

TextureObject* registerTextureOfType(const char* name, GBitmap* bitmap, TextureHandleType type, bool clamp)
{
   if (!bitmap)
      return nullptr;
   if (!sCreated)
   {
      if (type != TexTerrain)
         delete bitmap;
      return nullptr;
   }
   prepareBumpBits(*bitmap, type);

   StringTableEntry entry = name ? StringTable->insert(name, true) : nullptr;
   TextureObject* object = entry ? findCached(entry, type, clamp) : nullptr;
   if (object)
   {
      if (object->bitmap != bitmap)
         delete object->bitmap;
      deleteGLNames(object);
   }
   else
      object = newObject(entry, type);

   // A terrain bitmap stays the caller's; the object keeps its own copy only while it waits for
   // a GL context.
   const bool callersBitmap = type == TexTerrain && uploadsAllowed();
   if (type == TexTerrain && !callersBitmap)
      bitmap = new GBitmap(*bitmap);

   object->bitmap = bitmap;
   object->bitmapWidth = bitmap->getWidth() ? bitmap->getWidth() : 1;
   object->bitmapHeight = bitmap->getHeight() ? bitmap->getHeight() : 1;
   object->texWidth = getNextPow2(object->bitmapWidth);
   object->texHeight = getNextPow2(object->bitmapHeight);
   object->holding = type == TexMesh;
   object->clamp = clamp;
   object->keepBitmap = type == TexBitmapKeep || type == TexBitmapOnly;

   if (buildsMips(type) && bitmap->getFormat() != GBitmap::Palettized)
      bitmap->extrudeMipLevels(type == TexClearBorder);

   const U32 reduction = mipReductionFor(object, bitmap->getNumMipLevels());
   object->firstLevel = reduction;
   object->downloadedWidth = object->bitmapWidth >> reduction ? object->bitmapWidth >> reduction : 1;
   object->downloadedHeight = object->bitmapHeight >> reduction ? object->bitmapHeight >> reduction : 1;

   if (type == TexBitmapOnly)
      return object;
   const bool uploaded = uploadTexture(object, *bitmap, reduction, false);
   if (callersBitmap)
      object->bitmap = nullptr;
   else if (uploaded && !keepsBitmap(object))
   {
      delete object->bitmap;
      object->bitmap = nullptr;
   }
   return object;
}

void refreshFromBitmap(TextureObject* object, GBitmap* bitmap)
{
   if (!object || !bitmap || !uploadsAllowed())
      return;
   // A bitmap of other sides than the texture's needs a full upload.
   const bool sameSize = getNextPow2(bitmap->getWidth() ? bitmap->getWidth() : 1) == object->texWidth &&
                         getNextPow2(bitmap->getHeight() ? bitmap->getHeight() : 1) == object->texHeight;
   const bool subImage = sameSize && object->texGLName && !sPrefs.disableSubImage;
   U32 first = object->firstLevel < bitmap->getNumMipLevels() ? object->firstLevel : 0;
   uploadTexture(object, *bitmap, first, subImage);
}

void refresh(TextureObject* object)
{
   if (object && object->bitmap)
      refreshFromBitmap(object, object->bitmap);
}

void flush()
{
   if (!sCreated || sFlushed)
      return;
   // Listeners and chunked textures let go of their textures while GL names can still be
   // deleted; the flushed mark follows once every name is gone.
   fireEvent(EventFlush);
   ChunkedTextureManager::releaseAllTiles();
   Vector<GLuint> names;
   for (TextureObject* walk = sList; walk; walk = walk->next)
   {
      if (walk->type == TexBitmapOnly)
         continue;
      if (walk->texGLName)
         names.push_back(walk->texGLName);
      if (walk->smallTexGLName)
         names.push_back(walk->smallTexGLName);
      walk->texGLName = 0;
      walk->smallTexGLName = 0;
   }
   if (!names.empty() && uploadsAllowed())
      glDeleteTextures(GLsizei(names.size()), names.address());
   sFlushed = true;
}

void resurrect()
{
   if (!sCreated || !sFlushed)
      return;
   sFlushed = false;
   sResurrecting = true;
   ChunkedTextureManager::releaseAllTiles();
   for (TextureObject* walk = sList; walk; walk = walk->next)
      if (walk->type != TexBitmapOnly)
         reviveObject(walk);
   ChunkedTextureManager::rebuildAllTiles();
   fireEvent(EventResurrect);
   sResurrecting = false;
}

void reload()
{
   flush();
   resurrect();
}

U32 registerEventCallback(TextureEventCallback callback, void* userData)
{
   sListeners.push_back({callback, userData, sNextListenerKey});
   return sNextListenerKey++;
}

void unregisterEventCallback(U32 key)
{
   for (U32 i = 0; i < sListeners.size(); i++)
      if (sListeners[i].key == key)
      {
         sListeners.erase(i);
         return;
      }
}

void fireEvent(U32 code)
{
   // A listener may unregister itself (or another) while it is called.
   Vector<Listener> listeners = sListeners;
   for (const Listener& listener : listeners)
      listener.callback(code, listener.userData);
}

void releaseBitmap(TextureObject* object)
{
   if (!object || !object->texGLName || object->keepBitmap || object->type == TexTerrain)
      return;
   delete object->bitmap;
   object->bitmap = nullptr;
}

U32 clearHolds()
{
   U32 freed = 0;
   for (TextureObject* walk = sList; walk;)
   {
      TextureObject* next = walk->next;
      if (walk->holding)
      {
         if (walk->refCount > 0)
            walk->holding = false;
         else
         {
            freeObject(walk);
            freed++;
         }
      }
      walk = next;
   }
   return freed;
}

void setLowResRendering(bool on) { sLowResRendering = on; }
bool lowResTexturesActive() { return !sPrefs.textureDisableLoRes && sLowResRendering; }
F32 getLowResDistance() { return sPrefs.textureLoResDistance; }

TextureObject* getTextureList() { return sList; }

U32 getMipReduction() { return sMipReduction; }
U32 getSkyMipReduction() { return sSkyMipReduction; }
U32 getInteriorMipReduction() { return sInteriorMipReduction; }

void addReference(TextureObject* object)
{
   if (object)
      object->refCount++;
}

void removeReference(TextureObject* object)
{
   object->refCount--;
   if (object->holding)
   {
      if (object->refCount < 0)
      {
         char message[64];
         Platform::sprintf(message, sizeof(message), "Texture holding out of balance: %d (0x%x)", object->refCount,
                  object->refCount);
         AssertFatal(false, message);
      }
   }
   else if (object->refCount <= 0)
      freeObject(object);
}
} // namespace TextureManager

TextureHandle::TextureHandle(TextureObject* texture) : object(texture)
{
   TextureManager::addReference(object);
}

TextureHandle::TextureHandle(const char* name, TextureHandleType type, bool clamp)
   : object(TextureManager::loadTexture(name, type, clamp))
{
   TextureManager::addReference(object);
}

TextureHandle::TextureHandle(const char* name, GBitmap* bitmap, TextureHandleType type, bool clamp)
   : object(TextureManager::registerTextureOfType(name, bitmap, type, clamp))
{
   TextureManager::addReference(object);
}

TextureHandle::TextureHandle(const TextureHandle& other) : object(other.object)
{
   TextureManager::addReference(object);
}

TextureHandle& TextureHandle::operator=(const TextureHandle& other)
{
   // Referencing first keeps an object alive that both handles hold.
   TextureObject* incoming = other.object;
   TextureManager::addReference(incoming);
   unlock();
   object = incoming;
   return *this;
}

bool TextureHandle::set(const char* name, TextureHandleType type, bool clamp)
{
   TextureObject* loaded = TextureManager::loadTexture(name, type, clamp);
   if (loaded != object)
   {
      TextureManager::addReference(loaded);
      unlock();
      object = loaded;
   }
   return object != nullptr;
}

void TextureHandle::unlock()
{
   if (!TextureManager::isCreated() || !object)
      return;
   TextureObject* old = object;
   object = nullptr;
   TextureManager::removeReference(old);
}

U32 TextureHandle::getGLName() const
{
   if (!object)
      return 0;
   return TextureManager::lowResTexturesActive() && object->smallTexGLName ? object->smallTexGLName
                                                                          : object->texGLName;
}

void TextureHandle::refresh() { TextureManager::refresh(object); }

void TextureHandle::setClamp(bool clamp)
{
   if (!object)
      return;
   object->clamp = clamp;
   if (!TextureManager::uploadsAllowed())
      return;
   for (U32 name : {object->texGLName, object->smallTexGLName})
      if (name)
      {
         glBindTexture(GL_TEXTURE_2D, name);
         setWrap(clamp);
      }
}

void TextureHandle::setFilterNearest()
{
   if (!object)
      return;
   object->filterNearest = true;
   if (!object->texGLName || !TextureManager::uploadsAllowed())
      return;
   glBindTexture(GL_TEXTURE_2D, object->texGLName);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

ConsoleFunction(setOpenGLMipReduction, void, 2, 2) { sMipReduction = clampMipReduction(argv[1]); }
ConsoleFunction(setOpenGLSkyMipReduction, void, 2, 2) { sSkyMipReduction = clampMipReduction(argv[1]); }
ConsoleFunction(setOpenGLInteriorMipReduction, void, 2, 2) { sInteriorMipReduction = clampMipReduction(argv[1]); }

ConsoleFunction(setOpenGLTextureCompressionHint, void, 2, 2)
{
   sCompressionHint = Platform::stricmp(argv[1], "GL_FASTEST") == 0  ? GL_FASTEST
                      : Platform::stricmp(argv[1], "GL_NICEST") == 0 ? GL_NICEST
                                                            : GL_DONT_CARE;
   if (compressionUsable() && TextureManager::uploadsAllowed())
      glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, sCompressionHint);
}

ConsoleFunction(setOpenGLAnisotropy, void, 2, 2)
{
   F32 value = Platform::atof(argv[1]);
   if (value <= 0.0f)
      value = 1.0f;
   if (gGLCaps.maxAnisotropy >= 1.0f && value > gGLCaps.maxAnisotropy)
      value = gGLCaps.maxAnisotropy;
   sPrefs.textureAnisotropy = value;
   if (gGLCaps.anisotropicFiltering && TextureManager::uploadsAllowed())
   {
      F32 applied = gGLCaps.maxAnisotropy * value;
      if (applied > gGLCaps.maxAnisotropy)
         applied = gGLCaps.maxAnisotropy;
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, applied);
   }
}

ConsoleFunction(clearTextureHolds, S32, 1, 1) { return S32(TextureManager::clearHolds()); }
ConsoleFunction(flushTextureCache, void, 1, 1) { TextureManager::reload(); }
