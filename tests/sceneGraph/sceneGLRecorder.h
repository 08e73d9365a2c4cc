// A stand-in GL for the scene tests that run without a window: matrix modes and stacks that
// multiply like GL's (so the drawing layer's matrices read back what was set), and a log of the
// state calls a render pass makes (clip planes, culling, viewports). Installed per test; the
// stubs are restored after.
#pragma once

#include "platform/glApi.h"
#include <cstring>
#include <string>
#include <vector>

// Points entries of the GL function table at static stubs, which reach the recorder through
// `current` because a GL entry point carries no object. Matrix calls change the top of the stack
// that the mode selects, getFloatv reads the tops back, and clip plane, culling and viewport calls
// end in the log or in clipPlane. install() has to come before the code under test calls GL, and
// uninstall() before the recorder is destroyed, or `current` would dangle. One recorder is active
// at a time: a second install() takes over from the first.
struct SceneGLRecorder
{
   struct Matrix
   {
      GLdouble m[16]; ///< column by column, as GL keeps it
   };

   std::vector<Matrix> modelview{identity()};
   std::vector<Matrix> projection{identity()};
   GLenum mode = GL_MODELVIEW;
   std::vector<std::string> log; ///< state calls, in order
   GLdouble clipPlane[4] = {0, 0, 0, 0};

   static inline SceneGLRecorder* current = nullptr;

   static Matrix identity()
   {
      Matrix i{};
      i.m[0] = i.m[5] = i.m[10] = i.m[15] = 1;
      return i;
   }
   // Every mode other than GL_PROJECTION falls to the modelview stack. The back() is valid because
   // both stacks start with an identity and popMatrix keeps the last entry.
   Matrix& top() { return mode == GL_PROJECTION ? projection.back() : modelview.back(); }
   std::vector<Matrix>& stack() { return mode == GL_PROJECTION ? projection : modelview; }

   // Computes a = a * b, so the newer matrix applies to a vertex first, as in GL. Element c * 4 +
   // r is column c, row r. The sum goes into a separate matrix because a's old values are read
   // until the end.
   static void multiply(Matrix& a, const GLdouble* b)
   {
      Matrix out{};
      for (int c = 0; c < 4; c++)
         for (int r = 0; r < 4; r++)
            for (int k = 0; k < 4; k++)
               out.m[c * 4 + r] += a.m[k * 4 + r] * b[c * 4 + k];
      a = out;
   }

   static void APIENTRY matrixMode(GLenum m) { current->mode = m; }
   static void APIENTRY pushMatrix() { current->stack().push_back(current->top()); }
   static void APIENTRY popMatrix()
   {
      if (current->stack().size() > 1)
         current->stack().pop_back();
      else
         current->log.push_back("popMatrix underflow");
   }
   static void APIENTRY loadIdentity() { current->top() = identity(); }
   static void APIENTRY loadMatrixf(const GLfloat* m)
   {
      for (int i = 0; i < 16; i++)
         current->top().m[i] = m[i];
   }
   static void APIENTRY multMatrixf(const GLfloat* m)
   {
      GLdouble d[16];
      for (int i = 0; i < 16; i++)
         d[i] = m[i];
      multiply(current->top(), d);
   }
   // The -1 at index 11 (column 2, row 3) puts -z into w for the perspective divide. With l =
   // -0.1, r = 0.1 and n = 0.1 the x scale is 0.2 / 0.2 = 1, a 90 degree view.
   static void APIENTRY frustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
   {
      const GLdouble m[16] = {2 * n / (r - l), 0, 0, 0, 0, 2 * n / (t - b), 0, 0,
                              (r + l) / (r - l), (t + b) / (t - b), -(f + n) / (f - n), -1,
                              0, 0, -2 * f * n / (f - n), 0};
      multiply(current->top(), m);
   }
   static void APIENTRY ortho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
   {
      const GLdouble m[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -2 / (f - n), 0,
                              -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1};
      multiply(current->top(), m);
   }
   // Ignores the current mode: the name alone picks the stack, and any name but
   // GL_PROJECTION_MATRIX reads the modelview. The caller's buffer needs room for 16 floats.
   static void APIENTRY getFloatv(GLenum name, GLfloat* out)
   {
      const Matrix& m = name == GL_PROJECTION_MATRIX ? current->projection.back() : current->modelview.back();
      for (int i = 0; i < 16; i++)
         out[i] = GLfloat(m.m[i]);
   }
   static void APIENTRY viewport(GLint x, GLint y, GLsizei w, GLsizei h)
   {
      current->log.push_back("viewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) +
                             " " + std::to_string(h));
   }
   static void APIENTRY enable(GLenum cap)
   {
      if (cap == GL_CLIP_PLANE0)
         current->log.push_back("enable clip plane");
   }
   static void APIENTRY disable(GLenum cap)
   {
      if (cap == GL_CLIP_PLANE0)
         current->log.push_back("disable clip plane");
   }
   // Keeps the equation just as passed, without the modelview transform real GL applies, so a test
   // compares it with the numbers the caller gave. The plane's index is dropped.
   static void APIENTRY clipPlaneCall(GLenum, const GLdouble* equation)
   {
      std::memcpy(current->clipPlane, equation, sizeof(current->clipPlane));
   }
   static void APIENTRY cullFace(GLenum face) { current->log.push_back(face == GL_FRONT ? "cull front" : "cull back"); }

   template <typename F> static void point(U32 index, F function)
   {
      gGLEntries[index].active = gGLEntries[index].loaded = reinterpret_cast<GLProc>(function);
   }

   // uninstall() restores exactly these entries, so each one that install() sets must be listed
   // here too. One left out would go on calling a stub here after `current` is null.
   static constexpr U32 sEntries[] = {GLIndex_glMatrixMode,  GLIndex_glPushMatrix,  GLIndex_glPopMatrix,
                                      GLIndex_glLoadIdentity, GLIndex_glLoadMatrixf, GLIndex_glMultMatrixf,
                                      GLIndex_glFrustum,     GLIndex_glOrtho,       GLIndex_glGetFloatv,
                                      GLIndex_glViewport,    GLIndex_glEnable,      GLIndex_glDisable,
                                      GLIndex_glClipPlane,   GLIndex_glCullFace};

   void install()
   {
      current = this;
      point(GLIndex_glMatrixMode, matrixMode);
      point(GLIndex_glPushMatrix, pushMatrix);
      point(GLIndex_glPopMatrix, popMatrix);
      point(GLIndex_glLoadIdentity, loadIdentity);
      point(GLIndex_glLoadMatrixf, loadMatrixf);
      point(GLIndex_glMultMatrixf, multMatrixf);
      point(GLIndex_glFrustum, frustum);
      point(GLIndex_glOrtho, ortho);
      point(GLIndex_glGetFloatv, getFloatv);
      point(GLIndex_glViewport, viewport);
      point(GLIndex_glEnable, enable);
      point(GLIndex_glDisable, disable);
      point(GLIndex_glClipPlane, clipPlaneCall);
      point(GLIndex_glCullFace, cullFace);
   }

   static void uninstall()
   {
      for (U32 index : sEntries)
         gGLEntries[index].active = gGLEntries[index].loaded = GLBinding::getStub(index);
      current = nullptr;
   }
};
