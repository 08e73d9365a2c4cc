// The platform font: the rasteriser behind the GUI's glyph sheets. A font is opened by face
// name and pixel size; it renders one character at a time into an 8-bit coverage bitmap with
// the placement metrics the sheet builder needs.
//
// A face the system lacks is replaced by its closest match (with a warning), made bold or
// italic when the requested name asked for it. getCharInfo answers one static record that the
// next call overwrites: the caller copies it and takes ownership of its bitmap.
#pragma once

#include "platform/types.h"

struct GlyphInfo
{
   S16 bitmapIndex; ///< -1 none; 0 no bitmap but an advance; the sheet builder's index later
   U32 xOffset;     ///< position in a glyph sheet, set by the sheet builder
   U32 yOffset;
   U32 width;       ///< bitmap size in pixels
   U32 height;
   S32 xOrigin;     ///< upper-left corner of the bitmap relative to the pen on the baseline,
   S32 yOrigin;     ///< y upwards (the distance from the top row down to the baseline)
   S32 xIncrement;  ///< horizontal advance in pixels
   U8* bitmapData;  ///< width x height coverage bytes, top row first; freed by the owner (delete[])
};

class PlatformFont
{
public:
   /// Decodes the first character of the UTF-8 text and asks the U16 form.
   virtual bool isValidChar(const UTF8* text) const;
   /// True for every character except 0.
   virtual bool isValidChar(U16 character) const = 0;
   virtual U32 getFontHeight() const = 0;   ///< cell height in pixels
   virtual U32 getFontBaseline() const = 0; ///< ascent in pixels
   /// Decodes the first character of the UTF-8 text and asks the U16 form.
   virtual GlyphInfo& getCharInfo(const UTF8* text) const;
   virtual GlyphInfo& getCharInfo(U16 character) const = 0;
   /// Opens the face at the size (cell height in pixels); the character set is not used.
   virtual bool create(const char* name, U32 size, U32 charset) = 0;
   virtual ~PlatformFont() {}

   /// A created font, or null when create fails.
   static PlatformFont* createInstance(const char* name, U32 size, U32 charset);
};
