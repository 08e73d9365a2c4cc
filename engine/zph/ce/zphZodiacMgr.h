// zphZodiacMgr: the frame's ground zodiacs (decals that effects lay on the terrain and on
// interiors) and their hand-over to the renderers. The kit's frame hook empties both lists;
// effects and the residue manager add this frame's zodiacs (at most 256 per list, none below a
// radius of 0.001). The terrain renderer transforms the terrain list into each block's space,
// narrows a 256-bit set of zodiacs per grid square it visits, reserves and fills polygons from
// the chunks it draws and has them drawn after the terrain; the interior renderer has the
// interior list drawn on the surfaces of each detail it draws. Main thread only; polygons live in
// the frame allocator. Records hold a counted reference to their datablock's texture, so a
// per-effect copy deleted within the frame leaves its listed zodiacs drawable.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"

class Box3F;
class Interior;
class InteriorInstance;
class SceneState;
class zphZodiacData;

class zphZodiacMgr
{
public:
   enum
   {
      MaxZodiacs = 256, ///< records per list and frame
   };

   /// One bit per zodiac of the terrain list.
   struct ZodiacSet
   {
      U32 bits[MaxZodiacs / 32];
      void clear();
      /// Bits 0 to count - 1 set (count at most MaxZodiacs).
      void setFirst(U32 count);
      bool any() const;
      bool test(U32 i) const { return (bits[i >> 5] >> (i & 31)) & 1; }
   };

   struct Zodiac
   {
      Point3F position; ///< world space
      F32 radius;
      Point2F verticalRange; ///< below and above the centre; interior records only
      Point2F gradientCos;   ///< low and high; the terrain's records hold 0 1
      ColorI color;
      F32 angle;        ///< radians
      U32 flags;
      TextureHandle texture; ///< counted, taken when the zodiac is added
      F32 distanceMaxSquared;
      F32 distanceFalloffSquared;
      F32 fadeSpan;     ///< the difference of the two
      Point3F localPosition; ///< in the current terrain block's space
      F32 cosAngle, sinAngle;
   };

   /// Frame-allocator memory, never constructed or destroyed: the texture is the record's
   /// object, which the record keeps alive until the next clear (the chain goes first).
   struct alignas(8) TerrainPoly
   {
      ColorI color;
      struct Vertex
      {
         F32 u, v;
         Point3F position;
      } vertices[3];
      U32 flags;
      TextureObject* texture;
      TerrainPoly* next;
   };

   static U32 getTerrainZodiacCount() { return smTerrainZodiacs.size(); }
   static const Zodiac& getTerrainZodiac(U32 index) { return smTerrainZodiacs[index]; }
   static U32 getInteriorZodiacCount() { return smInteriorZodiacs.size(); }
   static const Zodiac& getInteriorZodiac(U32 index) { return smInteriorZodiacs[index]; }

   /// The camera-distance fade of a record at squared distance d2: false when it is not drawn
   /// (at or beyond distanceMax, or faded below 0.01).
   static bool distanceFade(const Zodiac& zodiac, F32 d2, F32& fade);
   /// The highest set bit of the set at or below bit last; -1 when none.
   static S32 findLastSetBit(const ZodiacSet& set, U32 last);
   /// The frame's terrain polygons, in drawing order (tests and the benchmark read them).
   static const TerrainPoly* getTerrainPolys() { return smPolyHead; }

   /// Empties both lists (their storage kept) and the polygon chain; once per client frame.
   static void clear();
   /// One zodiac of this frame on the terrain (angle in degrees).
   static void addTerrainZodiac(const Point3F& position, F32 radius, const ColorF& color, F32 angle,
                                const zphZodiacData* dataBlock);
   /// One zodiac of this frame on interiors, reaching the vertical range below and above.
   static void addInteriorZodiac(const Point3F& position, F32 radius, const Point2F& verticalRange,
                                 const ColorF& color, F32 angle, const zphZodiacData* dataBlock);

   /// Positions and angles of the terrain list in a block's space; empties the polygon chain.
   static void transformZodiacs(const MatrixF& worldToObject);
   /// Clears the bits of the zodiacs that do not reach the square of 2^level grid squares at
   /// grid (x, y) of a block with that square size, offset by origin (block space).
   static void testTerrainSquare(U32 level, S32 x, S32 y, S32 squareSize, const Point2F& origin, ZodiacSet& set);
   /// Reserves count polygons for the triangles that follow; 0 reserves none, and so does a
   /// reservation the frame allocator cannot give (with one warning a frame). The unfilled rest
   /// of the previous reservation leaves the chain.
   static void allocTerrainPolys(U32 count);
   /// Fills the next reserved polygon; nothing when none is left.
   static void addTerrainPoly(const Point3F& v0, const Point3F& v1, const Point3F& v2, U32 zodiac, F32 fade);
   /// Draws the chain of the block drawn last and empties it (its memory goes with the terrain
   /// renderer's frame-allocator mark).
   static void renderTerrainZodiacs();

   /// What one interior record lays on an interior detail: the surfaces it draws on, the centre
   /// in the detail's unscaled object space, the angle (record angle + the interior's heading,
   /// radians), the texture-coordinate scale (object scale x / radius) and the distance fade.
   struct InteriorShare
   {
      U32 count;
      Point3F centre;
      F32 angle;
      F32 scale;
      F32 fade;
   };
   /// The heading of an interior's world-to-object matrix, in 0 .. 2 pi.
   static F32 interiorHeading(const MatrixF& worldToObject);
   /// Finds the surfaces of the detail that the record at index draws on: false when it is faded
   /// out from the camera, its scale is degenerate, its box (radius R = radius / scale x across,
   /// the vertical range below and above, unscaled) misses the object box, or no surface inside
   /// the box passes its gradient, vertical, horizontal and back-face filters. surfaces has room
   /// for one index per surface of the detail.
   static bool findInteriorSurfaces(U32 index, const Point3F& camera, const Interior& interior,
                                    const InteriorInstance& instance, const MatrixF& worldToObject,
                                    const Point3F& scale, const Box3F& objectBox, U32* surfaces,
                                    InteriorShare& share);
   /// Draws the interior list on one detail of an instance (the caller's modelview places the
   /// detail's object space); surface scratch comes from the frame allocator, released per zodiac.
   static void renderInteriorInstance(const SceneState* state, const Interior& interior,
                                      const InteriorInstance& instance, const MatrixF& worldToObject,
                                      const Point3F& scale, const Box3F& objectBox);
   /// Draws one record on the listed surfaces: one strip per winding, polygon offset -1/-1,
   /// depth writes off, the record's blend and texture; puts the state back as it found it.
   static void renderInteriorZodiacs(U32 index, const U32* surfaces, const InteriorShare& share,
                                     const Interior& interior);

private:
   /// Appends the record unless the radius is below 0.001 or the list is full.
   static void addZodiac(Vector<Zodiac>& list, const Point3F& position, F32 radius, const Point2F& verticalRange,
                         const Point2F& gradientCos, const ColorF& color, F32 angle, const zphZodiacData* dataBlock);

   static Vector<Zodiac> smTerrainZodiacs;
   static Vector<Zodiac> smInteriorZodiacs;
   static TerrainPoly* smPolyHead;
   static TerrainPoly* smPolyTail;
   /// Drops the unused polygons of the current reservation from the chain.
   static void trimReservation();

   static TerrainPoly* smReserved;
   static TerrainPoly* smTailBeforeReserved;
   static bool smWarnedThisFrame;
   static U32 smReservedCount;
   static U32 smReservedUsed;
};
