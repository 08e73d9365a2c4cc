// The drawing layer: free functions named dgl... that every renderer uses on top of GL, called
// through the platform's GL binding (platform/glApi.h). 2D lines, rectangles and textured
// bitmaps in screen pixels for the GUI, text in a GFont with in-text colour codes, a textured
// square and a camera-facing billboard, the 2D clip rectangle, and the 3D matrices, frustum and
// viewport with the scale factors that level-of-detail code reads. Main thread only; the
// drawing calls need a current GL context.
//
// Screen coordinates: pixels, x to the right and y downwards from the window's top-left corner
// (dglSetClipRect sets GL up for them). Lines and rectangles leave blending enabled; bitmaps
// and text leave it disabled; callers set what else they need.
//
// Matrices: a MatrixF is row-major with points as column vectors (translation in elements 3, 7
// and 11), while GL takes its matrices column by column, so every matrix is transposed on its
// way to and from GL. The caller's matrix is never changed.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "dgl/dglText.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "math/mRect.h"

class GFont;
struct TextureObject;

/// Flip flags of the bitmap calls.
enum GFlipConstants
{
   GFlip_None = 0,
   GFlip_X = 1 << 0, ///< mirror left to right
   GFlip_Y = 1 << 1, ///< mirror top to bottom
};

// Colours: the modulation colour tints every bitmap and text; the anchor colour is what text
// colour code 15 returns to.
void dglSetBitmapModulation(const ColorF& color); ///< sets modulation and anchor colour
void dglSetTextAnchorColor(const ColorF& color);
void dglGetBitmapModulation(ColorF* color);
void dglGetBitmapModulation(ColorI* color);
void dglClearBitmapModulation(); ///< modulation back to opaque white

// Lines and rectangles, in screen pixels; each covers the pixels named by its corners.
void dglDrawLine(S32 x1, S32 y1, S32 x2, S32 y2, const ColorI& color);
void dglDrawLine(const Point2I& start, const Point2I& end, const ColorI& color);
void dglDrawRect(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color);
/// The outline of pixels x .. x + width - 1 and y .. y + height - 1.
void dglDrawRect(const RectI& rect, const ColorI& color);
/// Fills from the upper-left corner up to, not including, the lower-right one.
void dglDrawRectFill(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color);
void dglDrawRectFill(const RectI& rect, const ColorI& color);

// Bitmaps: a texture (a TextureHandle converts) drawn in the modulation colour. Angles are in
// degrees; with blendModulation the modulation colour is the texture environment's blend colour.
void dglDrawBitmapStretchSR(TextureObject* texture, const RectI& destination, const RectI& source,
                            U32 flip = GFlip_None, F32 angle = 0.0f, bool blendModulation = false);
void dglDrawBitmap(TextureObject* texture, const Point2I& at, U32 flip = GFlip_None);
void dglDrawBitmapStretch(TextureObject* texture, const RectI& destination, U32 flip = GFlip_None,
                          F32 angle = 0.0f, bool blendModulation = false);
void dglDrawBitmapSR(TextureObject* texture, const Point2I& at, const RectI& source, U32 flip = GFlip_None);
/// A square of side size centred on the point, turned by spin radians; texture and state bound
/// by the caller.
void dglDraw2DSquare(const Point2F& centre, F32 size, F32 spin = 0.0f);
/// A world-space square facing the camera (the current modelview), turned by spin radians.
void dglDrawBillboard(const Point3F& position, F32 size, F32 spin);

// Text. colorTable (entries 0 .. maxColorIndex) serves the colour codes; the return value is
// the pen's advance in pixels from the point.
U32 dglDrawTextN(GFont* font, const Point2I& at, const UTF16* text, U32 n, const ColorI* colorTable = nullptr,
                 U32 maxColorIndex = 9, F32 angle = 0.0f);
U32 dglDrawTextNUTF8(GFont* font, const Point2I& at, const UTF8* text, U32 n, const ColorI* colorTable = nullptr,
                     U32 maxColorIndex = 9, F32 angle = 0.0f);
U32 dglDrawText(GFont* font, const Point2I& at, const UTF8* text, const ColorI* colorTable = nullptr,
                U32 maxColorIndex = 9, F32 angle = 0.0f);

/// Many short texts of one font drawn at once: each added text is laid out at once, as
/// dglDrawText lays it out, and draw hands them to GL together, one draw call per run of one
/// glyph sheet, so that names over a 3D view cost their glyphs and not a call each.
class DglTextBatch
{
public:
   explicit DglTextBatch(GFont* font) : mFont(font) {}
   /// Lays out the text at the point in the colour (the modulation and anchor colour of its
   /// codes).
   void add(const Point2I& at, const UTF8* text, const ColorI& color);
   /// Draws what was added, with the blend and texture state of dglDrawText, and empties the
   /// batch.
   void draw();

private:
   struct Run
   {
      S32 sheet;
      U32 first;
      U32 count;
   };
   GFont* mFont;
   Vector<DglTextVertex> mVertices;
   Vector<Run> mRuns;
};

// State.
/// Projects screen pixels onto the rectangle: drawing is clipped to it and (0, 0) is the
/// window's top-left corner.
void dglSetClipRect(const RectI& clipRect);
const RectI& dglGetClipRect();
/// Blending, culling, lighting, texturing and client arrays off; texture modes replace.
void dglSetCanonicalState();

// Matrices, frustum and viewport.
void dglLoadMatrix(const MatrixF& m);
/// Multiplies the current GL matrix by m (m applied first to what is drawn next).
void dglMultMatrix(const MatrixF& m);
void dglGetModelview(MatrixF* m);
void dglGetProjection(MatrixF* m);
/// Applies the projection to the current GL matrix, followed by the axis swap that makes the
/// world's z axis up and its y axis point into the screen.
void dglSetFrustum(F64 left, F64 right, F64 bottom, F64 top, F64 nearPlane, F64 farPlane, bool ortho = false);
void dglGetFrustum(F64* left, F64* right, F64* bottom, F64* top, F64* nearPlane, F64* farPlane);
bool dglIsOrtho();
/// The viewport in screen coordinates of the current render target (else the window).
void dglSetViewport(const RectI& viewport);
void dglGetViewport(RectI* viewport);
F32 dglGetPixelScale(); ///< viewport width / 640
/// The size in pixels of a sphere of that radius at that distance.
F32 dglProjectRadius(F32 distance, F32 radius);
/// The screen position (y downwards) of a world point under the current GL matrices; false
/// when it cannot be projected.
bool dglPointToScreen(const Point3F& point, Point3F& screen);
