/*
 * Turns strings into textured glyph quads and draws them, either at once or gathered in a batch.
 * UTF-8 text is first converted to UTF-16; one layout loop then walks it, moves a pen, applies the
 * colour codes and hands over the finished quads whenever the glyph sheet changes. The immediate
 * path draws inside that callback, so its GL state is set before the layout and undone after it.
 * The batch path only records vertex ranges there and draws them later. Both go through
 * gDglTextColors, which the immediate path leaves as the text changed it and the batch path
 * restores.
 */
#include "dgl/dglText.h"

#include "core/frameAllocator.h"
#include "core/unicode.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include <cmath>

// All start opaque white, so codes 15 and 17 give white until something sets an anchor or saves a
// colour.
DglTextColors gDglTextColors = {ColorI(255, 255, 255, 255), ColorI(255, 255, 255, 255),
                                ColorI(255, 255, 255, 255)};

namespace
{
const F32 DegreesToRadians = 3.1415927f / 180.0f;

/// The colour-table index of a colour code, or -1 for any other character.
S32 colorCodeIndex(UTF16 c)
{
   if (c >= 1 && c <= 7)
      return S32(c) - 1;
   // The table indices run on across the gap in the codes: 7 gives 6, 11 gives 7, 12 gives 8 and
   // 14 gives 9. Code 9 must yield -1 here, because the layout loop tests for colours before it
   // tests for the tab.
   switch (c)
   {
   case 11:
      return 7;
   case 12:
      return 8;
   case 14:
      return 9;
   default:
      return -1;
   }
}

/// Places corners relative to the point, turned by the angle when there is one.
struct CornerPlacer
{
   Point2I at;
   bool turned;
   F32 cosine, sine;

   void place(DglTextVertex& vertex, F32 x, F32 y) const
   {
      if (turned)
      {
         // rx holds the new x until y has been computed from the old one. With y pointing down, a
         // positive angle turns clockwise on screen: at 90 degrees the corner (1, 0) goes to (0,
         // 1).
         const F32 rx = x * cosine - y * sine;
         y = x * sine + y * cosine;
         x = rx;
      }
      vertex.x = F32(at.x) + x;
      vertex.y = F32(at.y) + y;
   }
};
} // namespace

U32 dglLayoutTextN(GFont& font, const Point2I& at, const UTF16* text, U32 n, const ColorI* colorTable,
                   U32 maxColorIndex, F32 angle, DglTextVertex* vertices, DglTextBatchFunction draw, void* user)
{
   CornerPlacer placer = {at, angle != 0.0f, 1.0f, 0.0f};
   if (placer.turned)
   {
      placer.cosine = std::cos(angle * DegreesToRadians);
      placer.sine = std::sin(angle * DegreesToRadians);
   }

   S32 pen = 0;
   const S32 tabAdvance = GFont::TabSpaces * font.getCharInfo(' ').xIncrement;
   const S32 baseline = S32(font.getBaseline());
   // A reference, not a copy: a colour code writes the shared modulation colour directly.
   ColorI& current = gDglTextColors.modulation;
   S32 batchSheet = -1;
   U32 batchFirst = 0;
   U32 used = 0;
   F32 invWidth = 1.0f / GFont::SheetSize;
   F32 invHeight = 1.0f / GFont::SheetSize;

   for (U32 i = 0; i < n && text[i]; i++)
   {
      const UTF16 c = text[i];
      const S32 colorIndex = colorCodeIndex(c);
      if (colorIndex >= 0)
      {
         // A code without a table, or with an index above the limit, leaves the colour alone but
         // is still swallowed. With a limit of 6, code 11 (index 7) changes nothing.
         if (colorTable && U32(colorIndex) <= maxColorIndex)
            current = colorTable[colorIndex];
         continue;
      }
      if (c == '\t')
      {
         pen += tabAdvance;
         continue;
      }
      if (c == 15)
      {
         current = gDglTextColors.anchor;
         continue;
      }
      if (c == 16)
      {
         gDglTextColors.saved = current;
         continue;
      }
      if (c == 17)
      {
         current = gDglTextColors.saved;
         continue;
      }
      if (!font.isValidChar(c))
         continue;

      const GlyphInfo& glyph = font.getCharInfo(c);
      if (glyph.bitmapIndex < 0)
      {
         pen += glyph.xIncrement + glyph.xOrigin;
         continue;
      }
      // A batch holds quads of one sheet, so a change of sheet hands over what has gathered before
      // the new batch starts at used. At the first glyph nothing has gathered and no call is made.
      if (glyph.bitmapIndex != batchSheet)
      {
         if (used > batchFirst)
            draw(font, batchSheet, vertices, batchFirst, used - batchFirst, user);
         batchFirst = used;
         batchSheet = glyph.bitmapIndex;
         const TextureHandle sheet = font.getTextureHandle(batchSheet);
         // A sheet that reports no size is laid out as if it had the standard one, which avoids
         // dividing by zero.
         invWidth = 1.0f / F32(sheet.getTexWidth() ? sheet.getTexWidth() : U32(GFont::SheetSize));
         invHeight = 1.0f / F32(sheet.getTexHeight() ? sheet.getTexHeight() : U32(GFont::SheetSize));
      }
      if (glyph.width == 0 || glyph.height == 0)
      {
         pen += glyph.xIncrement;
         continue;
      }

      // The origin shifts only the image; the last pen step takes it off again, so the glyph
      // advances by xIncrement. From pen 10, with origin 1, width 6 and increment 8, the quad
      // spans 11 to 17 and the pen ends at 18.
      pen += glyph.xOrigin;
      const F32 x0 = F32(pen);
      const F32 x1 = F32(pen + S32(glyph.width));
      const F32 y0 = F32(baseline - glyph.yOrigin);
      const F32 y1 = y0 + F32(glyph.height);
      const F32 u0 = F32(glyph.xOffset) * invWidth;
      const F32 u1 = F32(glyph.xOffset + glyph.width) * invWidth;
      const F32 v0 = F32(glyph.yOffset) * invHeight;
      const F32 v1 = F32(glyph.yOffset + glyph.height) * invHeight;
      // Corners go round the edge, from upper left to upper right, lower right and lower left, as
      // GL_QUADS needs; another order would cross the quad.
      const F32 corners[4][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
      for (const auto& corner : corners)
      {
         DglTextVertex& vertex = vertices[used++];
         placer.place(vertex, corner[0], corner[1]);
         vertex.u = corner[2];
         vertex.v = corner[3];
         vertex.color[0] = current.red;
         vertex.color[1] = current.green;
         vertex.color[2] = current.blue;
         vertex.color[3] = current.alpha;
      }
      pen += glyph.xIncrement - glyph.xOrigin;
   }
   // The loop hands over a batch only when the sheet changes, so the last one is still waiting
   // here.
   if (used > batchFirst)
      draw(font, batchSheet, vertices, batchFirst, used - batchFirst, user);
   return U32(pen);
}

namespace
{
/// Draws one sheet's quads; a sheet not uploaded (no GL name) draws nothing rather than
/// untextured boxes.
void drawBatch(GFont& font, S32 sheet, const DglTextVertex*, U32 first, U32 vertexCount, void*)
{
   const TextureHandle texture = font.getTextureHandle(sheet);
   if (texture.getGLName() == 0)
      return;
   glBindTexture(GL_TEXTURE_2D, texture.getGLName());
   // The vertex argument is unused because beginTextDraw has already pointed GL at the same array;
   // first counts from that array's start.
   glDrawArrays(GL_QUADS, GLint(first), GLsizei(vertexCount));
}
} // namespace

namespace
{
/// The text state of dglDrawText around its draws, vertices read from the array.
void beginTextDraw(const DglTextVertex* vertices)
{
   glDisable(GL_LIGHTING);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_COLOR_ARRAY);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   // GL keeps only these addresses and reads the vertices at each draw call, so the array must
   // neither move nor be freed before endTextDraw.
   glVertexPointer(2, GL_FLOAT, sizeof(DglTextVertex), &vertices->x);
   glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(DglTextVertex), vertices->color);
   glTexCoordPointer(2, GL_FLOAT, sizeof(DglTextVertex), &vertices->u);
}

void endTextDraw()
{
   glDisableClientState(GL_VERTEX_ARRAY);
   glDisableClientState(GL_COLOR_ARRAY);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
}
} // namespace

U32 dglDrawTextN(GFont* font, const Point2I& at, const UTF16* text, U32 n, const ColorI* colorTable,
                 U32 maxColorIndex, F32 angle)
{
   if (n == 0)
      return U32(at.x);
   if (!font || !text)
      return 0;

   // Room for the worst case, four vertices for each unit: 10 units need 40 vertices, or 800
   // bytes. The scratch has to outlive the layout call, since the draws happen inside it.
   FrameScratch scratch(n * 4 * sizeof(DglTextVertex));
   DglTextVertex* vertices = static_cast<DglTextVertex*>(scratch.get());
   beginTextDraw(vertices);
   const U32 advance =
      dglLayoutTextN(*font, at, text, n, colorTable, maxColorIndex, angle, vertices, drawBatch, nullptr);
   endTextDraw();
   return advance;
}

void DglTextBatch::add(const Point2I& at, const UTF8* text, const ColorI& color)
{
   if (!mFont || !text || !*text)
      return;
   // Byte count plus terminator is enough, as UTF-8 never needs more UTF-16 units than it has
   // bytes.
   const U32 length = U32(Platform::strlen(text)) + 1;
   FrameScratch scratch(length * sizeof(UTF16));
   UTF16* units = static_cast<UTF16*>(scratch.get());
   convertUTF8toUTF16(text, units, length);
   const U32 start = mVertices.size();
   // Grows for the worst case and is trimmed after the layout. Growing may move the array, which
   // is why runs hold indices and not pointers.
   mVertices.setSize(start + length * 4);
   // The layout takes its colours from the global, so the caller's are put back afterwards, along
   // with whatever codes in the text changed.
   const DglTextColors saved = gDglTextColors;
   gDglTextColors.modulation = color;
   gDglTextColors.anchor = color;
   // Each sheet's quads as a run, joined to the run before when it is the same sheet's and
   // follows it: names of one sheet become one run.
   struct Layout
   {
      DglTextBatch* batch;
      U32 start;
      U32 used;
   } layout = {this, start, 0};
   dglLayoutTextN(
      *mFont, at, units, length, nullptr, 0, 0.0f, mVertices.address() + start,
      [](GFont&, S32 sheet, const DglTextVertex*, U32 first, U32 vertexCount, void* user) {
         Layout& l = *static_cast<Layout*>(user);
         Vector<Run>& runs = l.batch->mRuns;
         // The layout counts from this text's first vertex, the run from the start of the whole
         // array. With 12 vertices present, three more glyphs of the last run's sheet arrive at 12
         // and extend a run of 12 to 24.
         const U32 at = l.start + first;
         if (!runs.empty() && runs.last().sheet == sheet && runs.last().first + runs.last().count == at)
            runs.last().count += vertexCount;
         else
            runs.push_back({sheet, at, vertexCount});
         l.used = first + vertexCount;
      },
      &layout);
   gDglTextColors = saved;
   mVertices.setSize(start + layout.used);
}

void DglTextBatch::draw()
{
   // With a null font add records nothing, so mFont is not dereferenced below.
   if (!mRuns.empty())
   {
      beginTextDraw(mVertices.address());
      for (const Run& run : mRuns)
      {
         const TextureHandle texture = mFont->getTextureHandle(run.sheet);
         if (texture.getGLName() == 0)
            continue;
         glBindTexture(GL_TEXTURE_2D, texture.getGLName());
         glDrawArrays(GL_QUADS, GLint(run.first), GLsizei(run.count));
      }
      endTextDraw();
   }
   mVertices.clear();
   mRuns.clear();
}

U32 dglDrawTextNUTF8(GFont* font, const Point2I& at, const UTF8* text, U32 n, const ColorI* colorTable,
                     U32 maxColorIndex, F32 angle)
{
   if (!text)
      return 0;
   const U32 length = U32(Platform::strlen(text)) + 1;
   FrameScratch scratch(length * sizeof(UTF16));
   UTF16* units = static_cast<UTF16*>(scratch.get());
   convertUTF8toUTF16(text, units, length);
   // n limits UTF-16 units, not bytes.
   return dglDrawTextN(font, at, units, n, colorTable, maxColorIndex, angle);
}

U32 dglDrawText(GFont* font, const Point2I& at, const UTF8* text, const ColorI* colorTable, U32 maxColorIndex,
                F32 angle)
{
   return text ? dglDrawTextNUTF8(font, at, text, U32(Platform::strlen(text)), colorTable, maxColorIndex, angle)
               : 0;
}
