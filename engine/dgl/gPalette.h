// GPalette: the 256 colours a Palettized bitmap indexes, with a type word that is stored and
// restored with them but means nothing to the bitmap code. Stream form: U32 version, U32
// palette type, 256 colours of four bytes (red, green, blue, alpha).
#pragma once

#include "core/color.h"

class Stream;

class GPalette
{
public:
   enum
   {
      NumColors = 256,
      StreamVersion = 1, ///< written; ignored when read
   };

   GPalette() {}
   virtual ~GPalette() {}

   U32 getPaletteType() const { return mPaletteType; }
   void setPaletteType(U32 type) { mPaletteType = type; }

   ColorI* getColors() { return mColors; }
   const ColorI* getColors() const { return mColors; }
   ColorI& getColor(U32 index) { return mColors[index & 0xFF]; }
   const ColorI& getColor(U32 index) const { return mColors[index & 0xFF]; }

   /// True when the stream status is still ok after the whole palette.
   bool read(Stream& stream);
   bool write(Stream& stream) const;

private:
   U32 mPaletteType = 0;
   ColorI mColors[NumColors];
};
static_assert(sizeof(ColorI) == 4, "palette colours are stored as four bytes");
