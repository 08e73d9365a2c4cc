// Text layout of the drawing layer, apart from GL: turns UTF-16 text in a GFont into one quad
// per glyph image, batched by glyph sheet, and applies the colour codes embedded in the text.
// dglDrawTextN hands each batch to GL; tests hand it to a recorder.
//
// Colour codes: 1-7, 11, 12 and 14 select entries 0-9 of the caller's colour table (when the
// index is at most the highest one given), 15 returns to the anchor colour, 16 saves and 17
// restores the colour, 9 is a tab of three space advances. A code changes the modulation colour
// itself, so the change outlasts the call.
#pragma once

#include "core/color.h"
#include "math/mPoint.h"

class GFont;

/// One corner of a glyph quad, as the vertex arrays read it (stride 20).
struct DglTextVertex
{
   F32 x, y;    ///< screen pixels
   F32 u, v;    ///< sheet texture coordinates
   U8 color[4]; ///< red, green, blue, alpha
};
static_assert(sizeof(DglTextVertex) == 20, "text vertices are 20 bytes: GL reads them at offsets 0, 8, 16");

/// The colours that text drawing reads and changes.
struct DglTextColors
{
   ColorI modulation; ///< the current colour of bitmaps and text
   ColorI anchor;     ///< what code 15 returns to
   ColorI saved;      ///< what codes 16 and 17 store and restore
};
extern DglTextColors gDglTextColors;

/// Receives the quads of one glyph sheet: vertexCount vertices from first, four per glyph.
typedef void (*DglTextBatchFunction)(GFont& font, S32 sheet, const DglTextVertex* vertices, U32 first,
                                     U32 vertexCount, void* user);

/// Lays out at most n characters (stopping at a 0) into vertices, which holds 4 x n entries,
/// calling draw for each sheet's batch in order; returns the pen's advance in pixels.
U32 dglLayoutTextN(GFont& font, const Point2I& at, const UTF16* text, U32 n, const ColorI* colorTable,
                   U32 maxColorIndex, F32 angle, DglTextVertex* vertices, DglTextBatchFunction draw, void* user);
