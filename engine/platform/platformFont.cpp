/*
 * Only the text's first character counts; the subclass's U16 overloads do the actual lookup.
 */
#include "platform/platformFont.h"

#include "core/unicode.h"

bool PlatformFont::isValidChar(const UTF8* text) const
{
   return isValidChar(U16(oneUTF8toUTF32(text)));
}

GlyphInfo& PlatformFont::getCharInfo(const UTF8* text) const
{
   return getCharInfo(U16(oneUTF8toUTF32(text)));
}
