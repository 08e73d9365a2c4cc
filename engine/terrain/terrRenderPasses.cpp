// What GL draws of the terrain. Per batch of one texture entry: the emboss bump (one pass on two
// texture units, or two passes where the display device is not plain GL) faded out with
// distance, the base pass (the entry's texture, the light map on a second unit when the light
// manager blends terrain lighting, the fog texture on the last unit), and the detail pass,
// which brightens and darkens around neutral grey and fades out with distance and haze. After
// all entries the dynamic point lights go on additively, projected onto the triangles they
// reach. Client arrays are used with no buffer object bound; GL is left as drawBlock found it.
#include "terrain/terrRender.h"

#include "console/console.h"
#include "lightingSystem/lightManager.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "terrain/terrData.h"

#include <cmath>

namespace TerrainRender
{
namespace
{
/// What the frame's passes use, set by setupPassValues and beginPasses.
struct Passes
{
   // Each plane holds a, b, c, d for a*x + b*y + c*z + d, so one plane turns a vertex position
   // into one texture coordinate.
   F32 detailS[4], detailT[4];
   bool detailLoaded = false;
   bool bumpLoaded = false;
   bool combinedEmboss = false; ///< the display device is plain GL
   F32 bumpOffsetX = 0, bumpOffsetY = 0;
   bool multitexture = false;
   bool combine = false;
   bool compiledArrays = false;
   bool blended = false;
   // Unit 1, or unit 2 when the light map needs unit 1 for itself; beginPasses decides it anew
   // each time.
   U32 fogUnit = 1;
   U32 fogTextureName = 0;
   U8* colors = nullptr; ///< the bump fade colours, RGBA per vertex
   bool cullWasOn = false;
};
// Every pass reads this one record, so setupPassValues and beginPasses must both have filled it
// before drawBatch runs.
Passes sPasses;

void setPlane(F32 plane[4], F32 a, F32 b, F32 c, F32 d)
{
   plane[0] = a;
   plane[1] = b;
   plane[2] = c;
   plane[3] = d;
}

F32 planeDot(const F32 plane[4], const Point3F& p)
{
   return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
}

// Selects the unit for enables, bindings, environment modes and the texture matrix. The coordinate
// arrays have a selector of their own, clientUnit, and moving one does not move the other.
void activeUnit(U32 unit)
{
   glActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

void clientUnit(U32 unit)
{
   glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

/// The texture coordinates of a unit from a vertex field at that byte offset.
void texCoordArray(U32 unit, size_t offset)
{
   // Without multitexture there is a single array and the unit number is ignored. With it, the
   // client selector goes back to 0 afterwards, because the other array calls take unit 0 for
   // granted.
   if (sPasses.multitexture)
      clientUnit(unit);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glTexCoordPointer(2, GL_FLOAT, sizeof(TerrainRenderVertex), reinterpret_cast<const U8*>(gFrame.vertices) + offset);
   if (sPasses.multitexture)
      clientUnit(0);
}

void disableTexCoordArray(U32 unit)
{
   if (sPasses.multitexture)
      clientUnit(unit);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   if (sPasses.multitexture)
      clientUnit(0);
}

/// Unit 1's texturing on or off, unit 0 active again.
void unitOneTexturing(bool on)
{
   if (!sPasses.multitexture)
      return;
   activeUnit(1);
   if (on)
      glEnable(GL_TEXTURE_2D);
   else
      glDisable(GL_TEXTURE_2D);
   activeUnit(0);
}

/// Unit 1 as the frame keeps it between passes: the fog texture when fog is on unit 1, else off.
void restoreUnitOne()
{
   // Undoes what drawEmbossCombined does to unit 1: its shifted texture matrix, its bump binding
   // and its combine mode. With the shift left in place, the fog coordinates would be moved too.
   if (!sPasses.multitexture)
      return;
   activeUnit(1);
   glMatrixMode(GL_TEXTURE);
   glLoadIdentity();
   glMatrixMode(GL_MODELVIEW);
   if (sPasses.fogUnit == 1)
   {
      glBindTexture(GL_TEXTURE_2D, sPasses.fogTextureName);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
      glEnable(GL_TEXTURE_2D);
      texCoordArray(1, offsetof(TerrainRenderVertex, fogS));
   }
   else
   {
      glDisable(GL_TEXTURE_2D);
      disableTexCoordArray(1);
   }
   activeUnit(0);
}

/// The planes that span the drawn entry's texture over its square.
void basePlanes(const TerrainTextureEntry& entry, F32 s[4], F32 t[4])
{
   // With a square size of 8, level 2 and entry.x 12, the texture spans 32 units and the constant
   // is -(12 >> 2) = -3, so s runs from 0 at x = 96 to 1 at x = 128.
   const F32 inverse = 1.0f / F32(gSquareSize << entry.level);
   setPlane(s, inverse, 0, 0, -F32(entry.x >> entry.level));
   setPlane(t, 0, inverse, 0, -F32(entry.y >> entry.level));
}

void draw()
{
   drawPrimitives();
}
} // namespace

// Computes on the CPU what GL's object-linear generation would, overwriting s and t of each
// vertex. Until the first call for a batch, t holds the vertex's distance, so whatever needs the
// distance must be read before this runs.
void applyTexGenPlanes(const F32 planeS[4], const F32 planeT[4])
{
   for (U32 i = 0; i < gFrame.vertexCount; i++)
   {
      TerrainRenderVertex& v = gFrame.vertices[i];
      const Point3F p(v.x, v.y, v.z);
      v.s = planeDot(planeS, p);
      v.t = planeDot(planeT, p);
   }
}

// Works out the values that stay the same for all batches: the detail planes and the emboss shift.
// gFrame.block and gFrame.camera must be set first.
void setupPassValues()
{
   TerrainBlock& block = *gFrame.block;
   const TextureHandle& detail = block.getDetailTexture();
   sPasses.detailLoaded = !detail.isNull();
   if (gSettings.enableDetails && sPasses.detailLoaded)
   {
      // A size of 0 is raised to 1 so that the divisions below stay finite.
      const F32 w = F32(getMax(detail.getWidth(), 1u)), h = F32(getMax(detail.getHeight(), 1u));
      // Subtracting a whole number of repeats leaves a wrapping texture where it was but keeps the
      // coordinates small near the camera, where precision matters. With w = 256 and camera.x =
      // 1000 the product is 242.1875, so 242 is taken off and s at the camera is 0.1875.
      setPlane(sPasses.detailS, 62.0f / w, 0, 0, -std::trunc(gFrame.camera.x * 62.0f / w));
      setPlane(sPasses.detailT, 0, 62.0f / h, 0, -std::trunc(gFrame.camera.y * 62.0f / h));
   }
   else
   {
      setPlane(sPasses.detailS, 1, 0, 0, 0);
      setPlane(sPasses.detailT, 0, 1, 0, 0);
   }
   // The emboss needs both the bump and its inverted twin; with one of them missing, drawBatch
   // leaves it out.
   sPasses.bumpLoaded = !block.getBumpTexture().isNull() && !block.getInvertedBumpTexture().isNull();
   sPasses.bumpOffsetX = sPasses.bumpOffsetY = 0;
   if (gSettings.enableEmbossBumps && !block.getBumpTexture().isNull())
   {
      sPasses.combinedEmboss = Platform::strcmp(Con::getVariable("$pref::Video::displayDevice"), "OpenGL") == 0;
      // The light's direction is negated to point towards the light. Without a client scene graph
      // a fixed vertical direction stands in, which gives no shift along x.
      Point3F sun = gClientSceneGraph ? gClientSceneGraph->getLightManager().getSpecialLight(0)->direction : Point3F(0, 0, 1);
      sun.neg();
      F32 h1 = 0, h2 = 0;
      block.getHeight(Point2F(0, 255), &h1);
      block.getHeight(Point2F(255, 0), &h2);
      Point3F ax(F32(block.getSquareSize()), 0, 0), ay(0, h2 - h1, F32(block.getSquareSize()));
      ax.normalize();
      ay.normalize();
      // The shift is the part of the sun vector that lies along the axis, times the block's bump
      // offset: a sun straight above gives 0 along x, a low one nearly the full offset.
      sPasses.bumpOffsetX = mDot(sun, ax) * block.getBumpOffset();
      sPasses.bumpOffsetY = mDot(sun, ay) * block.getBumpOffset();
   }
}

// Refills the light list from the scene's light manager, moving positions into the block's space
// so that they can be compared with vertex positions directly.
void gatherDynamicLights()
{
   gDynamicLightCount = 0;
   if (!gClientSceneGraph)
      return;
   const MatrixF& worldToBlock = gFrame.block->getRenderWorldTransform();
   for (const LightRecord* light : gClientSceneGraph->getLightManager().getBestLights())
   {
      // At most 32 lights are taken, in the order the manager lists them. Lights of other kinds
      // are skipped below without using up a place.
      if (gDynamicLightCount >= 32)
         break;
      if (light->type != LightRecord::Point)
         continue;
      TerrainDynamicLight& out = gDynamicLights[gDynamicLightCount++];
      worldToBlock.mulP(light->position, &out.position);
      out.radius = light->radius;
      out.radiusSquared = light->radius * light->radius;
      out.red = light->colour.red;
      out.green = light->colour.green;
      out.blue = light->colour.blue;
   }
}

// Projects one light onto one triangle and stores the falloff coordinates and colour that
// drawDynamicLights uses. The triangle counts as unlit until the last line, so each early return
// leaves it unlit.
void buildLightTriangle(TerrainLitTriangle* triangle, const TerrainDynamicLight& light)
{
   triangle->lit = false;
   const Point3F& a = triangle->corners[0].position;
   const Point3F& b = triangle->corners[1].position;
   const Point3F& c = triangle->corners[2].position;
   Point3F normal = mCross(a - b, c - b);
   // The squared length is close to 0 for a triangle with no area, which has no usable normal to
   // normalize.
   if (mDot(normal, normal) < 1e-7f)
      return;
   normal.normalize();
   // The signed distance of the light from the plane; its absolute value is used for reach and
   // strength, so the side does not matter. Stopping at distance == radius also keeps the circle's
   // radius above 0 for the divisions below.
   const F32 distance = mDot(normal, light.position) - mDot(normal, b);
   if (mFabs(distance) >= light.radius)
      return;
   // The circle the light's sphere cuts from the triangle's plane.
   const F32 radius = mSqrt(light.radius * light.radius - distance * distance);
   const Point3F centre = light.position - normal * distance;
   // For level ground with normal (0, 0, 1) this gives u = (-1, 0, 0) and v = (0, -1, 0), two
   // directions within the plane.
   const Point3F u = mCross(normal, Point3F(0, 1, 0));
   const Point3F v = mCross(normal, u);
   for (TerrainLitTriangle::Corner& corner : triangle->corners)
   {
      const Point3F offset = corner.position - centre;
      // Maps -radius .. radius to 0 .. 1, with the centre at 0.5. On a circle of radius 8, a
      // corner 4 units along u gets s = (4 / 8 + 1) * 0.5 = 0.75.
      corner.s = (mDot(u, offset) / radius + 1) * 0.5f;
      corner.t = (mDot(v, offset) / radius + 1) * 0.5f;
   }
   triangle->color[0] = light.red;
   triangle->color[1] = light.green;
   triangle->color[2] = light.blue;
   // The strength falls in a straight line with the distance to the plane and is used as blend
   // alpha: radius 10 at distance 6 gives 0.4.
   triangle->color[3] = (light.radius - mFabs(distance)) / light.radius;
   triangle->lit = true;
}

// Must run before beginPasses, which gives up if one of the three arrays is missing. The memory
// comes from the frame allocator and nothing here frees it.
bool allocBatchArrays()
{
   gFrame.vertices = static_cast<TerrainRenderVertex*>(frameAlloc(BatchVertices * sizeof(TerrainRenderVertex)));
   gFrame.indices = static_cast<U16*>(frameAlloc(BatchIndices * sizeof(U16)));
   sPasses.colors = static_cast<U8*>(frameAlloc(BatchVertices * 4));
   return gFrame.vertices && gFrame.indices && sPasses.colors;
}

// Puts GL into the state that drawBatch expects. It returns false before changing any GL state
// when the batch arrays are missing.
bool beginPasses(const TextureHandle& fogTexture)
{
   sPasses.multitexture = gGLCaps.multitexture && !gGLCaps.disableARBMultitexture;
   // The combine modes drive the detail fade and the single-pass emboss. Without them the detail
   // pass is dropped and the emboss takes two passes.
   sPasses.combine = sPasses.multitexture && gGLCaps.textureEnvCombine && !gGLCaps.disableEXTTexEnvCombine;
   sPasses.compiledArrays = gGLCaps.compiledVertexArray && sPasses.multitexture && !gGLCaps.disableEXTCompiledVertexArray;
   sPasses.blended = LightManager::useBlendedTerrainLighting();
   sPasses.fogUnit = sPasses.blended ? 2 : 1;
   sPasses.fogTextureName = fogTexture.getGLName();
   if (!gFrame.vertices || !gFrame.indices || !sPasses.colors)
      return false;

   // Remembered for finishPasses, which turns culling off again only if it was off here.
   sPasses.cullWasOn = glIsEnabled(GL_CULL_FACE);
   glFrontFace(GL_CW);
   glEnable(GL_CULL_FACE);
   if (gGLCaps.vertexBufferObjects)
   {
      // While a buffer is bound, GL reads array pointers as offsets into that buffer. The arrays
      // here are plain memory, so both bindings must be cleared before glVertexPointer.
      glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
      glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
   }
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(3, GL_FLOAT, sizeof(TerrainRenderVertex), gFrame.vertices);
   if (sPasses.multitexture)
   {
      activeUnit(0);
      clientUnit(0);
   }
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   texCoordArray(0, offsetof(TerrainRenderVertex, s));
   if (sPasses.multitexture)
   {
      activeUnit(sPasses.fogUnit);
      glBindTexture(GL_TEXTURE_2D, sPasses.fogTextureName);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
      // With blended lighting the fog unit stays off here and drawBasePass switches it on just for
      // its own draw. Otherwise unit 1 stays on between passes.
      if (!sPasses.blended)
         glEnable(GL_TEXTURE_2D);
      activeUnit(0);
      texCoordArray(sPasses.fogUnit, offsetof(TerrainRenderVertex, fogS));
   }
   glDisable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   return true;
}

namespace
{
/// The vertices' detail fade into their own colour bytes.
void writeDetailColors()
{
   // Reads the distance from t, so it must run before applyTexGenPlanes. At distance 25 of 100
   // with haze 0.2, the value is 0.8 * 0.75 * 255 = 153.
   const F32 detailDistance = gFrame.detailDistance;
   for (U32 i = 0; i < gFrame.vertexCount; i++)
   {
      TerrainRenderVertex& v = gFrame.vertices[i];
      const F32 d = v.t;
      // A detail distance of 0 or less gives no detail at all, and avoids the division.
      const F32 f = detailDistance > 0 ? mClampF((detailDistance - d) / detailDistance, 0.0f, 1.0f) : 0.0f;
      const F32 haze = gFrame.state->getHazeAndFog(d, v.z - gFrame.camera.z);
      const U8 value = U8(mFloor((1.0f - haze) * f * 255.0f + 0.5f));
      // The detail pass takes only the alpha as its blend factor; the other channels carry the
      // same value.
      v.color[0] = v.color[1] = v.color[2] = v.color[3] = value;
   }
}

/// The bump's fade to neutral grey with distance into the colour array.
void writeBumpFadeColors()
{
   // Like the detail fade, this needs the distance still in t. The grey stays invisible for the
   // first three quarters of the bump distance and is opaque at its end: at q = 0.875 the alpha is
   // 128.
   const F32 bumpDistance = gFrame.bumpDistance;
   for (U32 i = 0; i < gFrame.vertexCount; i++)
   {
      const F32 q = bumpDistance > 0 ? getMin(gFrame.vertices[i].t / bumpDistance, 1.0f) : 1.0f;
      U8* c = sPasses.colors + i * 4;
      c[0] = c[1] = c[2] = 127;
      c[3] = q <= 0.75f ? 0 : U8(std::trunc((q - 0.75f) * 4 * 255 + 0.5f));
   }
}

// Unit 0 supplies the bump and unit 1 adds the inverted bump, slightly shifted. What remains of
// the sum is the slope towards the sun, all in one draw.
void drawEmbossCombined(F32 offsetX, F32 offsetY)
{
   TerrainBlock& block = *gFrame.block;
   glColor4f(1, 1, 1, 1);
   glBindTexture(GL_TEXTURE_2D, block.getBumpTexture().getGLName());
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
   activeUnit(1);
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, block.getInvertedBumpTexture().getGLName());
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
   // The shift sits in unit 1's texture matrix, so both units can read the same s and t of the
   // vertices.
   glMatrixMode(GL_TEXTURE);
   glLoadIdentity();
   glTranslatef(offsetX, offsetY, 0);
   glMatrixMode(GL_MODELVIEW);
   activeUnit(0);
   texCoordArray(1, offsetof(TerrainRenderVertex, s));
   draw();
   restoreUnitOne();
   // Modulate multiplies the base texture by the current colour, which drawBumpFade sets to white
   // before the base pass.
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glEnable(GL_BLEND);
}

// Gets the same sum as the combined version, but in the framebuffer. The first draw uses the
// coordinates drawBatch has prepared; the second needs them rewritten with the offsets added.
void drawEmbossTwoPass(const F32 planeS[4], const F32 planeT[4], F32 offsetX, F32 offsetY)
{
   TerrainBlock& block = *gFrame.block;
   glColor4f(1, 1, 1, 1);
   glBindTexture(GL_TEXTURE_2D, block.getBumpTexture().getGLName());
   draw();
   F32 shiftedS[4], shiftedT[4];
   setPlane(shiftedS, planeS[0], planeS[1], planeS[2], planeS[3] + offsetX);
   setPlane(shiftedT, planeT[0], planeT[1], planeT[2], planeT[3] + offsetY);
   applyTexGenPlanes(shiftedS, shiftedT);
   glBindTexture(GL_TEXTURE_2D, block.getInvertedBumpTexture().getGLName());
   // Plain addition, so that the inverted bump lands on top of the first draw at full strength.
   glBlendFunc(GL_ONE, GL_ONE);
   glEnable(GL_BLEND);
   draw();
   glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
}

/// Fades the emboss to neutral grey by the colour array; blending stays on so that the base
/// pass multiplies the framebuffer by twice its colour.
void drawBumpFade()
{
   glEnable(GL_BLEND);
   // The fade is pure vertex colour, so texturing and the coordinate arrays go off for this draw
   // and come back after it.
   glDisable(GL_TEXTURE_2D);
   unitOneTexturing(false);
   disableTexCoordArray(0);
   if (sPasses.fogUnit == 1)
      disableTexCoordArray(1);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glEnableClientState(GL_COLOR_ARRAY);
   // The fade has an array of its own because the colour bytes within the vertices already hold
   // the detail fade, which a later pass still needs.
   glColorPointer(4, GL_UNSIGNED_BYTE, 0, sPasses.colors);
   draw();
   glDisableClientState(GL_COLOR_ARRAY);
   glEnable(GL_TEXTURE_2D);
   texCoordArray(0, offsetof(TerrainRenderVertex, s));
   if (sPasses.multitexture && sPasses.fogUnit == 1)
   {
      unitOneTexturing(true);
      texCoordArray(1, offsetof(TerrainRenderVertex, fogS));
   }
   // This blend gives source * dest + dest * source, twice the product. Where the framebuffer
   // holds 0.5 the base pass comes out unchanged; 0.6 brightens it by a fifth.
   glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
   // Drawing with a colour array leaves the current colour undefined, and the base pass may
   // multiply by it.
   glColor4f(1, 1, 1, 1);
}

// Draws the entry's own texture. After an emboss it multiplies what is there; otherwise blending
// is off and it simply replaces it.
void drawBasePass()
{
   const TerrainBlock& block = *gFrame.block;
   if (sPasses.blended)
   {
      activeUnit(1);
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, block.getLightMapTexture().getGLName());
      LightManager::setupTextureCombine();
      // The light map spans 256 squares, the whole block: with squares of 8 units that is 2048, so
      // x = 1024 gives s = 0.5. GL generates these coordinates from the positions, so the vertices
      // need no third set.
      const F32 inverse = 1.0f / (256.0f * F32(gSquareSize));
      const GLfloat planeS[4] = {inverse, 0, 0, 0}, planeT[4] = {0, inverse, 0, 0};
      glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
      glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
      glTexGenfv(GL_S, GL_OBJECT_PLANE, planeS);
      glTexGenfv(GL_T, GL_OBJECT_PLANE, planeT);
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
      activeUnit(2);
      glEnable(GL_TEXTURE_2D);
      activeUnit(0);
   }
   glBindTexture(GL_TEXTURE_2D, gFrame.drawnTexture ? gFrame.drawnTexture->getGLName() : 0);
   F32 s[4], t[4];
   basePlanes(*gFrame.drawnEntry, s, t);
   applyTexGenPlanes(s, t);
   if (sPasses.compiledArrays)
      glLockArraysEXT(0, GLsizei(gFrame.vertexCount));
   draw();
   // Units 1 and 2 go off again so that they do not affect the detail pass or the next batch's
   // emboss.
   if (sPasses.blended)
   {
      activeUnit(1);
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      LightManager::resetTextureCombine();
      glDisable(GL_TEXTURE_2D);
      activeUnit(2);
      glDisable(GL_TEXTURE_2D);
      activeUnit(0);
   }
}

void drawDetailPass()
{
   glEnableClientState(GL_COLOR_ARRAY);
   glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TerrainRenderVertex), gFrame.vertices->color);
   glBindTexture(GL_TEXTURE_2D, gFrame.block->getDetailTexture().getGLName());
   applyTexGenPlanes(sPasses.detailS, sPasses.detailT);
   glEnable(GL_BLEND);
   // texture x a + 0.5 x (1 - a), a the vertex's fade: neutral grey where the detail is gone.
   const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
   // With texture 0.8 and fade 0.25 this yields 0.2 + 0.375 = 0.575, and the doubling blend below
   // then multiplies the framebuffer by 1.15. At fade 0 the result is 0.5, which changes nothing.
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_PRIMARY_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
   glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, grey);
   glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
   // Fog on unit 1 would mix its colour into the factor and tint the ground a second time, so it
   // is off for this draw.
   const bool fogOnUnitOne = sPasses.multitexture && sPasses.fogUnit == 1;
   if (fogOnUnitOne)
      unitOneTexturing(false);
   draw();
   if (fogOnUnitOne)
      unitOneTexturing(true);
   glDisable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glDisableClientState(GL_COLOR_ARRAY);
}
} // namespace

// Draws one batch of the current entry in a fixed order: emboss, base, detail. The later passes
// multiply what the earlier ones left, so the order cannot change.
void drawBatch(bool detailWanted, bool bumpWanted)
{
   if (gFrame.indexCount == 0)
      return;
   const TerrainBlock& block = *gFrame.block;
   // The fade towards grey is built from the combine modes, so without them there is no detail
   // pass.
   const bool detail = detailWanted && sPasses.detailLoaded && sPasses.combine;
   if (detail)
      writeDetailColors();
   if (bumpWanted && !block.getBumpTexture().isNull())
      writeBumpFadeColors();
   glDisable(GL_BLEND);
   if (bumpWanted && sPasses.bumpLoaded && gSettings.enableEmbossBumps)
   {
      F32 s[4], t[4];
      basePlanes(*gFrame.drawnEntry, s, t);
      // A bump scale of 8 repeats the bump 4 times over the entry's texture. The lower limit keeps
      // a scale of 0 or less from dividing badly.
      const F32 scale = 32.0f / getMax(block.getBumpScale(), 0.0001f);
      for (U32 i = 0; i < 4; i++)
      {
         s[i] *= scale;
         t[i] *= scale;
      }
      applyTexGenPlanes(s, t);
      if (sPasses.combinedEmboss && sPasses.combine)
         drawEmbossCombined(sPasses.bumpOffsetX, sPasses.bumpOffsetY);
      else
         drawEmbossTwoPass(s, t, sPasses.bumpOffsetX, sPasses.bumpOffsetY);
      drawBumpFade();
   }
   drawBasePass();
   if (detail)
      drawDetailPass();
   if (sPasses.compiledArrays)
      glUnlockArraysEXT();
}

// Switches off the units and arrays that beginPasses and the batches used, leaving unit 0 active.
// Culling and winding are left to finishPasses.
void endPasses()
{
   if (sPasses.multitexture)
   {
      // Unit 2 is touched only where the hardware has more than two units.
      for (U32 unit = gGLCaps.textureUnits > 2 ? 2 : 1; unit >= 1; unit--)
      {
         activeUnit(unit);
         glDisable(GL_TEXTURE_2D);
         disableTexCoordArray(unit);
      }
      activeUnit(1);
      glMatrixMode(GL_TEXTURE);
      glLoadIdentity();
      glMatrixMode(GL_MODELVIEW);
      activeUnit(0);
   }
   glDisable(GL_TEXTURE_2D);
   disableTexCoordArray(0);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glDisableClientState(GL_VERTEX_ARRAY);
   glDisableClientState(GL_COLOR_ARRAY);
}

// Adds the light of each triangle in gFrame.litTriangles to the terrain already drawn, in
// immediate mode.
void drawDynamicLights()
{
   const TextureHandle& falloff = gFrame.block->getLightFalloffTexture();
   if (!gSettings.dynamicLights || !gFrame.litTriangles || falloff.isNull())
      return;
   const bool blended = sPasses.blended;
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, falloff.getGLName());
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   // The triangles lie on ground that is already in the depth buffer, so they need not write depth
   // again.
   glDepthMask(GL_FALSE);
   glEnable(GL_BLEND);
   // The light is scaled by its alpha and then added, so overlapping lights sum up and the ground
   // never gets darker.
   glBlendFunc(GL_SRC_ALPHA, GL_ONE);
   if (blended)
   {
      activeUnit(1);
      glEnable(GL_TEXTURE_2D);
      LightManager::setupTextureCombine();
      // Passes the alpha of unit 0 through unchanged, so that the ground texture on unit 1 has no
      // say in how strong the light is.
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
      activeUnit(0);
   }
   else
      LightManager::setupTextureCombine();
   const TextureHandle* bound = nullptr;
   for (const TerrainLitTriangle* triangle = gFrame.litTriangles; triangle; triangle = triangle->next)
   {
      F32 s[4] = {}, t[4] = {};
      if (blended)
      {
         // Neighbours in the list that share a texture also share one binding. It has to happen
         // outside glBegin and glEnd, where GL does not allow it.
         if (triangle->texture != bound)
         {
            activeUnit(1);
            glBindTexture(GL_TEXTURE_2D, triangle->texture ? triangle->texture->getGLName() : 0);
            activeUnit(0);
            bound = triangle->texture;
         }
         // The same planes as in the base pass, so the ground texture under the light lines up
         // with the one already drawn.
         basePlanes(*triangle->entry, s, t);
      }
      glBegin(GL_TRIANGLES);
      glColor4fv(triangle->color);
      for (const TerrainLitTriangle::Corner& corner : triangle->corners)
      {
         if (sPasses.multitexture)
            glMultiTexCoord2fARB(GL_TEXTURE0_ARB, corner.s, corner.t);
         else
            glTexCoord2f(corner.s, corner.t);
         if (blended)
            glMultiTexCoord2fARB(GL_TEXTURE1_ARB, planeDot(s, corner.position), planeDot(t, corner.position));
         glVertex3f(corner.position.x, corner.position.y, corner.position.z);
      }
      glEnd();
   }
   if (blended)
   {
      activeUnit(1);
      LightManager::resetTextureCombine();
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
      glDisable(GL_TEXTURE_2D);
      activeUnit(0);
   }
   else
      LightManager::resetTextureCombine();
   glDisable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glDepthMask(GL_TRUE);
   glDisable(GL_BLEND);
   glBlendFunc(GL_ONE, GL_ZERO);
}

// Puts back culling as beginPasses found it and sets the winding to counter-clockwise, GL's
// default.
void finishPasses()
{
   if (!sPasses.cullWasOn)
      glDisable(GL_CULL_FACE);
   glFrontFace(GL_CCW);
   glColor4f(1, 1, 1, 1);
}
} // namespace TerrainRender
