// The drawing layer against the real driver: matrices reach GL column by column and the
// caller's matrix is left as it was.
#include "dgl/dgl.h"
#include "../platform/glWindowTest.h"

#include <cstring>

namespace
{
using DglTest = GLWindowTest;

/// A rotation about z by 90 degrees with a translation, row-major as the engine keeps it.
MatrixF turnAndMove()
{
   MatrixF m(true);
   m(0, 0) = 0;
   m(0, 1) = -1;
   m(1, 0) = 1;
   m(1, 1) = 0;
   m.setPosition(Point3F(5, 6, 7));
   return m;
}
} // namespace

TEST_F(DglTest, MultMatrixGivesGLTheColumnsAndLeavesItsArgument)
{
   const MatrixF m = turnAndMove();
   MatrixF arg = m;
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   dglMultMatrix(arg);
   EXPECT_EQ(std::memcmp(arg.m, m.m, sizeof(m.m)), 0);

   GLfloat gl[16];
   glGetFloatv(GL_MODELVIEW_MATRIX, gl);
   for (U32 r = 0; r < 4; r++)
      for (U32 c = 0; c < 4; c++)
         EXPECT_EQ(gl[c * 4 + r], m(r, c)) << "row " << r << " column " << c;
   // The translation stands in GL's fourth column.
   EXPECT_EQ(gl[12], 5.0f);
   EXPECT_EQ(gl[13], 6.0f);
   EXPECT_EQ(gl[14], 7.0f);
}

TEST_F(DglTest, MultMatrixAppliesAfterTheCurrentMatrix)
{
   // The current matrix times m: a point goes through m first, then the translation.
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   glTranslatef(10, 0, 0);
   dglMultMatrix(turnAndMove());

   GLfloat gl[16];
   glGetFloatv(GL_MODELVIEW_MATRIX, gl);
   // (1, 0, 0) turns to (0, 1, 0), moves by (5, 6, 7), then by (10, 0, 0).
   const F32 x = gl[0] * 1 + gl[12];
   const F32 y = gl[1] * 1 + gl[13];
   const F32 z = gl[2] * 1 + gl[14];
   EXPECT_EQ(x, 15.0f);
   EXPECT_EQ(y, 7.0f);
   EXPECT_EQ(z, 7.0f);
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
