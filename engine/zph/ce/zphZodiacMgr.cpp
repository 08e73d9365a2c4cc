// The zodiac manager's terrain side: the list in block space, the per-square narrowing, the
// frame's polygon chain and its drawing.
#include "zph/ce/zphZodiacMgr.h"

#include "core/frameAllocator.h"
#include "dgl/gTexManager.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "console/console.h"
#include "core/bitStream.h"
#include "zph/ce/zphZodiac.h"

// Collects the zodiacs to show and turns those on terrain into a chain of textured triangles.
// transformZodiacs must run before the terrain steps, because testTerrainSquare and addTerrainPoly
// read the block-space position and angles it computes. The terrain walk narrows a ZodiacSet
// square by square, reserves polygons with allocTerrainPolys and fills them with addTerrainPoly;
// renderTerrainZodiacs draws the chain and forgets it. The polygons live in frame memory, so they
// must be drawn before that memory is reused.
Vector<zphZodiacMgr::Zodiac> zphZodiacMgr::smTerrainZodiacs;
Vector<zphZodiacMgr::Zodiac> zphZodiacMgr::smInteriorZodiacs;
// The open reservation is the last stretch of this chain. smTailBeforeReserved remembers the
// polygon ahead of it, so that a reservation left unused can be unhooked.
zphZodiacMgr::TerrainPoly* zphZodiacMgr::smPolyHead = nullptr;
zphZodiacMgr::TerrainPoly* zphZodiacMgr::smPolyTail = nullptr;
zphZodiacMgr::TerrainPoly* zphZodiacMgr::smReserved = nullptr;
zphZodiacMgr::TerrainPoly* zphZodiacMgr::smTailBeforeReserved = nullptr;
bool zphZodiacMgr::smWarnedThisFrame = false;
U32 zphZodiacMgr::smReservedCount = 0;
U32 zphZodiacMgr::smReservedUsed = 0;

namespace
{
const U32 BlendBits = zphZodiacData::BlendBits;

/// The heading of a world-to-object matrix, in 0 .. 2 pi.
F32 headingOf(const MatrixF& m)
{
   // A negative angle is lifted by whole turns: -1.57 becomes about 4.71.
   F32 heading = mAtan(m[1], m[5]);
   while (heading < 0)
      heading += 6.2831855f;
   return heading;
}
} // namespace

void zphZodiacMgr::ZodiacSet::clear()
{
   for (U32& word : bits)
      word = 0;
}

void zphZodiacMgr::ZodiacSet::setFirst(U32 count)
{
   clear();
   // The upper bits of the index pick the word and the low five the bit: zodiac 35 is bit 3 of
   // word 1.
   for (U32 i = 0; i < count && i < MaxZodiacs; i++)
      bits[i >> 5] |= 1u << (i & 31);
}

bool zphZodiacMgr::ZodiacSet::any() const
{
   for (U32 word : bits)
      if (word)
         return true;
   return false;
}

// Works on squared distances, so the fade is linear in the square. With falloff 45 and maximum 120
// the span is 14400 - 2025 = 12375, and a camera 100 away gets 1 - 7975 / 12375, about 0.36. The
// division is reached only when the square lies between the two limits, so the span is above zero
// there. Use fade only when the result is true; beyond the maximum it is left at 1.
bool zphZodiacMgr::distanceFade(const Zodiac& zodiac, F32 d2, F32& fade)
{
   fade = 1.0f;
   if (d2 < zodiac.distanceFalloffSquared)
      return true;
   if (d2 >= zodiac.distanceMaxSquared)
      return false;
   fade = 1.0f - (d2 - zodiac.distanceFalloffSquared) / zodiac.fadeSpan;
   return fade >= 0.01f;
}

S32 zphZodiacMgr::findLastSetBit(const ZodiacSet& set, U32 last)
{
   if (last >= MaxZodiacs)
      last = MaxZodiacs - 1;
   S32 word = S32(last >> 5);
   // Drops the bits above last: for 34 the shift is 29 and the mask 7, which keeps zodiacs 32 to
   // 34 of word 1. Lower words are then searched whole.
   U32 bits = set.bits[word] & (0xFFFFFFFFu >> (31 - (last & 31)));
   for (;;)
   {
      if (bits)
         return word * 32 + getBinLog2(bits);
      if (--word < 0)
         return -1;
      bits = set.bits[word];
   }
}

// Nothing is freed for the chain, as its polygons belong to the frame allocator. This is also the
// one place that allows the out-of-memory warning again.
void zphZodiacMgr::clear()
{
   smTerrainZodiacs.clear();
   smInteriorZodiacs.clear();
   smPolyHead = smPolyTail = smReserved = smTailBeforeReserved = nullptr;
   smReservedCount = smReservedUsed = 0;
   smWarnedThisFrame = false;
}

void zphZodiacMgr::addTerrainZodiac(const Point3F& position, F32 radius, const ColorF& color, F32 angle,
                                    const zphZodiacData* dataBlock)
{
   // The terrain steps here read neither the vertical range nor the gradient cosines, so fixed
   // values fill them.
   addZodiac(smTerrainZodiacs, position, radius, Point2F(0, 0), Point2F(0, 1), color, angle, dataBlock);
}

void zphZodiacMgr::addInteriorZodiac(const Point3F& position, F32 radius, const Point2F& verticalRange,
                                     const ColorF& color, F32 angle, const zphZodiacData* dataBlock)
{
   addZodiac(smInteriorZodiacs, position, radius, verticalRange, dataBlock->gradientCos, color, angle, dataBlock);
}

void zphZodiacMgr::addZodiac(Vector<Zodiac>& list, const Point3F& position, F32 radius, const Point2F& verticalRange,
                             const Point2F& gradientCos, const ColorF& color, F32 angle, const zphZodiacData* dataBlock)
{
   // Written as a negated comparison so that a NaN radius is refused too. The lower limit also
   // protects the division by the radius in addTerrainPoly. Once the list is full, further zodiacs
   // are dropped, as a ZodiacSet has no bit for them.
   if (!(radius >= 0.001f) || list.size() >= MaxZodiacs)
      return;
   Zodiac zodiac = {};
   zodiac.position = position;
   zodiac.radius = radius;
   zodiac.verticalRange = verticalRange;
   zodiac.gradientCos = gradientCos;
   ColorF clamped = color;
   clamped.clamp();
   zodiac.color = clamped.toColorI();
   zodiac.angle = angle * 3.1415927f / 180.0f;
   zodiac.flags = dataBlock->getFlags();
   zodiac.texture = dataBlock->getTexture();
   zodiac.distanceMaxSquared = dataBlock->distanceMax * dataBlock->distanceMax;
   zodiac.distanceFalloffSquared = dataBlock->distanceFalloff * dataBlock->distanceFalloff;
   zodiac.fadeSpan = zodiac.distanceMaxSquared - zodiac.distanceFalloffSquared;
   list.push_back(zodiac);
}

// Angles are worked out afresh from the stored world angle, so repeated calls for different blocks
// do not add up. The chain is reset as well: polygons not yet drawn are lost, so draw one block
// before transforming for the next.
void zphZodiacMgr::transformZodiacs(const MatrixF& worldToObject)
{
   const F32 heading = headingOf(worldToObject);
   for (Zodiac& zodiac : smTerrainZodiacs)
   {
      worldToObject.mulP(zodiac.position, &zodiac.localPosition);
      zodiac.cosAngle = mCos(zodiac.angle + heading);
      zodiac.sinAngle = mSin(zodiac.angle + heading);
   }
   smPolyHead = smPolyTail = smReserved = smTailBeforeReserved = nullptr;
   smReservedCount = smReservedUsed = 0;
}

// Bits are only ever cleared, in the caller's set, so a set narrowed for one square suits the
// squares inside it but not its neighbours. x and y count base squares: with squareSize 8, level 2
// and x 4, the square runs from 32 to 64 plus the origin.
void zphZodiacMgr::testTerrainSquare(U32 level, S32 x, S32 y, S32 squareSize, const Point2F& origin, ZodiacSet& set)
{
   if (smTerrainZodiacs.empty())
      return;
   const S32 highest = findLastSetBit(set, smTerrainZodiacs.size() - 1);
   if (highest < 0)
      return;
   const F32 size = F32(squareSize) * F32(1u << level);
   const F32 x0 = F32(x) * squareSize + origin.x, y0 = F32(y) * squareSize + origin.y;
   const F32 x1 = x0 + size, y1 = y0 + size;
   const Zodiac* zodiacs = smTerrainZodiacs.address();
   // Only the set bits are visited, a word at a time: deep in the walk few zodiacs are left.
   const U32 lastWord = U32(highest) >> 5;
   for (U32 word = 0; word <= lastWord; word++)
   {
      U32 pending = set.bits[word];
      if (word == lastWord)
         pending &= 0xFFFFFFFFu >> (31 - (U32(highest) & 31));
      while (pending)
      {
         const U32 bit = U32(__builtin_ctz(pending));
         pending &= pending - 1;
         const Zodiac& zodiac = zodiacs[word * 32 + bit];
         const Point3F& c = zodiac.localPosition;
         // Distance from the centre to the nearest edge, zero between the edges. Gaps of 8 and 6
         // give 64 + 36 = 100, so a zodiac of radius 10 just touches and stays.
         const F32 dx = c.x < x0 ? x0 - c.x : (c.x > x1 ? c.x - x1 : 0.0f);
         const F32 dy = c.y < y0 ? y0 - c.y : (c.y > y1 ? c.y - y1 : 0.0f);
         // Squared on both sides: the same answer as the distance against the radius, a zodiac
         // exactly touching the square included, without a square root per zodiac.
         if (dx * dx + dy * dy > zodiac.radius * zodiac.radius)
            set.bits[word] &= ~(1u << bit);
      }
   }
}

// Cuts the unfilled end off the chain: with 10 reserved and 4 filled, the fourth becomes the tail.
// With none filled, the chain ends where it did before the reservation. The frame memory itself is
// not handed back.
void zphZodiacMgr::trimReservation()
{
   if (!smReserved || smReservedUsed == smReservedCount)
      return;
   if (smReservedUsed == 0)
   {
      smPolyTail = smTailBeforeReserved;
      if (smPolyTail)
         smPolyTail->next = nullptr;
      else
         smPolyHead = nullptr;
   }
   else
   {
      smPolyTail = &smReserved[smReservedUsed - 1];
      smPolyTail->next = nullptr;
   }
   smReservedCount = smReservedUsed;
}

void zphZodiacMgr::allocTerrainPolys(U32 count)
{
   trimReservation();
   // Reset before anything can fail, so that after an early return addTerrainPoly ignores its
   // calls.
   smReserved = nullptr;
   smReservedCount = smReservedUsed = 0;
   if (count == 0)
      return;
   if (FrameAllocator::getSize() == 0)
      FrameAllocator::init();
   // Rounds the mark up to the alignment; were that 16, a mark of 100 would give 112. The sums are
   // done in 64 bits so that a large count cannot wrap and pass the test.
   const U64 start = (U64(FrameAllocator::getWaterMark()) + FrameAllocator::Alignment - 1) &
                     ~U64(FrameAllocator::Alignment - 1);
   const U64 bytes = U64(count) * sizeof(TerrainPoly);
   if (start + bytes > FrameAllocator::getSize())
   {
      if (!smWarnedThisFrame)
         Con::warnf("zphZodiacMgr::allocTerrainPolys: no frame memory for %u zodiac polygons", count);
      smWarnedThisFrame = true;
      return;
   }
   TerrainPoly* polys = static_cast<TerrainPoly*>(FrameAllocator::alloc(U32(bytes)));
   if (!polys)
      return;
   // Not cleared: addTerrainPoly writes a polygon whole, and the unfilled rest of a reservation
   // leaves the chain before anything reads it.
   for (U32 i = 0; i < count; i++)
      polys[i].next = i + 1 < count ? &polys[i + 1] : nullptr;
   smTailBeforeReserved = smPolyTail;
   if (smPolyTail)
      smPolyTail->next = polys;
   else
      smPolyHead = polys;
   smPolyTail = &polys[count - 1];
   smReserved = polys;
   smReservedCount = count;
}

void zphZodiacMgr::addTerrainPoly(const Point3F& v0, const Point3F& v1, const Point3F& v2, U32 index, F32 fade)
{
   if (!smReserved || smReservedUsed >= smReservedCount || index >= smTerrainZodiacs.size())
      return;
   const Zodiac& zodiac = smTerrainZodiacs[index];
   TerrainPoly& poly = smReserved[smReservedUsed++];
   poly.color = zodiac.color;
   // fade is expected in 0 to 1, as distanceFade gives it: alpha 200 at 0.5 becomes 100.
   poly.color.alpha = U8(F32(zodiac.color.alpha) * fade);
   const Point3F* corners[3] = {&v0, &v1, &v2};
   const F32 k = 1.0f / zodiac.radius;
   for (U32 i = 0; i < 3; i++)
   {
      const F32 dx = (corners[i]->x - zodiac.localPosition.x) * k, dy = (corners[i]->y - zodiac.localPosition.y) * k;
      // Turns the offset from the centre, measured in radii, and maps -1..1 to 0..1, with v
      // flipped. Unrotated, the centre gives 0.5, 0.5 and a corner one radius along +y gives 0.5,
      // 0.
      poly.vertices[i].u = ((dx * zodiac.cosAngle - dy * zodiac.sinAngle) + 1) * 0.5f;
      poly.vertices[i].v = 1 - ((dx * zodiac.sinAngle + dy * zodiac.cosAngle) + 1) * 0.5f;
      poly.vertices[i].position = *corners[i];
   }
   poly.flags = zodiac.flags;
   // A bare pointer: the handle in the list entry keeps the texture alive, so the list must stand
   // until the chain is drawn.
   poly.texture = zodiac.texture.getObject();
}

void zphZodiacMgr::renderTerrainZodiacs()
{
   // Without this the loop would read reserved polygons that were never filled.
   trimReservation();
   if (!smPolyHead)
      return;
   // The polygons lie on the terrain's own vertices: equal depth passes.
   GLint depthFunc = GL_LEQUAL;
   glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
   glDepthFunc(GL_LEQUAL);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glEnable(GL_BLEND);
   const TerrainPoly* previous = nullptr;
   for (const TerrainPoly* poly = smPolyHead; poly; poly = poly->next)
   {
      // Blend mode and texture cannot change between glBegin and glEnd, so each run of polygons
      // sharing both forms one batch.
      if (!previous || poly->texture != previous->texture || (poly->flags & BlendBits) != (previous->flags & BlendBits))
      {
         if (previous)
            glEnd();
         const U32 blend = poly->flags & BlendBits;
         if (blend == 1)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
         else if (blend == 2)
            glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
         else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         glBindTexture(GL_TEXTURE_2D, TextureHandle(poly->texture).getGLName());
         glBegin(GL_TRIANGLES);
      }
      glColor4ub(poly->color.red, poly->color.green, poly->color.blue, poly->color.alpha);
      for (const TerrainPoly::Vertex& vertex : poly->vertices)
      {
         glTexCoord2f(vertex.u, vertex.v);
         glVertex3f(vertex.position.x, vertex.position.y, vertex.position.z);
      }
      previous = poly;
   }
   if (previous)
      glEnd();
   // Only the depth function goes back to its saved value; the blend and texture state is set to
   // fixed values, whatever it was before.
   glBlendFunc(GL_ONE, GL_ZERO);
   glDisable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glDisable(GL_BLEND);
   glDepthFunc(GLenum(depthFunc));
   // A second call draws nothing until new polygons are added; the zodiac lists stay.
   smPolyHead = smPolyTail = smReserved = smTailBeforeReserved = nullptr;
   smReservedCount = smReservedUsed = 0;
}
