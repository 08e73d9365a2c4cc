// The texture manager: the engine's one cache of GL textures. Renderers ask it for a texture by
// file name and kind (TextureHandleType) or register a GBitmap they built; it finds image files
// through the resource manager (an extension list, then a walk up the directories), pads them
// to power-of-two sides, builds and reduces mip chains by kind, uploads them and counts the
// handles that hold each texture. Main thread only.
//
// GL calls are made only while a GL context exists that the textures live in. The manager
// starts without one: textures made before the first window keep their bitmaps and are uploaded
// when the video layer reports the context (the resurrect that follows every device activation).
// flush drops every GL name before a context goes; resurrect uploads every texture again into
// the new one, from its file or, for anonymous textures, from the bitmap they keep. Objects,
// names, counts and handles survive both, so a handle never dangles.
//
// Cache key: interned name pointer, kind and clamp flag. Anonymous textures live only in the
// list of all objects.
#pragma once

#include "core/stringTable.h"
#include "platform/types.h"

class GBitmap;

/// The kind of a texture: how its mips are built and reduced, which levels are uploaded and
/// whether the bitmap is kept. The values are fixed.
enum TextureHandleType
{
   TexBitmap = 0,       ///< GUI bitmaps, chunked tiles: level 0 only, bitmap deleted
   TexBitmapKeep = 1,   ///< level 0 only, bitmap kept; reloaded from its file at resurrect
   TexBitmapOnly = 2,   ///< never uploaded: no GL name, bitmap kept
   TexRegistered = 3,   ///< caller-made bitmaps; mips built, general reduction
   TexMesh = 4,         ///< shape skins: held when unreferenced; low-resolution copy
   TexTerrain = 5,      ///< every level the caller's bitmap has; the caller keeps the bitmap
   TexSky = 6,          ///< sky reduction
   TexInterior = 7,     ///< interior reduction; low-resolution copy
   TexBump = 8,         ///< bytes halved before upload; trilinear always
   TexInvertedBump = 9, ///< bytes complemented, then halved; trilinear always
   TexDetail = 10,      ///< mips, no reduction
   TexClearBorder = 11, ///< mips with a cleared one-pixel border
};

/// One cached texture; made and freed by the manager only.
struct TextureObject
{
   TextureObject* next;     ///< list of every object, newest first
   TextureObject* prev;
   TextureObject* hashNext; ///< hash chain (named objects only)

   U32 texGLName;      ///< 0 when none
   U32 smallTexGLName; ///< low-resolution copy, 0 when none

   StringTableEntry texFileName; ///< null for anonymous textures
   GBitmap* bitmap;              ///< kept bitmap (kept kinds, anonymous textures), or one waiting for a GL context

   U32 texWidth;         ///< next powers of two of the bitmap's sides
   U32 texHeight;
   U32 bitmapWidth;      ///< the source bitmap's sides (0 taken as 1)
   U32 bitmapHeight;
   U32 downloadedWidth;  ///< uploaded level 0 after mip reduction (at least 1)
   U32 downloadedHeight;

   TextureHandleType type;
   bool filterNearest; ///< nearest filtering instead of linear
   bool clamp;         ///< edge clamping instead of repeat; part of the cache key
   bool holding;       ///< stays cached when its count reaches zero (TexMesh)
   S32 refCount;       ///< number of handles

   bool keepBitmap;    ///< the bitmap stays after upload (TexBitmapKeep, TexBitmapOnly, registerTexture)
   U32 firstLevel;     ///< the bitmap level uploaded as GL level 0 (mip reduction)
};

/// Listener of flush (code 0) and resurrect (code 1).
typedef void (*TextureEventCallback)(U32 eventCode, void* userData);

namespace TextureManager
{
enum EventCode
{
   EventFlush = 0,
   EventResurrect = 1,
};

/// Starts the manager (a second call is a fatal error) and binds its preferences.
void create();
/// Deletes every GL name before the display device goes; objects stay, no GL call after.
void preDestroy();
/// Frees every object and stops the manager (not created: fatal error).
void destroy();
bool isCreated();
/// The count of texels made in GL, every mip level counted, that "Video::numTexelsLoaded"
/// shows script.
S32* getTexelCounter();

/// The cached texture of that name, kind and clamp flag, or a newly loaded one; null for a null
/// or empty name or when no file is found ("Could not locate texture: %s"; a file that is there
/// but refused by its reader gets only the reader's reason).
TextureObject* loadTexture(const char* name, TextureHandleType type, bool clamp);
/// loadTexture for an image the caller can do without: a missing file prints nothing.
TextureObject* loadOptionalTexture(const char* name, TextureHandleType type, bool clamp);
/// A new bitmap for the name (owned by the caller) after the extension search, with the
/// directory walk when walkUp is set; null when none is found.
GBitmap* loadBitmapInstance(const char* name, bool walkUp = true);
/// Registers a caller's bitmap as TexRegistered, keeping it and uploading its own mip chain
/// unchanged. The object owns the bitmap from then on.
TextureObject* registerTexture(const char* name, GBitmap* bitmap, bool clamp);
/// The general registration; the object owns the bitmap unless the type is TexTerrain.
TextureObject* registerTextureOfType(const char* name, GBitmap* bitmap, TextureHandleType type, bool clamp);
/// Uploads the object's own bitmap again into its GL texture.
void refresh(TextureObject* object);
/// As refresh, from another bitmap of the same size (the caller keeps it).
void refreshFromBitmap(TextureObject* object, GBitmap* bitmap);

/// Drops every GL name (the context is about to go); nothing when already flushed.
void flush();
/// Uploads every texture into the current context; nothing unless flushed.
void resurrect();
/// flush, then resurrect.
void reload();
/// True while no GL texture may be made (no context yet, or flushed).
bool isFlushed();
/// Whether GL calls may be made now.
bool uploadsAllowed();

/// Appends a listener; the key (0, 1, 2, ...) removes it again.
U32 registerEventCallback(TextureEventCallback callback, void* userData);
void unregisterEventCallback(U32 key);
/// Calls every listener in registration order.
void fireEvent(U32 code);

/// Frees the bitmap an uploaded anonymous texture keeps to survive a flush, for owners that make
/// the texture again themselves after a resurrect (chunked tiles). Nothing before the upload.
void releaseBitmap(TextureObject* object);

/// Drops the hold of every held texture; frees those nobody references. The count freed.
U32 clearHolds();
/// Renderers set this while they draw an object beyond the low-resolution distance.
void setLowResRendering(bool on);
bool lowResTexturesActive();
/// $pref::OpenGL::textureLoResDistance: objects farther than this draw their low-resolution textures.
F32 getLowResDistance();

/// The list of every texture object, newest first.
TextureObject* getTextureList();

/// The mip reductions of the three groups (0..5), as the console functions set them.
U32 getMipReduction();
U32 getSkyMipReduction();
U32 getInteriorMipReduction();

/// Handle bookkeeping: one more reference; one fewer (freeing the object at zero unless held).
void addReference(TextureObject* object);
void removeReference(TextureObject* object);
} // namespace TextureManager

/// A counted reference to a texture object (or none).
class TextureHandle
{
public:
   TextureHandle() : object(nullptr) {}
   /// Adds a reference to the object (null: empty).
   explicit TextureHandle(TextureObject* texture);
   /// TextureManager::loadTexture.
   TextureHandle(const char* name, TextureHandleType type = TexBitmap, bool clamp = false);
   /// TextureManager::registerTextureOfType; the texture owns the bitmap (unless TexTerrain).
   TextureHandle(const char* name, GBitmap* bitmap, TextureHandleType type, bool clamp = false);
   TextureHandle(const TextureHandle& other);
   ~TextureHandle() { unlock(); }
   TextureHandle& operator=(const TextureHandle& other);

   /// Loads by name; true when the handle then holds a texture.
   bool set(const char* name, TextureHandleType type = TexBitmap, bool clamp = false);
   /// Drops the reference; the handle becomes empty.
   void unlock();

   bool isNull() const { return object == nullptr; }
   explicit operator bool() const { return object != nullptr; }
   TextureObject* getObject() const { return object; }
   operator TextureObject*() const { return object; }

   /// The GL name to bind (the low-resolution copy while renderers ask for it); 0 when none.
   U32 getGLName() const;
   /// The source bitmap's sides.
   U32 getWidth() const { return object ? object->bitmapWidth : 0; }
   U32 getHeight() const { return object ? object->bitmapHeight : 0; }
   /// The texture's power-of-two sides.
   U32 getTexWidth() const { return object ? object->texWidth : 0; }
   U32 getTexHeight() const { return object ? object->texHeight : 0; }
   U32 getDownloadedWidth() const { return object ? object->downloadedWidth : 0; }
   U32 getDownloadedHeight() const { return object ? object->downloadedHeight : 0; }
   GBitmap* getBitmap() const { return object ? object->bitmap : nullptr; }
   StringTableEntry getName() const { return object ? object->texFileName : nullptr; }

   /// Uploads the texture's bitmap again.
   void refresh();
   /// Repeat (false) or edge clamping (true), applied at once to the GL names.
   void setClamp(bool clamp);
   /// Nearest filtering from now on.
   void setFilterNearest();

private:
   TextureObject* object;
};
