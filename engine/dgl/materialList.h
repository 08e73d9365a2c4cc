// A material list: the texture names a model uses, each with its TextureHandle. Shapes,
// interiors and terrain read one from their own files (the numbered form) or from a ".dml" text
// file (one name a line), then load every texture from the model's directory. Names are kept
// without directories. Derived lists set the texture kind and clamp flag and may load each
// material their own way (loadMaterial is virtual; load calls it for every index).
//
// Stream forms: numbered - U8 version 1, U32 count, count short strings (an empty name fails
// the read); text - any other first byte is the first character of the first line, lines of at
// most 1023 characters up to an empty line or the end of the stream.
#pragma once

#include "core/resManager.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"

class Stream;

class MaterialList : public ResourceInstance
{
public:
   /// Lines of the text form keep at most this many characters.
   static constexpr U32 MaxLineLength = 1023;
   /// A texture path ("path/name") is at most this many characters.
   static constexpr U32 MaxTexturePathLength = 511;

   MaterialList();
   /// Copies of the names (null names stay null), empty handles.
   MaterialList(U32 count, const char* const* names);
   /// Copies kind, clamp flag and names, and references every texture of the other list.
   MaterialList(const MaterialList& other);
   MaterialList& operator=(const MaterialList&) = delete;
   ~MaterialList() override;

   /// Sets the texture to "path/name" (or the name) unless it still keeps its bitmap; true
   /// when the handle then holds a texture. Nothing for an index out of range or an empty name.
   virtual bool loadMaterial(U32 index, const char* path = nullptr);
   /// Deletes every name and releases every texture.
   virtual void free();

   /// Clears the list and reads it from the stream in either form; false (and an empty list) on
   /// a bad stream.
   bool read(Stream& stream);
   /// Clears the list and reads the text form, the first byte included.
   bool readText(Stream& stream);
   /// Appends a copy of the name with an empty handle; the new index.
   U32 addMaterial(const char* name);
   /// loadMaterial for every index; true unless a named material is left without a texture.
   bool load(const char* path = nullptr);

   U32 size() const { return mMaterialNames.size(); }
   bool empty() const { return mMaterialNames.empty(); }
   /// The name at the index (null for a null name or an index out of range).
   const char* getMaterialName(U32 index) const { return index < size() ? mMaterialNames[index] : nullptr; }
   /// The texture at the index; the index must be below size().
   TextureHandle& getMaterial(U32 index) { return mMaterials[index]; }

   void setTextureType(TextureHandleType type) { mTextureType = type; }
   TextureHandleType getTextureType() const { return mTextureType; }
   void setClampToEdge(bool clamp) { mClampToEdge = clamp; }
   bool getClampToEdge() const { return mClampToEdge; }

   /// The ".dml" resource create function: a list read in the text form, or null.
   static ResourceInstance* createFromDml(Stream& stream);

protected:
   /// Replaces the name at the index by a copy (null clears it); the texture stays.
   void setMaterialName(U32 index, const char* name);

private:
   /// Clears the list and reads it; the numbered form only when allowed and the first byte is 1.
   bool readForm(Stream& stream, bool numberedAllowed);
   /// A name after the last '/' or '\'.
   void addStrippedName(const char* name);
   bool readNumbered(Stream& stream);
   /// The text form; the first byte has been read already.
   bool readLines(Stream& stream, U8 first);

   Vector<char*> mMaterialNames;
   Vector<TextureHandle> mMaterials;
   bool mClampToEdge = false;
   TextureHandleType mTextureType = TexBitmap;
};
