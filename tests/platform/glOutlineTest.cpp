// Outline and metrics modes over a table whose drawing entries record their calls: the edge
// rules per primitive mode, the counters, the exclusion of the modes, and that indices in a
// bound element buffer are read from the buffer, never as memory.
#include "glTestConsole.h"
#include "console/consoleFunctions.h"
#include "platform/glApi.h"
#include "platform/glOutline.h"
#include <string>

namespace
{
// Transcript of the fake entries' calls, in order and parted by blanks, such as "begin 0 1 end".
std::string sCalls;
// The name reported as the bound element buffer; 0 means none, so draw calls then take their
// indices from memory.
GLint sElementBuffer = 0;
std::vector<U16> sBufferIndices;

void record(const std::string& call)
{
   sCalls += (sCalls.empty() ? "" : " ") + call;
}

// A begin with a mode other than GL_LINES is written as "begin?", which no expected transcript
// contains, so the mode is checked without a check of its own.
void APIENTRY testBegin(GLenum mode)
{
   record(mode == GL_LINES ? "begin" : "begin?");
}
void APIENTRY testEnd()
{
   record("end");
}
void APIENTRY testArrayElement(GLint i)
{
   record(std::to_string(i));
}
void APIENTRY testDrawArrays(GLenum mode, GLint first, GLsizei count)
{
   record("arrays:" + std::to_string(mode) + "," + std::to_string(first) + "," + std::to_string(count));
}
void APIENTRY testDrawElements(GLenum mode, GLsizei count, GLenum, const GLvoid*)
{
   record("elements:" + std::to_string(mode) + "," + std::to_string(count));
}
// Demands exactly colour and depth together; a mask with more or fewer bits is recorded as
// "clear?" and fails the comparison.
void APIENTRY testClear(GLbitfield mask)
{
   record(mask == (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) ? "clear" : "clear?");
}
GLboolean testSwapBuffers(GLWindowHandle)
{
   record("swap");
   return GL_TRUE;
}
void APIENTRY testGetIntegerv(GLenum name, GLint* value)
{
   *value = name == GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB ? sElementBuffer : 0;
}
// offset and size are in bytes and are not checked, so a test's draw must stay within
// sBufferIndices.
void APIENTRY testGetBufferSubData(GLenum, GLintptrARB offset, GLsizeiptrARB size, GLvoid* data)
{
   std::memcpy(data, reinterpret_cast<const U8*>(sBufferIndices.data()) + offset, size_t(size));
}

class GLOutlineTest : public GLConsoleTest
{
protected:
   void SetUp() override
   {
      GLConsoleTest::SetUp();
      sCalls.clear();
      sElementBuffer = 0;
      // The fakes have to be in the table before a test turns a mode on, because a mode's wrappers
      // pass calls on to the entries they find behind them.
      fake(GLIndex_glBegin, testBegin);
      fake(GLIndex_glEnd, testEnd);
      fake(GLIndex_glArrayElement, testArrayElement);
      fake(GLIndex_glDrawArrays, testDrawArrays);
      fake(GLIndex_glDrawElements, testDrawElements);
      fake(GLIndex_glClear, testClear);
      fake(GLIndex_wglSwapBuffers, testSwapBuffers);
      fake(GLIndex_glGetIntegerv, testGetIntegerv);
      fake(GLIndex_glGetBufferSubDataARB, testGetBufferSubData);
   }

   void TearDown() override
   {
      // Both modes and the capability flag are global and would carry over into the next test, so
      // they are reset before the base class takes down the table.
      GLOutline::enableOutline(false);
      GLOutline::enableMetrics(false);
      gGLCaps.vertexBufferObjects = false;
      GLConsoleTest::TearDown();
   }

   // Empties the transcript first, so the result holds the calls of this one draw.
   static std::string drawArrays(GLenum mode, GLint first, GLsizei count)
   {
      sCalls.clear();
      glDrawArrays(mode, first, count);
      return sCalls;
   }
};
} // namespace

TEST_F(GLOutlineTest, EdgesPerPrimitiveMode)
{
   GLOutline::enableOutline(true);
   struct Case
   {
      GLenum mode;
      GLint first;
      GLsizei count;
      const char* calls;
   };
   // Edges shared by neighbours are drawn once: a strip of 4 gives 0-1, then 0-2 and 1-2, then 1-3
   // and 2-3, five edges for two triangles. Leftover vertices are dropped, so 4 vertices from 10
   // on make the one triangle 10, 11, 12, and 6 vertices of GL_QUADS make one quad. Too few
   // vertices still give an empty begin and end. Line modes pass straight through.
   const Case cases[] = {
      {GL_TRIANGLES, 10, 4, "begin 10 11 11 12 10 12 end"},
      {GL_TRIANGLES, 0, 2, "begin end"},
      {GL_TRIANGLE_STRIP, 0, 4, "begin 0 1 0 2 1 2 1 3 2 3 end"},
      {GL_TRIANGLE_FAN, 0, 4, "begin 0 1 1 2 0 2 2 3 0 3 end"},
      {GL_QUADS, 0, 6, "begin 0 1 1 2 2 3 0 3 end"},
      {GL_QUAD_STRIP, 0, 6, "begin 0 1 0 2 1 3 2 3 2 4 3 5 4 5 end"},
      {GL_QUAD_STRIP, 0, 3, "begin end"},
      {GL_LINES, 3, 4, "arrays:1,3,4"},
      {GL_POLYGON, 0, 5, "arrays:2,0,5"}, // drawn as a line loop
   };
   for (const Case& c : cases)
      EXPECT_EQ(drawArrays(c.mode, c.first, c.count), c.calls) << "mode " << c.mode << " count " << c.count;
}

TEST_F(GLOutlineTest, ElementIndicesByTypeAndFromABoundBuffer)
{
   GLOutline::enableOutline(true);
   const U8 bytes[] = {7, 8, 9};
   glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, bytes);
   EXPECT_EQ(sCalls, "begin 7 8 8 9 7 9 end");

   // 70000 doesn't fit in 16 bits, so reading or passing on the index as a short would change it
   // to 4464.
   const U32 words[] = {70000, 1, 2};
   sCalls.clear();
   glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, words);
   EXPECT_EQ(sCalls, "begin 70000 1 1 2 70000 2 end");

   // Bound element buffer: the pointer argument is an offset (here 4 bytes, index 2 on).
   gGLCaps.vertexBufferObjects = true;
   // Any name but 0 will do. Together with vertexBufferObjects it makes the wrapper fetch the
   // indices through glGetBufferSubDataARB.
   sElementBuffer = 3;
   sBufferIndices = {0, 0, 40, 41, 42};
   sCalls.clear();
   // Byte offset 4 over 2-byte indices skips the two zeros and starts at 40. Three indices take 6
   // bytes, ending exactly at the buffer's 10. Used as an address, the 4 would be an invalid read.
   glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, reinterpret_cast<const GLvoid*>(4));
   EXPECT_EQ(sCalls, "begin 40 41 41 42 40 42 end");
}

TEST_F(GLOutlineTest, SwapClearsTheFrameAndOffRestoresTheEntries)
{
   GLOutline::enableOutline(true);
   EXPECT_TRUE(wglSwapBuffers(nullptr));
   // The clear has to follow the swap; before it, the frame would be wiped without having been
   // shown.
   EXPECT_EQ(sCalls, "swap clear");
   GLOutline::enableOutline(false);
   // Turning the mode off brings back the fakes that were there before, not the stubs: the draw
   // arrives unchanged, with mode 4 for GL_TRIANGLES.
   EXPECT_EQ(drawArrays(GL_TRIANGLES, 0, 3), "arrays:4,0,3");
   sCalls.clear();
   wglSwapBuffers(nullptr);
   EXPECT_EQ(sCalls, "swap");
}

TEST_F(GLOutlineTest, MetricsCountPerCategory)
{
   GLOutline::enableMetrics(true);
   for (U32 i = 0; i < 4; i++)
      gGLCaps.triCount[i] = gGLCaps.primCount[i] = 0;
   gGLCaps.countCategory = 1;
   // Counting doesn't alter the draw, which still reaches the entry with the same arguments.
   EXPECT_EQ(drawArrays(GL_TRIANGLE_STRIP, 0, 10), "arrays:5,0,10");
   // The null index pointer works because the counters need just mode and count, and the fake
   // doesn't read it.
   glDrawElements(GL_TRIANGLES, 7, GL_UNSIGNED_SHORT, nullptr);
   glDrawArrays(GL_LINES, 0, 8);
   EXPECT_EQ(gGLCaps.primCount[1], 3);
   // The strip of 10 gives 10 - 2 = 8 triangles and the 7 indices give 7 / 3 = 2, the odd one
   // ignored. The lines add no triangle but do count as a primitive, hence 3 above. Category 0
   // stays untouched.
   EXPECT_EQ(gGLCaps.triCount[1], 8 + 2);
   EXPECT_STREQ(Con::getVariable("$OpenGL::triCount1"), "10");
   EXPECT_STREQ(Con::getVariable("$OpenGL::primCount1"), "3");
   EXPECT_EQ(gGLCaps.primCount[0], 0);
   gGLCaps.countCategory = 0;
}

// The mode that is on wins: the request for metrics is ignored without an error, and draws keep
// coming out as edges.
TEST_F(GLOutlineTest, ModesExcludeEachOther)
{
   GLOutline::enableOutline(true);
   GLOutline::enableMetrics(true);
   EXPECT_TRUE(GLOutline::isOutlineOn());
   EXPECT_FALSE(GLOutline::isMetricsOn());
   EXPECT_EQ(drawArrays(GL_TRIANGLES, 0, 3), "begin 0 1 1 2 0 2 end");
}

TEST_F(GLOutlineTest, ScriptSwitches)
{
   // The first element is the function's name, so the count of 2 includes it. "1", "true" and
   // "false" are all understood as booleans.
   const char* on[] = {"GLEnableOutline", "1"};
   Con::execute(2, on);
   EXPECT_TRUE(GLOutline::isOutlineOn());
   const char* off[] = {"GLEnableOutline", "false"};
   Con::execute(2, off);
   EXPECT_FALSE(GLOutline::isOutlineOn());
   const char* metrics[] = {"GLEnableMetrics", "true"};
   Con::execute(2, metrics);
   // Metrics can start here because the outline was switched off just before.
   EXPECT_TRUE(GLOutline::isMetricsOn());
}
