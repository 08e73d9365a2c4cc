// The collision debug drawing against the real driver. Every test looks straight down the z
// axis through an orthographic projection of 16 pixels per unit in which world (0, 0) is the
// centre of pixel (32, 32), so a coordinate in sixteenths lands on a pixel centre; colours are
// read back from the frame and compared with what each drawing promises.
#include "collision/clippedPolyList.h"
#include "collision/convexBrush.h"
#include "collision/depthSortList.h"
#include "collision/extrudedPolyList.h"
#include "collision/planeHull.h"
#include "collision/polyhedron.h"
#include "../platform/glWindowTest.h"

#include <array>
#include <cmath>

namespace
{
typedef std::array<int, 4> Rgba;

const int Tolerance = 2; // rounding of the rasteriser's blending and colour interpolation

/// 0.25 of full red over black.
const int QuarterRed = 64;
/// Two quarter-red layers over black: 1 - 0.75^2 of full red.
const int TwoQuarterReds = 112;

class CollisionRenderTest : public GLWindowTest
{
protected:
   void SetUp() override
   {
      GLWindowTest::SetUp();
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      const double halfPixel = 1.0 / 32;
      glOrtho(-2 - halfPixel, 2 - halfPixel, -2 - halfPixel, 2 - halfPixel, -10, 10);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glClearColor(0, 0, 0, 1);
      glClearDepth(1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   }

   void TearDown() override
   {
      Con::setIntVariable("$only", -1);
      DepthSortList::debugDepthWrite = false;
      GLWindowTest::TearDown();
   }

   /// The pixel whose centre shows world (x, y).
   static int px(F32 world) { return int(std::floor(32.5f + 16 * world)); }

   static Rgba colourAt(F32 x, F32 y)
   {
      U8 rgba[4] = {};
      glReadPixels(px(x), px(y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      return {rgba[0], rgba[1], rgba[2], rgba[3]};
   }

   static F32 depthAt(F32 x, F32 y)
   {
      GLfloat depth = 0;
      glReadPixels(px(x), px(y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
      return depth;
   }

   static void expectColour(F32 x, F32 y, int r, int g, int b, const char* what)
   {
      const Rgba c = colourAt(x, y);
      EXPECT_NEAR(c[0], r, Tolerance) << what << " at (" << x << ", " << y << ")";
      EXPECT_NEAR(c[1], g, Tolerance) << what << " at (" << x << ", " << y << ")";
      EXPECT_NEAR(c[2], b, Tolerance) << what << " at (" << x << ", " << y << ")";
   }

   static void expectBlack(F32 x, F32 y, const char* what) { expectColour(x, y, 0, 0, 0, what); }

   static void expectEnabled(GLenum cap, bool on, const char* what)
   {
      EXPECT_EQ(glIsEnabled(cap) == GL_TRUE, on) << what;
   }
};

/// Emits a quadrilateral lying at height z over [x0, x1] x [y0, y1], facing +z (wound
/// clockwise seen from above).
void emitQuad(AbstractPolyList& list, F32 x0, F32 y0, F32 x1, F32 y1, F32 z)
{
   const U32 base = list.addPoint(Point3F(x0, y0, z));
   list.addPoint(Point3F(x0, y1, z));
   list.addPoint(Point3F(x1, y1, z));
   list.addPoint(Point3F(x1, y0, z));
   list.begin(0, 0);
   for (U32 k = 0; k < 4; k++)
      list.vertex(base + k);
   list.planeFromPoints(base, base + 1, base + 2);
   list.end();
}

void emitIdentity(AbstractPolyList& list)
{
   const MatrixF identity(true);
   list.setTransform(&identity, Point3F(1, 1, 1));
}
} // namespace

// ---- ClippedPolyList ---------------------------------------------------------------------------

TEST_F(CollisionRenderTest, ClippedListFillsItsKeptPolygonsAndOutlinesThem)
{
   // The unit cube cut at x = 0.5; faces looking down -z are dropped, so from above only the
   // top face's kept half shows filled (the side faces stand edge-on).
   ClippedPolyList list;
   list.mPlaneList.push_back(PlaneF(1, 0, 0, -0.5f));
   list.mNormal.set(0, 0, -1);
   emitIdentity(list);
   list.addBox(Box3F(Point3F(0, 0, 0), Point3F(1, 1, 1)));
   ASSERT_FALSE(list.isEmpty());

   glEnable(GL_CULL_FACE);
   glEnable(GL_BLEND);
   list.render();

   expectColour(0.25f, 0.5f, QuarterRed, 0, 0, "inside the kept half");
   expectColour(0.5f, 0.5f, 153, 153, 153, "on the cut edge");
   expectColour(0.25f, 0.0f, 153, 153, 153, "on the box edge");
   expectBlack(0.75f, 0.5f, "in the clipped-off half");
   expectBlack(-0.25f, 0.5f, "outside the cube");

   expectEnabled(GL_CULL_FACE, false, "face culling stays off");
   expectEnabled(GL_BLEND, false, "blending ends off");
   expectEnabled(GL_VERTEX_ARRAY, false, "the vertex array is switched off");
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CollisionRenderTest, EmptyClippedListDrawsNothing)
{
   ClippedPolyList list;
   list.render();
   expectBlack(0, 0, "centre");
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// ---- DepthSortList -----------------------------------------------------------------------------

namespace
{
/// A sort box seen from above: world to list space turns world +z into list -y (towards the
/// viewer) and world y into list z, then moves up by 1.5, so the box covers world x and y in
/// [-1, 1] and z in [-0.5, 1.5]. Two quads facing up: A at z = 1 over [-0.5, 0.5]^2 and B at
/// z = 0 over [0, 1]^2, emitted B first; A is nearer the viewer and sorts first.
void fillSortList(DepthSortList& list)
{
   MatrixF worldToList(true);
   worldToList.setRow(1, Point3F(0, 0, -1));
   worldToList.setRow(2, Point3F(0, 1, 0));
   worldToList.setPosition(Point3F(0, 1.5f, 0));
   list.set(worldToList, Point3F(2, 2, 2));
   emitIdentity(list);
   emitQuad(list, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
   emitQuad(list, -0.5f, -0.5f, 0.5f, 0.5f, 1.0f);
   list.sortByDepth();
}

/// Points of the two quads: only A, only B, both.
const F32 OnlyA[2] = {-0.25f, -0.25f};
const F32 OnlyB[2] = {0.75f, 0.75f};
const F32 Both[2] = {0.25f, 0.25f};
} // namespace

TEST_F(CollisionRenderTest, DepthSortListDrawsItsPolygonsInWorldSpace)
{
   DepthSortList list;
   fillSortList(list);
   ASSERT_EQ(list.mSortOrder.size(), 2u);

   list.render();
   expectColour(OnlyA[0], OnlyA[1], QuarterRed, 0, 0, "quad A");
   expectColour(OnlyB[0], OnlyB[1], QuarterRed, 0, 0, "quad B");
   expectColour(Both[0], Both[1], TwoQuarterReds, 0, 0, "both quads, no depth written");
   expectBlack(-0.75f, 0.75f, "inside the box, no polygon");
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CollisionRenderTest, DepthSortListDrawsOnlyTheSortPositionThatOnlyNames)
{
   DepthSortList list;
   fillSortList(list);

   // Position 0 is the front polygon, A; position 1 is B.
   Con::setIntVariable("$only", 0);
   list.render();
   expectColour(OnlyA[0], OnlyA[1], QuarterRed, 0, 0, "A at position 0");
   expectColour(Both[0], Both[1], QuarterRed, 0, 0, "A alone over the overlap");
   expectBlack(OnlyB[0], OnlyB[1], "B is left out");

   glClear(GL_COLOR_BUFFER_BIT);
   Con::setIntVariable("$only", 1);
   list.render();
   expectBlack(OnlyA[0], OnlyA[1], "A is left out");
   expectColour(OnlyB[0], OnlyB[1], QuarterRed, 0, 0, "B at position 1");

   glClear(GL_COLOR_BUFFER_BIT);
   Con::setIntVariable("$only", 2);
   list.render();
   expectBlack(OnlyA[0], OnlyA[1], "no polygon at position 2");
   expectBlack(OnlyB[0], OnlyB[1], "no polygon at position 2");
}

TEST_F(CollisionRenderTest, DepthSortListRestoresTheMatrixAndDepthState)
{
   DepthSortList list;
   fillSortList(list);

   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   glTranslatef(0.125f, 0, 0);
   GLfloat before[16];
   glGetFloatv(GL_MODELVIEW_MATRIX, before);
   glDisable(GL_DEPTH_TEST);
   glDepthFunc(GL_GREATER);
   glDepthMask(GL_TRUE);
   glEnable(GL_CULL_FACE);
   glEnable(GL_BLEND);

   list.render();

   GLfloat after[16];
   glGetFloatv(GL_MODELVIEW_MATRIX, after);
   for (int i = 0; i < 16; i++)
      EXPECT_EQ(after[i], before[i]) << "modelview element " << i;
   expectEnabled(GL_DEPTH_TEST, false, "depth test back off");
   GLint func = 0;
   glGetIntegerv(GL_DEPTH_FUNC, &func);
   EXPECT_EQ(func, GL_GREATER);
   GLboolean mask = GL_FALSE;
   glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
   EXPECT_EQ(mask, GL_TRUE);
   expectEnabled(GL_BLEND, false, "blending ends off");
   expectEnabled(GL_CULL_FACE, false, "face culling ends off");
   expectEnabled(GL_VERTEX_ARRAY, false, "the vertex array is switched off");
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CollisionRenderTest, DepthSortListWritesDepthOnlyWhenAsked)
{
   DepthSortList list;
   fillSortList(list);

   list.render();
   EXPECT_EQ(depthAt(OnlyA[0], OnlyA[1]), 1.0f) << "depth writes are off by default";

   DepthSortList::debugDepthWrite = true;
   list.render();
   // A at z = 1 between the near and far planes at z = 10 and -10: depth 0.45.
   EXPECT_NEAR(depthAt(OnlyA[0], OnlyA[1]), 0.45f, 1e-4f);
   EXPECT_NEAR(depthAt(OnlyB[0], OnlyB[1]), 0.5f, 1e-4f);
}

TEST_F(CollisionRenderTest, SortBoxHasAColourPerCorner)
{
   // The box around (0, 0, 0) with half size 1: seen from above, the nearer edges (z = +1,
   // corners red, blue, magenta and white) hide the farther ones.
   glEnable(GL_DEPTH_TEST);
   glDepthFunc(GL_LESS);
   DepthSortList::renderBox(Point3F(1, 1, 1), Point3F(0, 0, 0));
   expectColour(0, -1, 255, 0, 128, "red to magenta along y = -1");
   expectColour(0, 1, 128, 128, 255, "blue to white along y = +1");
   expectColour(-1, 0, 128, 0, 128, "red to blue along x = -1");
   expectColour(1, 0, 255, 128, 255, "magenta to white along x = +1");
   expectBlack(0, 0, "inside");
   glDisable(GL_DEPTH_TEST);
}

// ---- ExtrudedPolyList and Polyhedron ----------------------------------------------------------

TEST_F(CollisionRenderTest, ExtrudedListDrawsEachContactNormalInYellow)
{
   ExtrudedPolyList list;
   list.render(); // no list attached: nothing
   expectBlack(0.5f, 0, "nothing attached");

   CollisionList contacts;
   list.setCollisionList(&contacts);
   contacts.count = 2;
   contacts.collision[0].point.set(0, 0, 0);
   contacts.collision[0].normal.set(1, 0, 0);
   contacts.collision[1].point.set(0, -1, 0);
   contacts.collision[1].normal.set(0, -0.5f, 0);
   list.render();
   expectColour(0.5f, 0, 255, 255, 0, "along the first normal");
   expectColour(0, -1.25f, 255, 255, 0, "along the second normal");
   expectBlack(-0.5f, 0, "behind the first contact");
   expectBlack(0, -1.75f, "beyond the second normal's tip");
}

TEST_F(CollisionRenderTest, PolyhedronDrawsTheWallsOfItsLeadingEdges)
{
   // The half-unit box swept half a unit along +x: its +x face leads, so seen from above the
   // wall it sweeps outlines [0.5, 1] x [0, 0.5]; the trailing -x side draws nothing.
   Polyhedron box;
   box.buildBox(MatrixF(true), Box3F(Point3F(0, 0, 0), Point3F(0.5f, 0.5f, 0.5f)));
   const Point3F sweep(0.5f, 0, 0);

   box.renderExtrusion(sweep, 2.0f);
   expectColour(0.75f, 0, 128, 128, 128, "the swept wall's near side");
   expectColour(1.0f, 0.25f, 128, 128, 128, "the swept wall's far end");
   expectBlack(0.75f, 0.25f, "no reach line for a length above 1");
   expectBlack(0, 0.25f, "the trailing side");

   glClear(GL_COLOR_BUFFER_BIT);
   box.renderExtrusion(sweep, 0.5f);
   expectColour(0.75f, 0.25f, 128, 128, 0, "the edge half-way along the move");
}

// ---- PlaneHull ---------------------------------------------------------------------------------

TEST_F(CollisionRenderTest, PlaneHullDrawsTheBoxGreyAndItsCellsWhite)
{
   PlaneHull hull;
   hull.buildBox(MatrixF(true), Box3F(Point3F(0, 0, 0), Point3F(1, 1, 1)));
   hull.render();
   expectColour(0.5f, 0, 128, 128, 128, "the box edge");
   expectBlack(0.5f, 0.5f, "the box has no inner edge");

   // One plane at x = 0.5 with two leaves: two cells share the cut.
   BSPNode front, back, root;
   front.id = 1;
   back.id = 2;
   root.plane = PlaneF(1, 0, 0, -0.5f);
   root.front = &front;
   root.back = &back;
   hull.buildFromObject(nullptr, &root);
   ASSERT_EQ(hull.mVolumeList.size(), 3u);

   glClear(GL_COLOR_BUFFER_BIT);
   hull.render();
   expectColour(0.5f, 0.5f, 255, 255, 255, "the cut, an edge of both cells");
   expectColour(0.25f, 0, 255, 255, 255, "a cell's outer edge over the box's");
   expectBlack(0.25f, 0.5f, "inside a cell");
   expectEnabled(GL_VERTEX_ARRAY, false, "the vertex array is switched off");
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// ---- ConvexBrush -------------------------------------------------------------------------------

namespace
{
/// The unit cube; its top face (index 5) maps s = x and t = y.
void buildCube(ConvexBrush& brush)
{
   brush.addPlane(PlaneF(-1, 0, 0, 0));
   brush.addPlane(PlaneF(1, 0, 0, -1));
   brush.addPlane(PlaneF(0, -1, 0, 0));
   brush.addPlane(PlaneF(0, 1, 0, -1));
   brush.addPlane(PlaneF(0, 0, -1, 0));
   brush.addPlane(PlaneF(0, 0, 1, -1), Point4F(1, 0, 0, 0), Point4F(0, 1, 0, 0), 1, 1);
   brush.processBrush();
}

/// A texture of four texels, nearest filtering, replacing the fragment colour.
GLuint makeTexture(const U8 (&texels)[4][3], int width, int height)
{
   GLuint name = 0;
   glGenTextures(1, &name);
   glBindTexture(GL_TEXTURE_2D, name);
   glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
   glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   return name;
}

const U8 RedGreenBlueWhite[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
const U8 RedBlue[4][3] = {{255, 0, 0}, {0, 0, 255}};
const U8 GreenWhite[4][3] = {{0, 255, 0}, {255, 255, 255}};
} // namespace

TEST_F(CollisionRenderTest, BrushFaceIsTexturedByItsMappingVectors)
{
   ConvexBrush brush;
   buildCube(brush);
   ASSERT_EQ(brush.mStatus, U32(ConvexBrush::Good));

   const GLuint texture = makeTexture(RedGreenBlueWhite, 2, 2);
   glEnable(GL_TEXTURE_2D);
   EXPECT_TRUE(brush.debugRenderFace(5, false));
   glDisable(GL_TEXTURE_2D);
   glDeleteTextures(1, &texture);

   expectColour(0.25f, 0.25f, 255, 0, 0, "s and t below a half");
   expectColour(0.75f, 0.25f, 0, 255, 0, "s above a half");
   expectColour(0.25f, 0.75f, 0, 0, 255, "t above a half");
   expectColour(0.75f, 0.75f, 255, 255, 255, "both above a half");
   expectBlack(1.25f, 0.5f, "beside the face");
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CollisionRenderTest, BrushFaceBindsASecondTexturePerTriangle)
{
   ConvexBrush brush;
   buildCube(brush);
   ASSERT_EQ(brush.mStatus, U32(ConvexBrush::Good));

   // Records 0 and 1 serve the fan's two triangles; s comes from x carried by a transform that
   // halves it, so every point of the face reads the first texel.
   const GLuint first = makeTexture(RedBlue, 2, 1);
   const GLuint second = makeTexture(GreenWhite, 2, 1);
   OptimizedPolyList::TexGen record;
   record.s = PlaneF(1, 0, 0, 0);
   record.t = PlaneF(0, 1, 0, 0);
   record.texture = first;
   brush.mFaces.mTexGenList.push_back(record);
   record.texture = second;
   brush.mFaces.mTexGenList.push_back(record);
   brush.mFaces.mPolyList[5].texGenStart = 0;
   brush.mTexGenTransform.identity();
   brush.mTexGenTransform.scale(Point3F(0.5f, 1, 1));

   glActiveTextureARB(GL_TEXTURE1_ARB);
   glEnable(GL_TEXTURE_2D);
   glActiveTextureARB(GL_TEXTURE0_ARB);
   EXPECT_TRUE(brush.debugRenderFace(5, true));
   GLint active = 0;
   glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
   EXPECT_EQ(active, GL_TEXTURE0_ARB) << "unit 0 is active again";
   glActiveTextureARB(GL_TEXTURE1_ARB);
   glDisable(GL_TEXTURE_2D);
   glActiveTextureARB(GL_TEXTURE0_ARB);
   glDeleteTextures(1, &first);
   glDeleteTextures(1, &second);

   // The centroids of the fan's triangles, from the face's own winding.
   const OptimizedPolyList::Poly& face = brush.mFaces.mPolyList[5];
   ASSERT_EQ(face.vertexCount, 4u);
   Point3F p[4];
   for (U32 k = 0; k < 4; k++)
      p[k] = brush.mFaces.mPointList[brush.mFaces.mIndexList[face.vertexStart + k]];
   const Point3F firstCentre = (p[0] + p[1] + p[2]) * (1.0f / 3);
   const Point3F secondCentre = (p[0] + p[2] + p[3]) * (1.0f / 3);
   expectColour(firstCentre.x, firstCentre.y, 255, 0, 0, "triangle 1, record 0");
   expectColour(secondCentre.x, secondCentre.y, 0, 255, 0, "triangle 2, record 1");
}

TEST_F(CollisionRenderTest, BrushFaceOutOfRangeOrTooSmallIsRefused)
{
   ConvexBrush brush;
   buildCube(brush);
   EXPECT_FALSE(brush.debugRenderFace(6, false));
   EXPECT_TRUE(printed("ConvexBrush::debugRenderFace(): face is outside range"));

   // A face that never received points.
   ConvexBrush unprocessed;
   unprocessed.addPlane(PlaneF(0, 0, 1, 0));
   sLines.clear();
   EXPECT_FALSE(unprocessed.debugRenderFace(0, false));
   EXPECT_TRUE(sLines.empty());
   expectBlack(0, 0, "nothing drawn");
}
