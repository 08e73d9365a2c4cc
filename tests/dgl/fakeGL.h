// A stand-in GL for the texture tests that run without a window: the texture entries of the
// binding table point at recorders, so a test sees every name made and deleted and every level
// uploaded (with its pixels) without a context. Installed per test, stubs restored after.
#pragma once

#include "platform/glApi.h"
#include <cstring>
#include <map>
#include <vector>

// Once installed, the static functions here receive the texture calls of the code under test, find
// the live object through current and log what they were given. Only the next name and the bound
// texture are kept as GL state, which is enough to assign each upload and parameter to its
// texture. The object must outlive the calls, and uninstall has to run before it goes away,
// because the functions use current without checking it. One object at a time can record.
struct FakeGL
{
   struct Upload
   {
      // The texture bound at the time of the upload, as the GL call itself carries no name.
      GLuint name;
      GLint level;
      // Zero for a sub-image upload, which has no internal format argument.
      GLint internal;
      GLsizei width;
      GLsizei height;
      GLenum format;
      GLenum type;
      bool subImage;
      // A copy, so it stays valid after the caller frees or reuses its own buffer.
      std::vector<U8> pixels;
   };

   std::vector<std::vector<GLuint>> deleteCalls; ///< the names of each glDeleteTextures call
   std::vector<Upload> uploads;
   std::vector<GLuint> colorTables;              ///< the texture bound at each glColorTableEXT
   std::map<GLuint, std::map<GLenum, GLint>> parameters; ///< per texture, the last value of each
   // Starts at 1 because GL reserves name 0 for no texture.
   GLuint nextName = 1;
   // One binding serves all targets, since the recorders ignore the target argument.
   GLuint bound = 0;
   GLint maxTextureSize = 2048;
   U32 calls = 0; ///< every recorded call

   /// The uploads into one texture name.
   std::vector<Upload> uploadsOf(GLuint name) const
   {
      std::vector<Upload> out;
      for (const Upload& u : uploads)
         if (u.name == name)
            out.push_back(u);
      return out;
   }

   // GL entry points are plain functions with no user pointer, so they reach the object through
   // this static.
   static inline FakeGL* current = nullptr;

   // The packed type is tested first because its format is GL_RGBA, which would otherwise count as
   // 4 bytes: a 4 x 4 image takes 32 bytes, not 64.
   static size_t pixelBytes(GLenum format, GLenum type)
   {
      if (type == GL_UNSIGNED_SHORT_5_5_5_1)
         return 2;
      switch (format)
      {
         case GL_RGB:
            return 3;
         case GL_RGBA:
            return 4;
         default:
            return 1;
      }
   }

   static void APIENTRY genTextures(GLsizei n, GLuint* names)
   {
      current->calls++;
      // Names are not reused after deletion, so the records of an old texture cannot mix with
      // those of a new one.
      for (GLsizei i = 0; i < n; i++)
         names[i] = current->nextName++;
   }
   static void APIENTRY deleteTextures(GLsizei n, const GLuint* names)
   {
      current->calls++;
      // One entry per call keeps a single deletion of three names distinct from three deletions of
      // one. The binding and earlier uploads stay as they are.
      current->deleteCalls.emplace_back(names, names + n);
   }
   static void APIENTRY bindTexture(GLenum, GLuint name)
   {
      current->calls++;
      current->bound = name;
   }
   // Reads the rows as tightly packed, without padding for the unpack alignment: 8 x 4 GL_RGB
   // bytes make 96. The pointer must have that many bytes behind it.
   static void record(GLint level, GLint internal, GLsizei w, GLsizei h, GLenum format, GLenum type,
                      const void* pixels, bool subImage)
   {
      current->calls++;
      Upload u{current->bound, level, internal, w, h, format, type, subImage, {}};
      const U8* bytes = static_cast<const U8*>(pixels);
      u.pixels.assign(bytes, bytes + size_t(w) * size_t(h) * pixelBytes(format, type));
      current->uploads.push_back(std::move(u));
   }
   static void APIENTRY texImage2D(GLenum, GLint level, GLint internal, GLsizei w, GLsizei h, GLint, GLenum format,
                                   GLenum type, const void* pixels)
   {
      record(level, internal, w, h, format, type, pixels, false);
   }
   static void APIENTRY texSubImage2D(GLenum, GLint level, GLint, GLint, GLsizei w, GLsizei h, GLenum format,
                                      GLenum type, const void* pixels)
   {
      // The offsets within the level are dropped; only size, format and pixels are recorded.
      record(level, 0, w, h, format, type, pixels, true);
   }
   static void APIENTRY texParameteri(GLenum, GLenum name, GLint value)
   {
      current->calls++;
      current->parameters[current->bound][name] = value;
   }
   static void APIENTRY texParameterf(GLenum, GLenum name, GLfloat value)
   {
      current->calls++;
      // Shares the integer map by truncating, so an enum passed as a float survives but 0.5 is
      // stored as 0.
      current->parameters[current->bound][name] = GLint(value);
   }
   // Writes a single integer, and any query except the size limit gets 0.
   static void APIENTRY getIntegerv(GLenum name, GLint* value)
   {
      current->calls++;
      *value = name == GL_MAX_TEXTURE_SIZE ? current->maxTextureSize : 0;
   }
   static void APIENTRY colorTable(GLenum, GLenum, GLsizei, GLenum, GLenum, const void*)
   {
      current->calls++;
      current->colorTables.push_back(current->bound);
   }
   static void APIENTRY anyCall(GLenum) { current->calls++; }
   static void APIENTRY copyTexSubImage2D(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei)
   {
      current->calls++;
   }

   // The cast discards the function's type, so the compiler cannot check it: the signature has to
   // match the entry's GL function. Both pointers are replaced together.
   template <typename F> static void point(U32 index, F function)
   {
      gGLEntries[index].active = gGLEntries[index].loaded = reinterpret_cast<GLProc>(function);
   }

   void install()
   {
      current = this;
      point(GLIndex_glGenTextures, genTextures);
      point(GLIndex_glDeleteTextures, deleteTextures);
      point(GLIndex_glBindTexture, bindTexture);
      point(GLIndex_glTexImage2D, texImage2D);
      point(GLIndex_glTexSubImage2D, texSubImage2D);
      point(GLIndex_glTexParameteri, texParameteri);
      point(GLIndex_glTexParameterf, texParameterf);
      point(GLIndex_glGetIntegerv, getIntegerv);
      point(GLIndex_glColorTableEXT, colorTable);
      // The plus sign turns the lambda into a plain function pointer, which the cast in point
      // needs.
      point(GLIndex_glHint, +[](GLenum, GLenum) { current->calls++; });
      point(GLIndex_glReadBuffer, anyCall);
      point(GLIndex_glCopyTexSubImage2D, copyTexSubImage2D);
   }

   static void uninstall()
   {
      // This list has to match the one in install. An entry left out would still lead to a
      // recorder after current is null.
      for (U32 index : {GLIndex_glGenTextures, GLIndex_glDeleteTextures, GLIndex_glBindTexture, GLIndex_glTexImage2D,
                        GLIndex_glTexSubImage2D, GLIndex_glTexParameteri, GLIndex_glTexParameterf,
                        GLIndex_glGetIntegerv, GLIndex_glColorTableEXT, GLIndex_glHint, GLIndex_glReadBuffer,
                        GLIndex_glCopyTexSubImage2D})
         gGLEntries[index].active = gGLEntries[index].loaded = GLBinding::getStub(index);
      current = nullptr;
   }
};
