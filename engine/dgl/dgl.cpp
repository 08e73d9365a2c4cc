/*
 * Draws lines, rectangles, bitmaps and billboards with fixed-function OpenGL, and keeps the clip
 * rectangle, frustum and viewport that later calls ask for. The 2D calls expect pixel coordinates
 * with y downwards, the projection dglSetClipRect sets up. For 3D, dglSetFrustum and
 * dglSetViewport each store their half and recompute the projection scale that dglProjectRadius
 * uses. Matrices are row-major on this side and are transposed on each crossing to or from GL.
 * Bitmaps take their colour from gDglTextColors, so the modulation must be set before drawing.
 */
#include "dgl/dgl.h"

#include "Lumenforge/shaderKitRenderState.h"
#include "dgl/dglText.h"
#include "dgl/gTexManager.h"
#include "platform/glApi.h"
#include "platform/platformWindow.h"
#include <cmath>

namespace
{
const F32 DegreesToRadians = 3.1415927f / 180.0f;
const F32 ReferenceWidth = 640.0f; // the viewport width of pixel scale 1

struct Frustum
{
   // right starts at 1 so the width is not zero before the first dglSetFrustum; with nearPlane 0
   // the projection scale is then simply 0.
   F64 left = 0.0, right = 1.0, bottom = 0.0, top = 0.0, nearPlane = 0.0, farPlane = 0.0;
   bool ortho = false;
};

RectI sClipRect(0, 0, 0, 0);
Frustum sFrustum;
RectI sViewport(0, 0, 0, 0);
F32 sPixelScale = 0.0f;
// Pixels covered by a radius equal to its distance; kept up to date by dglSetFrustum and
// dglSetViewport.
F32 sProjectionScale = 0.0f;

/// The state every line and rectangle starts from: blended, untextured, in the colour.
void beginFlat(const ColorI& color)
{
   // None of this is put back after drawing, so blending stays on and texturing off for whatever
   // follows.
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDisable(GL_TEXTURE_2D);
   glColor4ub(color.red, color.green, color.blue, color.alpha);
}

/// A row-major MatrixF read from GL's column order.
void readGLMatrix(GLenum which, MatrixF* m)
{
   // GL writes its columns one after another into m, which read as rows is the transposed matrix;
   // transposing puts that right.
   glGetFloatv(which, m->m);
   m->transpose();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Colours

void dglSetBitmapModulation(const ColorF& color)
{
   ColorF clamped = color;
   // Clamping keeps each channel within 0 to 1 before it becomes a byte.
   clamped.clamp();
   gDglTextColors.modulation = clamped.toColorI();
   // The anchor follows the modulation, so a separate anchor colour has to be set after this call,
   // not before.
   gDglTextColors.anchor = gDglTextColors.modulation;
}

void dglSetTextAnchorColor(const ColorF& color)
{
   ColorF clamped = color;
   clamped.clamp();
   gDglTextColors.anchor = clamped.toColorI();
}

// The colour is kept in bytes, so the floats returned can differ slightly from those that were
// set.
void dglGetBitmapModulation(ColorF* color)
{
   *color = gDglTextColors.modulation.toColorF();
}

void dglGetBitmapModulation(ColorI* color)
{
   *color = gDglTextColors.modulation;
}

void dglClearBitmapModulation()
{
   // White leaves the texels unchanged under GL_MODULATE.
   gDglTextColors.modulation.set(255, 255, 255, 255);
}

// ---------------------------------------------------------------------------------------------
// Lines and rectangles. Vertices at pixel centres make the rasteriser light exactly the pixels
// between the corners.

void dglDrawLine(S32 x1, S32 y1, S32 x2, S32 y2, const ColorI& color)
{
   beginFlat(color);
   glBegin(GL_LINES);
   glVertex2f(F32(x1) + 0.5f, F32(y1) + 0.5f);
   glVertex2f(F32(x2) + 0.5f, F32(y2) + 0.5f);
   glEnd();
}

void dglDrawLine(const Point2I& start, const Point2I& end, const ColorI& color)
{
   dglDrawLine(start.x, start.y, end.x, end.y, color);
}

void dglDrawRect(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color)
{
   beginFlat(color);
   const F32 left = F32(upperLeft.x) + 0.5f;
   const F32 top = F32(upperLeft.y) + 0.5f;
   const F32 right = F32(lowerRight.x) + 0.5f;
   const F32 bottom = F32(lowerRight.y) + 0.5f;
   glBegin(GL_LINE_LOOP);
   glVertex2f(left, top);
   glVertex2f(right, top);
   glVertex2f(right, bottom);
   glVertex2f(left, bottom);
   glEnd();
}

void dglDrawRect(const RectI& rect, const ColorI& color)
{
   // The outline's corners are inclusive pixels: a rectangle at 10 with extent 5 ends at pixel 14.
   const Point2I lowerRight(rect.point.x + rect.extent.x - 1, rect.point.y + rect.extent.y - 1);
   dglDrawRect(rect.point, lowerRight, color);
}

void dglDrawRectFill(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color)
{
   beginFlat(color);
   glRecti(upperLeft.x, upperLeft.y, lowerRight.x, lowerRight.y);
}

void dglDrawRectFill(const RectI& rect, const ColorI& color)
{
   // Unlike the outline, a fill ends at an exclusive edge: position 10 with extent 5 gives 15,
   // which covers pixels 10 to 14.
   const Point2I lowerRight(rect.point.x + rect.extent.x, rect.point.y + rect.extent.y);
   dglDrawRectFill(rect.point, lowerRight, color);
}

// ---------------------------------------------------------------------------------------------
// Bitmaps

void dglDrawBitmapStretchSR(TextureObject* texture, const RectI& destination, const RectI& source, U32 flip,
                            F32 angle, bool blendModulation)
{
   if (!texture || destination.extent.x <= 0 || destination.extent.y <= 0)
      return;

   glDisable(GL_LIGHTING);
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, texture->texGLName);
   const ColorI& modulation = gDglTextColors.modulation;
   if (blendModulation)
   {
      const ColorF blend = modulation.toColorF();
      const GLfloat environment[4] = {blend.red, blend.green, blend.blue, blend.alpha};
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, environment);
      // GL_BLEND mixes vertex and environment colour by the texel, and both are the modulation
      // here. For an RGBA texture the colour is thus m * (1 - t) + m * t = m whatever the texel,
      // while alpha is still the product of both. The bitmap acts as a stencil filled with one
      // colour.
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
   }
   else
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

   // Corners: top-left, top-right, bottom-left, bottom-right.
   const F32 x = F32(destination.point.x);
   const F32 y = F32(destination.point.y);
   const F32 w = F32(destination.extent.x);
   const F32 h = F32(destination.extent.y);
   Point2F corners[4] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
   if (angle != 0.0f)
   {
      // Offsets from the centre with y upwards take the corners' places, so a turned bitmap
      // shows mirrored top to bottom against the unturned one.
      const F32 cosine = std::cos(angle * DegreesToRadians);
      // angle is in degrees here, whereas the spin of dglDraw2DSquare and dglDrawBillboard is in
      // radians.
      const F32 sine = std::sin(angle * DegreesToRadians);
      const Point2F centre(x + w * 0.5f, y + h * 0.5f);
      const Point2F offsets[4] = {{-w / 2, h / 2}, {w / 2, h / 2}, {-w / 2, -h / 2}, {w / 2, -h / 2}};
      for (U32 i = 0; i < 4; i++)
         corners[i].set(centre.x + offsets[i].x * cosine - offsets[i].y * sine,
                        centre.y + offsets[i].x * sine + offsets[i].y * cosine);
   }

   // The divisor is the texture's size, which can exceed the bitmap's: 64 source pixels in a
   // 128-wide texture end at 0.5. A size of 0 counts as 1 to avoid dividing by zero.
   const F32 texWidth = F32(texture->texWidth ? texture->texWidth : 1);
   const F32 texHeight = F32(texture->texHeight ? texture->texHeight : 1);
   F32 left = F32(source.point.x) / texWidth;
   F32 right = F32(source.point.x + source.extent.x) / texWidth;
   F32 top = F32(source.point.y) / texHeight;
   F32 bottom = F32(source.point.y + source.extent.y) / texHeight;
   // Only the texture coordinates are swapped, so a flipped bitmap covers the same destination.
   if (flip & GFlip_X)
      std::swap(left, right);
   if (flip & GFlip_Y)
      std::swap(top, bottom);

   glColor4ub(modulation.red, modulation.green, modulation.blue, modulation.alpha);
   // The fan has to go round the edge, while corners is stored row by row; hence the order 2, 3,
   // 1, 0.
   glBegin(GL_TRIANGLE_FAN);
   glTexCoord2f(left, bottom);
   glVertex2f(corners[2].x, corners[2].y);
   glTexCoord2f(right, bottom);
   glVertex2f(corners[3].x, corners[3].y);
   glTexCoord2f(right, top);
   glVertex2f(corners[1].x, corners[1].y);
   glTexCoord2f(left, top);
   glVertex2f(corners[0].x, corners[0].y);
   glEnd();

   // Resets the environment colour only; the environment mode stays as chosen above, so later
   // textured drawing has to set its own.
   if (blendModulation)
   {
      const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, none);
   }
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
}

void dglDrawBitmap(TextureObject* texture, const Point2I& at, U32 flip)
{
   if (!texture)
      return;
   const S32 width = S32(texture->bitmapWidth);
   const S32 height = S32(texture->bitmapHeight);
   // Uses the bitmap's size and not the texture's, so any padding in the texture is not drawn.
   dglDrawBitmapStretchSR(texture, RectI(at.x, at.y, width, height), RectI(0, 0, width, height), flip);
}

void dglDrawBitmapStretch(TextureObject* texture, const RectI& destination, U32 flip, F32 angle,
                          bool blendModulation)
{
   if (!texture)
      return;
   const RectI source(0, 0, S32(texture->bitmapWidth), S32(texture->bitmapHeight));
   dglDrawBitmapStretchSR(texture, destination, source, flip, angle, blendModulation);
}

void dglDrawBitmapSR(TextureObject* texture, const Point2I& at, const RectI& source, U32 flip)
{
   // Destination and source share one extent, so the pixels are drawn at their own size.
   dglDrawBitmapStretchSR(texture, RectI(at, source.extent), source, flip);
}

// Sets no GL state: texture, blending and colour are the caller's. spin turns the corner offsets
// about the centre, and the texture turns with them.
void dglDraw2DSquare(const Point2F& centre, F32 size, F32 spin)
{
   const F32 s = size * 0.5f;
   const F32 cosine = std::cos(spin);
   const F32 sine = std::sin(spin);
   // Each row holds x, y, u and v.
   const F32 corners[4][4] = {{-s, -s, 0, 0}, {-s, s, 0, 1}, {s, s, 1, 1}, {s, -s, 1, 0}};
   glBegin(GL_TRIANGLE_FAN);
   for (const auto& corner : corners)
   {
      glTexCoord2f(corner[2], corner[3]);
      glVertex2f(centre.x + corner[0] * cosine - corner[1] * sine, centre.y + corner[0] * sine + corner[1] * cosine);
   }
   glEnd();
}

void dglDrawBillboard(const Point3F& position, F32 size, F32 spin)
{
   // The inverse of the modelview rotation is its transpose; the translation is left out.
   MatrixF modelview;
   dglGetModelview(&modelview);
   // The translation has to go before the transpose, which would move it into the bottom row. The
   // transpose equals the inverse only while the modelview has no scaling.
   modelview.setPosition(Point3F(0, 0, 0));
   modelview.transpose();

   const F32 s = size * 0.5f;
   const F32 cosine = std::cos(spin);
   const F32 sine = std::sin(spin);
   // Offsets lie in the x-z plane because dglSetFrustum's axis swap makes y the viewing direction.
   // v is 1 at the lower edge, so it runs downwards.
   const F32 corners[4][4] = {{-s, -s, 0, 1}, {-s, s, 0, 0}, {s, s, 1, 0}, {s, -s, 1, 1}};
   glBegin(GL_TRIANGLE_FAN);
   for (const auto& corner : corners)
   {
      // (x, 0, z) turned about the y axis.
      Point3F p(corner[0] * cosine + corner[1] * sine, 0.0f, -corner[0] * sine + corner[1] * cosine);
      // Turns the offset from view axes into those of the current modelview, where position is
      // given; the later transform undoes this and the square faces the viewer.
      modelview.mulV(p);
      glTexCoord2f(corner[2], corner[3]);
      glVertex3f(position.x + p.x, position.y + p.y, position.z + p.z);
   }
   glEnd();
}

// ---------------------------------------------------------------------------------------------
// State

void dglSetClipRect(const RectI& clipRect)
{
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   // With a clip rectangle at (10, 20) of 100 by 50, x runs from 10 to 110. The translation takes
   // y 20 to 0, the top edge, and y 70 to 50, the bottom one, so callers keep using window
   // coordinates.
   glOrtho(clipRect.point.x, clipRect.point.x + clipRect.extent.x, clipRect.extent.y, 0, 0, 1);
   glTranslatef(0.0f, F32(-clipRect.point.y), 0.0f);
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   const S32 windowHeight = Platform::getWindowSize().y;
   // GL counts y from the bottom of the window, so the origin is the window height less the
   // rectangle's lower edge.
   glViewport(clipRect.point.x, windowHeight - (clipRect.point.y + clipRect.extent.y), clipRect.extent.x,
              clipRect.extent.y);
   sClipRect = clipRect;
}

const RectI& dglGetClipRect()
{
   return sClipRect;
}

void dglSetCanonicalState()
{
   glDisable(GL_BLEND);
   glDisable(GL_CULL_FACE);
   glDisable(GL_LIGHTING);
   glBlendFunc(GL_ONE, GL_ZERO);
   if (gGLCaps.multitexture && !gGLCaps.disableARBMultitexture)
   {
      glActiveTextureARB(GL_TEXTURE1_ARB);
      glDisable(GL_TEXTURE_2D);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
      // Unit 0 must be active again here, since the texture calls below and in the drawing
      // functions act on the active unit.
      glActiveTextureARB(GL_TEXTURE0_ARB);
   }
   glDisable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glDisableClientState(GL_COLOR_ARRAY);
   glDisableClientState(GL_VERTEX_ARRAY);
   glDisableClientState(GL_NORMAL_ARRAY);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   // The array exists only with the fog coordinate extension; naming it without that would raise a
   // GL error.
   if (gGLCaps.fogCoord && !gGLCaps.disableEXTFogCoord)
      glDisableClientState(GL_FOG_COORDINATE_ARRAY_EXT);
}

// ---------------------------------------------------------------------------------------------
// Matrices, frustum and viewport

void dglLoadMatrix(const MatrixF& m)
{
   // Transposing a copy gives GL the columns without writing to the caller's matrix.
   MatrixF columns = m;
   columns.transpose();
   glLoadMatrixf(columns);
}

void dglMultMatrix(const MatrixF& m)
{
   MatrixF columns = m;
   columns.transpose();
   glMultMatrixf(columns);
}

void dglGetModelview(MatrixF* m)
{
   readGLMatrix(GL_MODELVIEW_MATRIX, m);
}

void dglGetProjection(MatrixF* m)
{
   readGLMatrix(GL_PROJECTION_MATRIX, m);
}

// Multiplies onto the current matrix, so the caller selects the matrix mode and loads the identity
// first.
void dglSetFrustum(F64 left, F64 right, F64 bottom, F64 top, F64 nearPlane, F64 farPlane, bool ortho)
{
   sFrustum = {left, right, bottom, top, nearPlane, farPlane, ortho};
   const F64 width = right - left;
   if (ortho)
   {
      glOrtho(left, right, bottom, top, nearPlane, farPlane);
      sProjectionScale = width != 0.0 ? F32(F64(sViewport.extent.x) / width) : 0.0f;
   }
   else
   {
      glFrustum(left, right, bottom, top, nearPlane, farPlane);
      // A 640-pixel viewport with near plane 0.1 and frustum width 0.2 gives 320. A zero width
      // gives 0 instead of a division by zero.
      sProjectionScale = width != 0.0 ? F32(F64(sViewport.extent.x) * nearPlane / width) : 0.0f;
   }
   // World z up and y into the screen: (x, y, z) becomes eye (x, z, -y). Column by column.
   static const GLfloat axisSwap[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
   // Multiplied after the projection, so it acts on points first and modelview matrices can stay
   // in world axes.
   glMultMatrixf(axisSwap);
}

void dglGetFrustum(F64* left, F64* right, F64* bottom, F64* top, F64* nearPlane, F64* farPlane)
{
   *left = sFrustum.left;
   *right = sFrustum.right;
   *bottom = sFrustum.bottom;
   *top = sFrustum.top;
   *nearPlane = sFrustum.nearPlane;
   *farPlane = sFrustum.farPlane;
}

bool dglIsOrtho()
{
   return sFrustum.ortho;
}

void dglSetViewport(const RectI& viewport)
{
   sViewport = viewport;
   const S32 targetHeight = ShaderKitRenderState::getTargetSize().y;
   // Turns the y axis over: on a target 480 high, a viewport at y 100 of height 200 starts at GL y
   // 180.
   glViewport(viewport.point.x, targetHeight - viewport.point.y - viewport.extent.y, viewport.extent.x,
              viewport.extent.y);
   // While a reflection is drawn the scale keeps its previous value, so the reflection's target
   // size does not affect it.
   if (!ShaderKitRenderState::isReflectionActive())
      sPixelScale = F32(viewport.extent.x) / ReferenceWidth;
   const F64 width = sFrustum.right - sFrustum.left;
   sProjectionScale = width != 0.0 ? F32(F64(viewport.extent.x) * sFrustum.nearPlane / width) : 0.0f;
}

void dglGetViewport(RectI* viewport)
{
   *viewport = sViewport;
}

F32 dglGetPixelScale()
{
   return sPixelScale;
}

F32 dglProjectRadius(F32 distance, F32 radius)
{
   // With a projection scale of 320, a radius of 1 at distance 10 covers 32 pixels. distance must
   // not be zero.
   return radius / distance * sProjectionScale;
}

bool dglPointToScreen(const Point3F& point, Point3F& screen)
{
   GLdouble modelview[16];
   GLdouble projection[16];
   glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
   glGetDoublev(GL_PROJECTION_MATRIX, projection);
   // y + height with a negative height: window y counts downwards from the viewport's top.
   const GLint viewport[4] = {sViewport.point.x, sViewport.point.y + sViewport.extent.y, sViewport.extent.x,
                              -sViewport.extent.y};
   GLdouble x = 0, y = 0, z = 0;
   // For a viewport of height 480 at y 0, the upper edge (1) gives 480 - 480 = 0 and the lower
   // edge (-1) gives 480. gluProject fails when the projected w is zero, and screen is then left
   // as it was. Points behind the viewer still return true, so callers who care have to test the
   // depth.
   if (gluProject(point.x, point.y, point.z, modelview, projection, viewport, &x, &y, &z) != GL_TRUE)
      return false;
   screen.set(F32(x), F32(y), F32(z));
   return true;
}
