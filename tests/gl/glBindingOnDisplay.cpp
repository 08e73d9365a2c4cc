// The binding against the real driver: a window and GL context made with SDL under Xvfb (the
// software rasteriser), the libraries bound by soname, extension detection and its report, calls
// through the table, and the outline mode drawing real pixels, also from an element buffer.
#include "glTestConsole.h"
#include "platform/glApi.h"
#include "platform/glOutline.h"
#include <SDL.h>

namespace
{
// Side of the square window in pixels. The projection set in SetUp spans the same 64 units, so one
// unit is one pixel and a coordinate of 4.5 falls on the centre of pixel 4.
const int Size = 64;

// The window lives for the whole suite while each test gets its own context, so GL state such as
// matrices, bindings and latched errors does not carry from one test to the next.
class GLDisplayTest : public GLConsoleTest
{
protected:
   static void SetUpTestSuite()
   {
      ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
      // SDL reads these attributes when it creates the window, so they have to be set before that
      // call.
      SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      sWindow = SDL_CreateWindow("gl binding", 0, 0, Size, Size, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      ASSERT_NE(sWindow, nullptr) << SDL_GetError();
   }

   static void TearDownTestSuite()
   {
      SDL_DestroyWindow(sWindow);
      SDL_Quit();
   }

   void SetUp() override
   {
      // The base class goes first: it empties sLines and hooks the collector, so the lines printed
      // while loading and detecting are there for the tests to look up.
      GLConsoleTest::SetUp();
      ASSERT_TRUE(GLBinding::loadLibraries(GLBinding::GLLibraryName, GLBinding::GLULibraryName));
      mContext = wglCreateContext(sWindow);
      ASSERT_NE(mContext, nullptr) << SDL_GetError();
      ASSERT_TRUE(wglMakeCurrent(sWindow, mContext));
      // Detection asks the driver for its strings, which needs a current context.
      ASSERT_TRUE(GLBinding::detectExtensions());
      glViewport(0, 0, Size, Size);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glOrtho(0, Size, 0, Size, -1, 1);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
   }

   // Undoes SetUp in reverse. The context is released before it is deleted, and the base class
   // comes last because it unloads the libraries.
   void TearDown() override
   {
      GLOutline::enableOutline(false);
      wglMakeCurrent(sWindow, nullptr);
      wglDeleteContext(mContext);
      GLConsoleTest::TearDown();
   }

   /// Red channel of a back-buffer pixel (read before any swap).
   static U8 redAt(int x, int y)
   {
      // Starts at zero, so a read that fails with a GL error counts as black.
      U8 rgba[4] = {};
      glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      return rgba[0];
   }

   // Also leaves red as the current colour, so whatever is drawn next reads back as 255 through
   // redAt.
   static void clearBlack()
   {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glColor3f(1, 0, 0);
   }

   static inline SDL_Window* sWindow = nullptr;
   GLContextHandle mContext = nullptr;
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

   // The second search starts at the first heading, so the test also fixes their order: enabled
   // before disabled.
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
   // Drops the earlier lines so that the message found below can only come from this call.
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
   // The slanted edge runs along x + y = 55. Pixel (20, 20) has its centre at 20.5 + 20.5 = 41,
   // inside; (60, 60) gives 121, outside.
   EXPECT_EQ(redAt(20, 20), 255);
   EXPECT_EQ(redAt(60, 60), 0);
   GLdouble x = 0, y = 0, z = 0;
   GLdouble model[16], projection[16];
   GLint viewport[4];
   glGetDoublev(GL_MODELVIEW_MATRIX, model);
   glGetDoublev(GL_PROJECTION_MATRIX, projection);
   glGetIntegerv(GL_VIEWPORT, viewport);
   // With an identity model matrix, x = 16 becomes 16 / 64 * 2 - 1 = -0.5, and the viewport maps
   // that back to (-0.5 + 1) * 32 = 16.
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
   // The bottom edge lies at y = 4.5, the centre line of pixel row 4.
   EXPECT_EQ(redAt(20, 4), 255) << "the bottom edge is drawn";

   // Indices in a bound element buffer: the wrapper reads them from the buffer.
   clearBlack();
   // The two leading zeros are padding. Reading from the start of the buffer would give 0, 0, 0, a
   // triangle without area and so without a left edge.
   const GLushort indices[] = {0, 0, 0, 1, 2};
   GLuint buffer = 0;
   glGenBuffersARB(1, &buffer);
   glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffer);
   glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, sizeof(indices), indices, GL_STATIC_DRAW_ARB);
   // While an element buffer is bound, the last argument is a byte offset: 2 * 2 = 4 bytes skips
   // the padding and leaves 0, 1, 2.
   glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, reinterpret_cast<const GLvoid*>(2 * sizeof(GLushort)));
   glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
   glDeleteBuffersARB(1, &buffer);
   EXPECT_EQ(redAt(20, 20), 0);
   EXPECT_EQ(redAt(4, 20), 255) << "the left edge is drawn";
   glDisableClientState(GL_VERTEX_ARRAY);
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

   // Outline mode must still be on here, since the clearing is checked as part of it; TearDown
   // turns it off.
   EXPECT_TRUE(wglSwapBuffers(sWindow));
   EXPECT_EQ(redAt(4, 20), 0) << "the back buffer is cleared after the swap";
}
