// A recording GL for the shape drawing tests that run without a window. It keeps the state a
// shape draw touches, the way GL keeps it: capabilities, per texture unit the texturing and
// coordinate-generation switches, environment mode, combine settings, bound texture and texture
// matrix; client arrays; blending, depth writes, front face, colour; the modelview, projection
// and texture matrix stacks (multiplied like GL's). Every draw call is logged with the state it
// draws in, so tests read what reached the screen; state() is a comparable copy of everything
// (a draw must leave it as it found it). Installed per test, stubs restored after; an entry a
// draw calls that the recorder lacks reaches its stub, which prints "Could not load this GL
// function" to the console.
#pragma once

#include "platform/glApi.h"
#include <cstring>
#include <map>
#include <string>
#include <vector>

struct TSGLRecorder
{
   struct Matrix
   {
      // The element at row r and column c is m[c * 4 + r], so a translation sits in m[12] to
      // m[14].
      GLdouble m[16]; ///< column by column
      // The comparison is bit for bit: a rounding difference in the last place, or 0.0 against
      // -0.0, makes two matrices unequal. A draw therefore matches by popping back to the saved
      // matrix, not by undoing its arithmetic.
      bool operator==(const Matrix& o) const { return std::memcmp(m, o.m, sizeof(m)) == 0; }
   };

   struct Unit
   {
      bool texture2D = false;
      bool genS = false, genT = false;
      GLint envMode = GL_MODULATE;
      // Values set through texEnvi are kept as given, those set through texEnvf as hundredths, so
      // a reader must know which call set an entry.
      std::map<GLenum, GLint> env; ///< combine settings
      GLuint bound = 0;
      bool coordArray = false;
      // The stack starts with one identity because the matrix entries work on back(), which needs
      // a non-empty vector. Comparing units compares the whole stack, both its depth and its
      // contents.
      std::vector<Matrix> textureMatrix{identity()};
      bool operator==(const Unit& o) const
      {
         // The bound texture is not state a draw puts back.
         return texture2D == o.texture2D && genS == o.genS && genT == o.genT && envMode == o.envMode &&
                coordArray == o.coordArray && textureMatrix == o.textureMatrix;
      }
   };

   /// Everything a draw must put back.
   struct State
   {
      // A capability that is missing here counts as off. Reading one with operator[] inserts it as
      // false, which is why states are compared through enabledSet() and not through this map.
      std::map<GLenum, bool> enabled;
      // The unit numbers index this array unchecked, so tests and drawing code must stay within
      // units 0 to 3.
      Unit units[4];
      // GL selects the unit for texturing state and the unit for coordinate arrays separately. The
      // first steers binds, switches and texture matrices, the second steers setClient and
      // texCoordPointer.
      GLint activeUnit = 0, clientUnit = 0;
      bool vertexArray = false, normalArray = false, colorArray = false;
      GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
      bool depthMask = true;
      GLenum frontFace = GL_CCW;
      GLenum matrixMode = GL_MODELVIEW;
      size_t modelviewDepth = 1, projectionDepth = 1;
      bool operator==(const State& o) const
      {
         for (int i = 0; i < 4; i++)
            if (!(units[i] == o.units[i]))
               return false;
         return enabledSet() == o.enabledSet() && activeUnit == o.activeUnit && clientUnit == o.clientUnit &&
                vertexArray == o.vertexArray && normalArray == o.normalArray && colorArray == o.colorArray &&
                blendSrc == o.blendSrc &&
                blendDst == o.blendDst && depthMask == o.depthMask && frontFace == o.frontFace &&
                matrixMode == o.matrixMode && modelviewDepth == o.modelviewDepth &&
                projectionDepth == o.projectionDepth;
      }
      // Keeps just the capabilities that are on, so one that was never touched equals one that was
      // switched on and off again. Without this, merely asking isEnabled(GL_BLEND) would make the
      // state differ from an earlier copy.
      std::map<GLenum, bool> enabledSet() const
      {
         std::map<GLenum, bool> on;
         for (auto& [cap, value] : enabled)
            if (value)
               on[cap] = true;
         return on;
      }
   };

   /// One draw call and the state it drew in.
   struct Draw
   {
      GLenum mode;
      GLsizei count;
      // The index, vertex and coordinate pointers are the caller's own and nothing is copied from
      // them. A test has to read through them while those buffers still hold what was drawn.
      const GLushort* indices; ///< null for glDrawArrays
      const GLfloat* vertices;
      const GLfloat* texCoords; ///< unit 0's array
      GLuint texture;           ///< unit 0's bound texture
      bool textured;            ///< unit 0 textured
      bool blend;
      GLenum blendSrc, blendDst;
      bool depthMask;
      GLfloat color[4];
      // The top of the modelview stack is copied at the time of the draw, so later pushes, pops
      // and loads do not alter it.
      Matrix modelview;
      bool lighting;
   };

   State s;
   std::vector<Matrix> modelview{identity()};
   std::vector<Matrix> projection{identity()};
   std::vector<Draw> draws;
   std::vector<std::string> log; ///< pushes, pops, binds and material colours, in order
   GLfloat color[4] = {1, 1, 1, 1};
   GLfloat materialColor[4] = {1, 1, 1, 1};
   // This is the address given to vertexPointer; the switch of the same name in State tells
   // whether the array is enabled. A recorded draw takes the address whether or not the switch is
   // on.
   const GLfloat* vertexArray = nullptr;
   const GLfloat* texPointer[4] = {nullptr, nullptr, nullptr, nullptr};
   // This is the answer to GL_MAX_TEXTURE_UNITS_ARB. A test may lower it, but above 4 it would
   // invite drawing code to select units beyond the arrays here.
   GLint maxTextureUnits = 4;
   U32 pushes = 0, pops = 0, colorCalls = 0, lockCalls = 0;

   // GL entries are plain functions with no object argument, so they find their recorder through
   // this pointer. One recorder can be current at a time, and it must stay alive until
   // uninstall().
   static inline TSGLRecorder* current = nullptr;

   static Matrix identity()
   {
      Matrix i{};
      i.m[0] = i.m[5] = i.m[10] = i.m[15] = 1;
      return i;
   }
   // Picks the stack that the matrix entries act on. Texture matrices belong to the active unit,
   // so selecting another unit changes the stack even when the matrix mode stays the same.
   std::vector<Matrix>& stack()
   {
      if (s.matrixMode == GL_PROJECTION)
         return projection;
      if (s.matrixMode == GL_TEXTURE)
         return s.units[s.activeUnit].textureMatrix;
      return modelview;
   }
   Unit& unit() { return s.units[s.activeUnit]; }
   // Replaces a with a times b, the order GL uses, so the newest matrix acts on a vertex first.
   // After a move by 10 and then a scale by 2, x = 1 lands at 1 * 2 + 10 = 12. The product is
   // built in out because the elements of a are still being read.
   static void multiply(Matrix& a, const GLdouble* b)
   {
      Matrix out{};
      for (int c = 0; c < 4; c++)
         for (int r = 0; r < 4; r++)
            for (int k = 0; k < 4; k++)
               out.m[c * 4 + r] += a.m[k * 4 + r] * b[c * 4 + k];
      a = out;
   }
   static void multiplyf(const GLfloat* m)
   {
      GLdouble d[16];
      for (int i = 0; i < 16; i++)
         d[i] = m[i];
      multiply(current->stack().back(), d);
   }
   static bool isTextureCap(GLenum cap)
   {
      return cap == GL_TEXTURE_2D || cap == GL_TEXTURE_GEN_S || cap == GL_TEXTURE_GEN_T;
   }
   // The texturing and coordinate-generation switches belong to the active unit; other
   // capabilities are shared by all units.
   static void setCap(GLenum cap, bool on)
   {
      Unit& u = current->unit();
      if (cap == GL_TEXTURE_2D)
         u.texture2D = on;
      else if (cap == GL_TEXTURE_GEN_S)
         u.genS = on;
      else if (cap == GL_TEXTURE_GEN_T)
         u.genT = on;
      else
         current->s.enabled[cap] = on;
   }
   static void setClient(GLenum array, bool on)
   {
      if (array == GL_VERTEX_ARRAY)
         current->s.vertexArray = on;
      else if (array == GL_NORMAL_ARRAY)
         current->s.normalArray = on;
      else if (array == GL_COLOR_ARRAY)
         current->s.colorArray = on;
      else if (array == GL_TEXTURE_COORD_ARRAY)
         current->s.units[current->s.clientUnit].coordArray = on;
   }
   void recordDraw(GLenum mode, GLsizei count, const GLushort* indices)
   {
      // The values follow the order of Draw's members, so a member added or moved there has to be
      // matched here.
      Draw d{mode,
             count,
             indices,
             vertexArray,
             texPointer[0],
             s.units[0].bound,
             s.units[0].texture2D,
             s.enabled[GL_BLEND],
             s.blendSrc,
             s.blendDst,
             s.depthMask,
             {color[0], color[1], color[2], color[3]},
             modelview.back(),
             s.enabled[GL_LIGHTING]};
      draws.push_back(d);
   }

   // ---- the entries ----
   static void APIENTRY enable(GLenum cap) { setCap(cap, true); }
   static void APIENTRY disable(GLenum cap) { setCap(cap, false); }
   static GLboolean APIENTRY isEnabled(GLenum cap)
   {
      if (cap == GL_TEXTURE_2D)
         return current->unit().texture2D;
      return current->s.enabled[cap];
   }
   static void APIENTRY enableClientState(GLenum array) { setClient(array, true); }
   static void APIENTRY disableClientState(GLenum array) { setClient(array, false); }
   static void APIENTRY activeTexture(GLenum unit) { current->s.activeUnit = GLint(unit - GL_TEXTURE0_ARB); }
   static void APIENTRY clientActiveTexture(GLenum unit) { current->s.clientUnit = GLint(unit - GL_TEXTURE0_ARB); }
   static void APIENTRY bindTexture(GLenum, GLuint name)
   {
      current->unit().bound = name;
      // The entry reads as unit and then name: texture 7 bound on unit 1 logs "bind 1 7".
      current->log.push_back("bind " + std::to_string(current->s.activeUnit) + " " + std::to_string(name));
   }
   static void APIENTRY texEnvi(GLenum, GLenum name, GLint value)
   {
      if (name == GL_TEXTURE_ENV_MODE)
         current->unit().envMode = value;
      else
         current->unit().env[name] = value;
   }
   // Stored as whole hundredths with the rest cut off, so 0.5 becomes 50 and a scale of 2 becomes
   // 200.
   static void APIENTRY texEnvf(GLenum, GLenum name, GLfloat value) { current->unit().env[name] = GLint(value * 100); }
   static void APIENTRY texEnvfv(GLenum, GLenum, const GLfloat*) {}
   static void APIENTRY texGeni(GLenum, GLenum, GLint) {}
   static void APIENTRY texParameteri(GLenum, GLenum, GLint) {}
   static void APIENTRY blendFunc(GLenum src, GLenum dst)
   {
      current->s.blendSrc = src;
      current->s.blendDst = dst;
   }
   static void APIENTRY depthMask(GLboolean on) { current->s.depthMask = on != 0; }
   static void APIENTRY frontFace(GLenum face) { current->s.frontFace = face; }
   static void APIENTRY color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
   {
      const GLfloat c[4] = {r, g, b, a};
      std::memcpy(current->color, c, sizeof(c));
      current->colorCalls++;
   }
   // Copies 16 bytes, which is four floats, so c must point to four values. The face and the
   // parameter name are ignored and the latest call wins.
   static void APIENTRY materialfv(GLenum, GLenum, const GLfloat* c) { std::memcpy(current->materialColor, c, 16); }
   static void APIENTRY matrixMode(GLenum mode) { current->s.matrixMode = mode; }
   static void APIENTRY pushMatrix()
   {
      // Like GL, a push duplicates the top, so the current matrix is unchanged until something
      // multiplies or loads it.
      current->stack().push_back(current->stack().back());
      // Pushes and pops on the projection and texture stacks are left out of the counters and of
      // these log entries.
      if (current->s.matrixMode == GL_MODELVIEW)
      {
         current->pushes++;
         current->log.push_back("push");
      }
   }
   static void APIENTRY popMatrix()
   {
      // The last matrix is never removed, since back() on an empty stack would be undefined. An
      // extra pop is logged as an underflow, and in modelview mode it still counts and logs as a
      // pop too.
      if (current->stack().size() > 1)
         current->stack().pop_back();
      else
         current->log.push_back("pop underflow");
      if (current->s.matrixMode == GL_MODELVIEW)
      {
         current->pops++;
         current->log.push_back("pop");
      }
   }
   static void APIENTRY loadIdentity() { current->stack().back() = identity(); }
   static void APIENTRY loadMatrixf(const GLfloat* m)
   {
      for (int i = 0; i < 16; i++)
         current->stack().back().m[i] = m[i];
   }
   static void APIENTRY multMatrixf(const GLfloat* m) { multiplyf(m); }
   static void APIENTRY scalef(GLfloat x, GLfloat y, GLfloat z)
   {
      const GLfloat m[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
      multiplyf(m);
   }
   static void APIENTRY frustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
   {
      // Written column by column. The -1 makes the clip w equal to -z. With n = 1 and f = 3 the
      // depth terms are -2 and -3: z = -1 gives (2 - 3) / 1 = -1 and z = -3 gives (6 - 3) / 3 = 1.
      // Opposite planes must differ, or the divisions are by zero.
      const GLdouble m[16] = {2 * n / (r - l), 0, 0, 0, 0, 2 * n / (t - b), 0, 0,
                              (r + l) / (r - l), (t + b) / (t - b), -(f + n) / (f - n), -1,
                              0, 0, -2 * f * n / (f - n), 0};
      multiply(current->stack().back(), m);
   }
   static void APIENTRY ortho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
   {
      // The last column holds the offsets and w stays 1. With l = 0 and r = 800, x = 0 maps to -1
      // and x = 800 to 2 - 1 = 1.
      const GLdouble m[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -2 / (f - n), 0,
                              -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1};
      multiply(current->stack().back(), m);
   }
   static void APIENTRY getFloatv(GLenum name, GLfloat* out)
   {
      // A name other than the projection matrix is answered with the modelview matrix. Sixteen
      // floats are written whatever the name, so out needs room for them.
      const Matrix& m = name == GL_PROJECTION_MATRIX ? current->projection.back() : current->modelview.back();
      for (int i = 0; i < 16; i++)
         out[i] = GLfloat(m.m[i]);
   }
   static void APIENTRY getIntegerv(GLenum name, GLint* out)
   {
      if (name == GL_MAX_TEXTURE_UNITS_ARB)
         *out = current->maxTextureUnits;
      else
         *out = 0;
   }
   static void APIENTRY vertexPointer(GLint, GLenum, GLsizei, const void* p)
   {
      current->vertexArray = static_cast<const GLfloat*>(p);
   }
   static void APIENTRY normalPointer(GLenum, GLsizei, const void*) {}
   static void APIENTRY colorPointer(GLint, GLenum, GLsizei, const void*) {}
   static void APIENTRY texCoordPointer(GLint, GLenum, GLsizei, const void* p)
   {
      // Filed under the client unit, not the active one, so a multitexturing draw must call
      // clientActiveTexture before it sets each pointer.
      current->texPointer[current->s.clientUnit] = static_cast<const GLfloat*>(p);
   }
   static void APIENTRY drawElements(GLenum mode, GLsizei count, GLenum, const void* indices)
   {
      // The index type argument is dropped and the indices are read as unsigned shorts, so a draw
      // with another index type would be misread by a test.
      current->recordDraw(mode, count, static_cast<const GLushort*>(indices));
   }
   static void APIENTRY drawArrays(GLenum mode, GLint, GLsizei count) { current->recordDraw(mode, count, nullptr); }
   static void APIENTRY lockArrays(GLint, GLsizei) { current->lockCalls++; }
   static void APIENTRY unlockArrays() {}
   static void APIENTRY multiTexCoord2f(GLenum, GLfloat, GLfloat) {}
   static void APIENTRY polygonOffset(GLfloat, GLfloat) {}

   // Redirects one table entry and remembers its index for uninstall(). The cast removes the
   // signature from the compiler's sight, so each function must match its GL entry exactly in
   // parameters, return type and APIENTRY, or the call itself breaks.
   template <typename F> static void point(U32 index, F function)
   {
      gGLEntries[index].active = gGLEntries[index].loaded = reinterpret_cast<GLProc>(function);
      installed().push_back(index);
   }
   // The list is shared by all recorders, which lets the static uninstall() work without an
   // instance.
   static std::vector<U32>& installed()
   {
      static std::vector<U32> entries;
      return entries;
   }

   // Sets current before redirecting the entries, as they dereference it without a check. Recorded
   // state is not reset here: a clean start takes a new recorder.
   void install()
   {
      current = this;
      point(GLIndex_glEnable, enable);
      point(GLIndex_glDisable, disable);
      point(GLIndex_glIsEnabled, isEnabled);
      point(GLIndex_glEnableClientState, enableClientState);
      point(GLIndex_glDisableClientState, disableClientState);
      point(GLIndex_glActiveTextureARB, activeTexture);
      point(GLIndex_glClientActiveTextureARB, clientActiveTexture);
      point(GLIndex_glBindTexture, bindTexture);
      point(GLIndex_glTexEnvi, texEnvi);
      point(GLIndex_glTexEnvf, texEnvf);
      point(GLIndex_glTexEnvfv, texEnvfv);
      point(GLIndex_glTexGeni, texGeni);
      point(GLIndex_glTexParameteri, texParameteri);
      point(GLIndex_glBlendFunc, blendFunc);
      point(GLIndex_glDepthMask, depthMask);
      point(GLIndex_glFrontFace, frontFace);
      point(GLIndex_glColor4f, color4f);
      point(GLIndex_glMaterialfv, materialfv);
      point(GLIndex_glMatrixMode, matrixMode);
      point(GLIndex_glPushMatrix, pushMatrix);
      point(GLIndex_glPopMatrix, popMatrix);
      point(GLIndex_glLoadIdentity, loadIdentity);
      point(GLIndex_glLoadMatrixf, loadMatrixf);
      point(GLIndex_glMultMatrixf, multMatrixf);
      point(GLIndex_glScalef, scalef);
      point(GLIndex_glFrustum, frustum);
      point(GLIndex_glOrtho, ortho);
      point(GLIndex_glGetFloatv, getFloatv);
      point(GLIndex_glGetIntegerv, getIntegerv);
      point(GLIndex_glVertexPointer, vertexPointer);
      point(GLIndex_glNormalPointer, normalPointer);
      point(GLIndex_glColorPointer, colorPointer);
      point(GLIndex_glTexCoordPointer, texCoordPointer);
      point(GLIndex_glDrawElements, drawElements);
      point(GLIndex_glDrawArrays, drawArrays);
      point(GLIndex_glLockArraysEXT, lockArrays);
      point(GLIndex_glUnlockArraysEXT, unlockArrays);
      point(GLIndex_glMultiTexCoord2fARB, multiTexCoord2f);
      point(GLIndex_glPolygonOffset, polygonOffset);
   }

   static void uninstall()
   {
      // Both pointers go back to the stub, not to whatever was there before install(). This has to
      // run before the list is cleared, as the list alone tells which entries were redirected.
      for (U32 index : installed())
         gGLEntries[index].active = gGLEntries[index].loaded = GLBinding::getStub(index);
      installed().clear();
      current = nullptr;
   }
};
