// The outline and metrics wrappers and their script switches.
#include "platform/glOutline.h"
#include "platform/glApi.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/vector.h"
#include "platform/platform.h"

namespace
{
bool sOutlineOn = false;
bool sMetricsOn = false;
bool sThirdModeOn = false; // no operation sets it; it still takes part in the exclusion test
bool sCountersBound = false;

// Elements that do not complete a triangle are dropped by the division: 7 elements of GL_TRIANGLES
// give 2. A strip or fan of 6 gives 4, since each element after the second adds one. Other modes,
// quads included, add no triangles, though countDraw still counts the call as a primitive.
S32 trianglesOf(GLenum mode, GLsizei count)
{
   switch (mode)
   {
   case GL_TRIANGLES:
      return count / 3;
   case GL_TRIANGLE_STRIP:
   case GL_TRIANGLE_FAN:
      return count - 2;
   default:
      return 0;
   }
}

void countDraw(GLenum mode, GLsizei count)
{
   // The mask keeps the index inside the four-entry counter arrays whatever the category holds; 5
   // would count under 1.
   const U32 category = gGLCaps.countCategory & 3;
   gGLCaps.primCount[category] += 1;
   gGLCaps.triCount[category] += trianglesOf(mode, count);
}

void APIENTRY metricsDrawArrays(GLenum mode, GLint first, GLsizei count)
{
   countDraw(mode, count);
   // Going through the loaded pointer matters: while the mode is on, the active one leads back to
   // this wrapper.
   GL_LOADED(glDrawArrays)(mode, first, count);
}

void APIENTRY metricsDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
   countDraw(mode, count);
   GL_LOADED(glDrawElements)(mode, count, type, indices);
}

bool isLineMode(GLenum mode)
{
   return mode == GL_POINTS || mode == GL_LINES || mode == GL_LINE_LOOP || mode == GL_LINE_STRIP;
}

struct ArrayElements
{
   GLint first;
};

// Edge numbers count from 0 within the draw call, so first shifts them to array positions: with
// first 10, the pair (0, 1) emits elements 10 and 11.
void emitArrayPair(S32 a, S32 b, void* data)
{
   const GLint first = static_cast<ArrayElements*>(data)->first;
   GL_LOADED(glArrayElement)(first + a);
   GL_LOADED(glArrayElement)(first + b);
}

void APIENTRY outlineDrawArrays(GLenum mode, GLint first, GLsizei count)
{
   // Points and lines have no faces to outline and pass through unchanged. A polygon's outline is
   // the loop through its vertices, so one GL_LINE_LOOP call replaces the edge walk, which has no
   // case for GL_POLYGON.
   if (isLineMode(mode) || mode == GL_POLYGON)
   {
      GL_LOADED(glDrawArrays)(mode == GL_POLYGON ? GL_LINE_LOOP : mode, first, count);
      return;
   }
   ArrayElements elements = {first};
   glBegin(GL_LINES);
   GLOutline::forEachEdge(mode, count, emitArrayPair, &elements);
   glEnd();
}

struct IndexElements
{
   const U8* indices;
   GLenum type;
};

// Fetches the k-th index, widened to GLint. The wider types are copied out bytewise because the
// index data may start at an address not aligned for them. A type that is neither byte nor short
// is read as 32 bits, and indexSize must keep to the same widths.
GLint indexAt(const IndexElements& elements, S32 k)
{
   switch (elements.type)
   {
   case GL_UNSIGNED_BYTE:
      return elements.indices[k];
   case GL_UNSIGNED_SHORT:
   {
      U16 value;
      Platform::memcpy(&value, elements.indices + k * 2, 2);
      return value;
   }
   default:
   {
      U32 value;
      Platform::memcpy(&value, elements.indices + k * 4, 4);
      return GLint(value);
   }
   }
}

void emitIndexPair(S32 a, S32 b, void* data)
{
   const IndexElements& elements = *static_cast<IndexElements*>(data);
   GL_LOADED(glArrayElement)(indexAt(elements, a));
   GL_LOADED(glArrayElement)(indexAt(elements, b));
}

U32 indexSize(GLenum type)
{
   return type == GL_UNSIGNED_BYTE ? 1 : type == GL_UNSIGNED_SHORT ? 2 : 4;
}

void APIENTRY outlineDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
   if (isLineMode(mode) || mode == GL_POLYGON)
   {
      GL_LOADED(glDrawElements)(mode == GL_POLYGON ? GL_LINE_LOOP : mode, count, type, indices);
      return;
   }
   // With an element buffer bound, indices is an offset into that buffer, not memory: the
   // indices are read back from the buffer first.
   Vector<U8> copy;
   const U8* source = static_cast<const U8*>(indices);
   GLint elementBuffer = 0;
   // Without the buffer extension the query is skipped, elementBuffer stays 0 and indices is taken
   // as client memory. The count test also keeps a negative count from reaching setSize below. All
   // this has to come before glBegin, because GL allows neither queries nor buffer reads between
   // glBegin and glEnd.
   if (gGLCaps.vertexBufferObjects && count > 0)
      glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB, &elementBuffer);
   if (elementBuffer != 0)
   {
      copy.setSize(U32(count) * indexSize(type));
      // Zeros stand where a failed read leaves nothing, so no stray index reaches the driver.
      Platform::memset(copy.address(), 0, copy.size());
      glGetBufferSubDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, reinterpret_cast<GLintptrARB>(indices), copy.size(),
                            copy.address());
      source = copy.address();
   }
   IndexElements elements = {source, type};
   glBegin(GL_LINES);
   // A null pointer with no element buffer bound leaves an empty glBegin and glEnd pair.
   if (source)
      GLOutline::forEachEdge(mode, count, emitIndexPair, &elements);
   glEnd();
}

GLboolean outlineSwapBuffers(GLWindowHandle window)
{
   const GLboolean result = GL_LOADED(wglSwapBuffers)(window);
   // Edges cover little of the screen, so without a clear the lines of earlier frames would show
   // through. It follows the swap so that it prepares the buffer the next frame is drawn into.
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   return result;
}

void pointAt(U32 index, GLProc wrapper)
{
   // Only active changes; loaded keeps the driver's function, which the wrappers call and restore
   // puts back.
   gGLEntries[index].active = wrapper;
}

void restore(U32 index)
{
   gGLEntries[index].active = gGLEntries[index].loaded;
}

/// The common switch: nothing when the state is already the asked one, or when on is asked
/// while another mode is on.
void switchMode(bool& flag, bool enable, void (*install)())
{
   // After a rebinding of the table the flag is still set, so asking for on again ends here;
   // switching off and then on installs the wrappers anew.
   if (enable == flag)
      return;
   if (enable && (sOutlineOn || sMetricsOn || sThirdModeOn))
      return;
   flag = enable;
   if (enable)
      install();
   else
   {
      // One path serves both modes, so the swap entry is reset even after metrics mode, which does
      // not redirect it.
      restore(GLIndex_glDrawArrays);
      restore(GLIndex_glDrawElements);
      restore(GLIndex_wglSwapBuffers);
   }
}

void installOutline()
{
   pointAt(GLIndex_glDrawArrays, reinterpret_cast<GLProc>(&outlineDrawArrays));
   pointAt(GLIndex_glDrawElements, reinterpret_cast<GLProc>(&outlineDrawElements));
   pointAt(GLIndex_wglSwapBuffers, reinterpret_cast<GLProc>(&outlineSwapBuffers));
}

void installMetrics()
{
   pointAt(GLIndex_glDrawArrays, reinterpret_cast<GLProc>(&metricsDrawArrays));
   pointAt(GLIndex_glDrawElements, reinterpret_cast<GLProc>(&metricsDrawElements));
}

void bindCounters()
{
   static const char* const triNames[4] = {"$OpenGL::triCount0", "$OpenGL::triCount1", "$OpenGL::triCount2",
                                           "$OpenGL::triCount3"};
   static const char* const primNames[4] = {"$OpenGL::primCount0", "$OpenGL::primCount1",
                                            "$OpenGL::primCount2", "$OpenGL::primCount3"};
   for (U32 i = 0; i < 4; i++)
   {
      Con::addVariable(triNames[i], TypeS32, &gGLCaps.triCount[i]);
      Con::addVariable(primNames[i], TypeS32, &gGLCaps.primCount[i]);
   }
}
} // namespace

namespace GLOutline
{
void enableOutline(bool enable)
{
   switchMode(sOutlineOn, enable, installOutline);
}

void enableMetrics(bool enable)
{
   // Binding comes before the switch, so the script variables exist even when the mode is refused
   // or the call asks for off.
   if (!sCountersBound)
   {
      sCountersBound = true;
      bindCounters();
   }
   switchMode(sMetricsOn, enable, installMetrics);
}

bool isOutlineOn()
{
   return sOutlineOn;
}

bool isMetricsOn()
{
   return sMetricsOn;
}

void forEachEdge(U32 mode, S32 n, void (*pair)(S32 a, S32 b, void* data), void* data)
{
   switch (mode)
   {
   case GL_TRIANGLES:
      if (n >= 3)
         for (S32 b = 0; b + 3 <= n; b += 3)
         {
            pair(b, b + 1, data);
            pair(b + 1, b + 2, data);
            pair(b, b + 2, data);
         }
      break;
   // Each edge is given once, shared ones too: n = 4 gives 0-1, 0-2, 1-2, 1-3 and 2-3. The inner
   // test drops the pair that would reach past the last element.
   case GL_TRIANGLE_STRIP:
      if (n >= 2)
         for (S32 i = 0; i <= n - 2; i++)
         {
            pair(i, i + 1, data);
            if (i + 2 != n)
               pair(i, i + 2, data);
         }
      break;
   // Each step gives a spoke from element 0 and the rim edge to the next element; the last has no
   // rim edge. For n = 4 that is 0-1, 1-2, 0-2, 2-3 and 0-3.
   case GL_TRIANGLE_FAN:
      if (n >= 2)
         for (S32 i = 1; i <= n - 1; i++)
         {
            pair(0, i, data);
            if (i != n - 1)
               pair(i, i + 1, data);
         }
      break;
   case GL_QUADS:
      if (n >= 4)
         for (S32 b = 0; b + 4 <= n; b += 4)
         {
            pair(b, b + 1, data);
            pair(b + 1, b + 2, data);
            pair(b + 2, b + 3, data);
            pair(b, b + 3, data);
         }
      break;
   // The first rung is drawn once, then each quad adds its two rails and its far rung, so
   // neighbours do not repeat the shared one. n = 6 gives 7 edges, and an odd last element is
   // ignored.
   case GL_QUAD_STRIP:
      if (n >= 4)
      {
         pair(0, 1, data);
         for (S32 k = 0; k < (n - 2) / 2; k++)
         {
            pair(2 * k, 2 * k + 2, data);
            pair(2 * k + 1, 2 * k + 3, data);
            pair(2 * k + 2, 2 * k + 3, data);
         }
      }
      break;
   default:
      break;
   }
}
} // namespace GLOutline

ConsoleFunction(GLEnableOutline, void, 2, 2)
{
   GLOutline::enableOutline(Platform::atob(argv[1]));
}

ConsoleFunction(GLEnableMetrics, void, 2, 2)
{
   GLOutline::enableMetrics(Platform::atob(argv[1]));
}
