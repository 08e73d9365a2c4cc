// The binding against the real driver: a window and GL context made with SDL under Xvfb (the
// software rasteriser), the libraries bound by soname, extension detection and its report, calls
// through the table, and the outline mode drawing real pixels, also from an element buffer.
#include "glWindowTest.h"
#include "platform/glOutline.h"

namespace
{
class GLDisplayTest : public GLWindowTest
{
protected:
   void SetUp() override
   {
      GLWindowTest::SetUp();
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glOrtho(0, Size, 0, Size, -1, 1);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
   }

   void TearDown() override
   {
      GLOutline::enableOutline(false);
      GLWindowTest::TearDown();
   }

   /// Red channel of a back-buffer pixel (read before any swap).
   static U8 redAt(int x, int y)
   {
      U8 rgba[4] = {};
      glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      return rgba[0];
   }

   static void clearBlack()
   {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glColor3f(1, 0, 0);
   }
};

// A triangle with its inside around (20, 20) and its edges along the square's borders.
const GLfloat Triangle[] = {4.5f, 4.5f, 50.5f, 4.5f, 4.5f, 50.5f};
} // namespace

TEST_F(GLDisplayTest, BindsTheDriverAndReportsItsExtensions)
{
   EXPECT_FALSE(printed("You are missing some OpenGL functions.  That's bad."));
   EXPECT_FALSE(printed("You are missing some GLU functions.  That's bad."));
   EXPECT_FALSE(printed("You are missing some WGL Functions.  That's REALLY bad."));
   const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
   ASSERT_NE(version, nullptr);
   EXPECT_NE(gGLEntries[GLIndex_glGetString].loaded, GLBinding::getStub(GLIndex_glGetString));
   EXPECT_EQ(gGLEntries[GLIndex_glAllocateVertexBufferEXT].loaded, GLBinding::getStub(GLIndex_glAllocateVertexBufferEXT))
      << "the optional names are absent, and not reported";

   const size_t enabled = indexOf("OpenGL Init: Enabled Extensions");
   ASSERT_NE(enabled, std::string::npos);
   EXPECT_NE(indexOf("OpenGL Init: Disabled Extensions", enabled), std::string::npos);
   EXPECT_TRUE(gGLCaps.multitexture);
   EXPECT_GE(gGLCaps.textureUnits, 2);
   EXPECT_TRUE(gGLCaps.vertexBufferObjects);
   EXPECT_TRUE(printed("  ARB_multitexture (Max Texture Units: " + std::to_string(gGLCaps.textureUnits) + ")"));
   // Bound extension functions reach the driver.
   EXPECT_NE(gGLEntries[GLIndex_glActiveTextureARB].loaded, GLBinding::getStub(GLIndex_glActiveTextureARB));
   EXPECT_NE(gGLEntries[GLIndex_glBindBufferARB].loaded, GLBinding::getStub(GLIndex_glBindBufferARB));
   EXPECT_FALSE(printed("You are missing some OpenGL Extensions.  This is bad."));

   // This driver has no paletted textures: the entry stays a stub that says so.
   ASSERT_FALSE(gGLCaps.palettedTexture);
   sLines.clear();
   glColorTableEXT(GL_TEXTURE_2D, GL_RGBA, 256, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
   EXPECT_TRUE(printed("Could not load this GL function: glColorTableEXT"));
   EXPECT_STREQ(Con::getVariable("$PalettedTextureSupported"), "0");
}

TEST_F(GLDisplayTest, DrawsAndSwapsThroughTheTable)
{
   clearBlack();
   glBegin(GL_TRIANGLES);
   glVertex2f(4.5f, 4.5f);
   glVertex2f(50.5f, 4.5f);
   glVertex2f(4.5f, 50.5f);
   glEnd();
   EXPECT_EQ(redAt(20, 20), 255);
   EXPECT_EQ(redAt(60, 60), 0);
   GLdouble x = 0, y = 0, z = 0;
   GLdouble model[16], projection[16];
   GLint viewport[4];
   glGetDoublev(GL_MODELVIEW_MATRIX, model);
   glGetDoublev(GL_PROJECTION_MATRIX, projection);
   glGetIntegerv(GL_VIEWPORT, viewport);
   EXPECT_EQ(gluProject(16, 8, 0, model, projection, viewport, &x, &y, &z), GL_TRUE);
   EXPECT_NEAR(x, 16, 1e-6);
   EXPECT_TRUE(wglSwapBuffers(sWindow));
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLDisplayTest, OutlineDrawsEdgesOnlyAndClearsAfterTheSwap)
{
   GLOutline::enableOutline(true);
   clearBlack();
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(2, GL_FLOAT, 0, Triangle);
   glDrawArrays(GL_TRIANGLES, 0, 3);
   EXPECT_EQ(redAt(20, 20), 0) << "the inside stays empty";
   EXPECT_EQ(redAt(20, 4), 255) << "the bottom edge is drawn";

   // Indices in a bound element buffer: the wrapper reads them from the buffer.
   clearBlack();
   const GLushort indices[] = {0, 0, 0, 1, 2};
   GLuint buffer = 0;
   glGenBuffersARB(1, &buffer);
   glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffer);
   glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, sizeof(indices), indices, GL_STATIC_DRAW_ARB);
   glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, reinterpret_cast<const GLvoid*>(2 * sizeof(GLushort)));
   glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
   glDeleteBuffersARB(1, &buffer);
   EXPECT_EQ(redAt(20, 20), 0);
   EXPECT_EQ(redAt(4, 20), 255) << "the left edge is drawn";
   glDisableClientState(GL_VERTEX_ARRAY);
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

   EXPECT_TRUE(wglSwapBuffers(sWindow));
   EXPECT_EQ(redAt(4, 20), 0) << "the back buffer is cleared after the swap";
}
