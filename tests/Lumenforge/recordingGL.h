// A recording GL for the shader kit's tests without a window: the entries the assembly shaders,
// the capability detection and the render-texture and buffer managers call point at recorders
// that log each call as text ("glEnable 0x8804", "glProgramLocalParameter4fARB 0x8804 3 1 2 1 2"),
// a fake current context, and an extension string of the test's choosing. Drivers this machine
// lacks (the ATI text fragment shader, no frame buffer objects) are tested through it.
// Installed per test; every entry goes back to its stub after.
#pragma once

#include "platform/glApi.h"
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Plays the driver: install points entries of gGLEntries at the static functions here, and these
// find the test's object through current, since a GL call carries no object. Program calls are
// only logged, while buffer calls also keep real bytes, so uploaded data can be read back or
// mapped. Set extensions and maxTextureSize before the code under test queries them, and call
// uninstall before the object dies. Only one recorder can be installed at a time.
struct RecordingGL
{
   std::vector<std::string> log;
   std::string extensions;
   // Programs and buffers share this counter, so two programs followed by a buffer get 1, 2 and 3.
   // It starts at 1 because GL reserves the name 0.
   GLuint nextName = 1;
   GLint maxTextureSize = 2048;
   /// Buffer objects: the bytes of each name, and the name bound on each target.
   std::map<GLuint, std::vector<U8>> buffers;
   std::map<GLenum, GLuint> boundBuffers;

   // Null outside install and uninstall; the recorders use it unchecked.
   static inline RecordingGL* current = nullptr;

   /// The log entries that begin with the text.
   std::vector<std::string> callsOf(const std::string& prefix) const
   {
      std::vector<std::string> out;
      for (const std::string& entry : log)
         if (entry.compare(0, prefix.size(), prefix) == 0)
            out.push_back(entry);
      return out;
   }

   // Upper-case digits without padding, as in 0x8804; expected log texts must match this exactly.
   static std::string hex(GLenum value)
   {
      char text[16];
      std::snprintf(text, sizeof(text), "0x%X", value);
      return text;
   }
   // Whole values print without a point (2) and halves as 0.5, but a float widened to double shows
   // its rounding: 0.1f becomes 0.1000000015.
   static std::string number(double value)
   {
      char text[64];
      std::snprintf(text, sizeof(text), "%.10g", value);
      return text;
   }
   static void record(const std::string& entry) { current->log.push_back(entry); }

   static void APIENTRY enable(GLenum cap) { record("glEnable " + hex(cap)); }
   static void APIENTRY disable(GLenum cap) { record("glDisable " + hex(cap)); }
   static void APIENTRY genPrograms(GLsizei n, GLuint* names)
   {
      for (GLsizei i = 0; i < n; i++)
         names[i] = current->nextName++;
      // Logs the count, not the names; a name first shows up in the log when it is bound.
      record("glGenProgramsARB " + std::to_string(n));
   }
   static void APIENTRY bindProgram(GLenum target, GLuint name)
   {
      record("glBindProgramARB " + hex(target) + " " + std::to_string(name));
   }
   static void APIENTRY programString(GLenum target, GLenum, GLsizei length, const void*)
   {
      // Only the length is logged, not the program text.
      record("glProgramStringARB " + hex(target) + " " + std::to_string(length));
   }
   static void APIENTRY deletePrograms(GLsizei n, const GLuint* names)
   {
      // One entry for each name, unlike the generating call, so a test can see exactly which
      // programs were released.
      for (GLsizei i = 0; i < n; i++)
         record("glDeleteProgramsARB " + std::to_string(names[i]));
   }
   static void parameter(const char* call, GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
   {
      record(std::string(call) + " " + hex(target) + " " + std::to_string(index) + " " + number(x) + " " + number(y) +
             " " + number(z) + " " + number(w));
   }
   static void APIENTRY envParameter(GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
   {
      parameter("glProgramEnvParameter4fARB", target, index, x, y, z, w);
   }
   static void APIENTRY localParameter(GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
   {
      parameter("glProgramLocalParameter4fARB", target, index, x, y, z, w);
   }
   // Reports that a program fits the native limits and answers 0 to other queries. Queries leave
   // no log entry.
   static void APIENTRY getProgramiv(GLenum, GLenum name, GLint* value)
   {
      *value = name == GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB ? 1 : 0;
   }
   static const GLubyte* APIENTRY getString(GLenum name)
   {
      // The pointer leads into the extensions string itself, so changing that string can
      // invalidate a pointer already handed out.
      return reinterpret_cast<const GLubyte*>(name == GL_EXTENSIONS ? current->extensions.c_str() : "recording");
   }
   static void APIENTRY getIntegerv(GLenum name, GLint* value)
   {
      *value = name == GL_MAX_TEXTURE_SIZE ? current->maxTextureSize : 0;
   }
   // The recorder's own address serves as a context handle that is not null.
   static GLContextHandle currentContext() { return current; }

   // Both lookups create what is missing: a target never bound maps to name 0, whose storage is
   // empty until bufferData fills it.
   static std::vector<U8>& boundStorage(GLenum target) { return current->buffers[current->boundBuffers[target]]; }
   static void APIENTRY genBuffers(GLsizei n, GLuint* names)
   {
      for (GLsizei i = 0; i < n; i++)
      {
         names[i] = current->nextName++;
         // The bare lookup creates an empty entry for the new name.
         current->buffers[names[i]];
      }
      record("glGenBuffersARB " + std::to_string(n));
   }
   static void APIENTRY bindBuffer(GLenum target, GLuint name)
   {
      current->boundBuffers[target] = name;
      record("glBindBufferARB " + hex(target) + " " + std::to_string(name));
   }
   static void APIENTRY bufferData(GLenum target, GLsizeiptrARB size, const void* data, GLenum usage)
   {
      // Replaces the old contents and size, so a pointer from an earlier mapBuffer may no longer
      // be valid. An upload of 96 bytes logs as "glBufferDataARB 0x8892 96 data 0x88E4", with
      // "null" in place of "data" when no bytes were passed.
      std::vector<U8>& storage = boundStorage(target);
      // Fresh storage without data holds bytes no caller wrote.
      storage.assign(size_t(size), 0xCD);
      if (data)
         std::memcpy(storage.data(), data, size_t(size));
      record("glBufferDataARB " + hex(target) + " " + std::to_string(size) + (data ? " data " : " null ") + hex(usage));
   }
   static void APIENTRY bufferSubData(GLenum target, GLintptrARB offset, GLsizeiptrARB size, const void* data)
   {
      // The range has to lie within the size last given to bufferData; nothing here checks it.
      std::memcpy(boundStorage(target).data() + offset, data, size_t(size));
      record("glBufferSubDataARB " + hex(target) + " " + std::to_string(offset) + " " + std::to_string(size));
   }
   static void APIENTRY getBufferSubData(GLenum target, GLintptrARB offset, GLsizeiptrARB size, void* data)
   {
      std::memcpy(data, boundStorage(target).data() + offset, size_t(size));
      record("glGetBufferSubDataARB " + hex(target) + " " + std::to_string(offset) + " " + std::to_string(size));
   }
   static void* APIENTRY mapBuffer(GLenum target, GLenum)
   {
      record("glMapBufferARB " + hex(target));
      // Hands out the storage itself, so writes through the pointer count at once, without waiting
      // for unmapBuffer.
      return boundStorage(target).data();
   }
   static GLboolean APIENTRY unmapBuffer(GLenum target)
   {
      record("glUnmapBufferARB " + hex(target));
      return GL_TRUE;
   }
   static void APIENTRY deleteBuffers(GLsizei n, const GLuint* names)
   {
      for (GLsizei i = 0; i < n; i++)
      {
         current->buffers.erase(names[i]);
         record("glDeleteBuffersARB " + std::to_string(names[i]));
      }
   }

   template <typename F> static void point(U32 index, F function)
   {
      // The cast drops the function's type, so the compiler cannot tell whether index and recorder
      // belong together; the recorder's signature and APIENTRY must match the entry.
      gGLEntries[index].active = gGLEntries[index].loaded = reinterpret_cast<GLProc>(function);
   }

   // Must name each entry that install points, since uninstall restores only these; one left out
   // would still call a recorder after current is null.
   static constexpr U32 sEntries[] = {
      GLIndex_glEnable,          GLIndex_glDisable,          GLIndex_glGenProgramsARB,
      GLIndex_glBindProgramARB,  GLIndex_glProgramStringARB, GLIndex_glDeleteProgramsARB,
      GLIndex_glProgramEnvParameter4fARB, GLIndex_glProgramLocalParameter4fARB, GLIndex_glGetProgramivARB,
      GLIndex_glGetString,       GLIndex_glGetIntegerv,      GLIndex_wglGetCurrentContext,
      GLIndex_glGenBuffersARB,   GLIndex_glBindBufferARB,    GLIndex_glBufferDataARB,
      GLIndex_glBufferSubDataARB, GLIndex_glGetBufferSubDataARB, GLIndex_glMapBufferARB,
      GLIndex_glUnmapBufferARB,  GLIndex_glDeleteBuffersARB,
   };

   /// The capability record as it was before install, given back by uninstall.
   GLCapabilities savedCaps = gGLCaps;

   void install()
   {
      // Taken again here because the record may have changed since this object was constructed. A
      // second install without uninstall would save the altered record instead.
      savedCaps = gGLCaps;
      current = this;
      point(GLIndex_glEnable, enable);
      point(GLIndex_glDisable, disable);
      point(GLIndex_glGenProgramsARB, genPrograms);
      point(GLIndex_glBindProgramARB, bindProgram);
      point(GLIndex_glProgramStringARB, programString);
      point(GLIndex_glDeleteProgramsARB, deletePrograms);
      point(GLIndex_glProgramEnvParameter4fARB, envParameter);
      point(GLIndex_glProgramLocalParameter4fARB, localParameter);
      point(GLIndex_glGetProgramivARB, getProgramiv);
      point(GLIndex_glGetString, getString);
      point(GLIndex_glGetIntegerv, getIntegerv);
      point(GLIndex_wglGetCurrentContext, currentContext);
      point(GLIndex_glGenBuffersARB, genBuffers);
      point(GLIndex_glBindBufferARB, bindBuffer);
      point(GLIndex_glBufferDataARB, bufferData);
      point(GLIndex_glBufferSubDataARB, bufferSubData);
      point(GLIndex_glGetBufferSubDataARB, getBufferSubData);
      point(GLIndex_glMapBufferARB, mapBuffer);
      point(GLIndex_glUnmapBufferARB, unmapBuffer);
      point(GLIndex_glDeleteBuffersARB, deleteBuffers);
   }

   void uninstall()
   {
      // The stubs go back before current is cleared, so no entry leads to a recorder without an
      // object. The log and the buffers stay readable afterwards.
      for (U32 index : sEntries)
         gGLEntries[index].active = gGLEntries[index].loaded = GLBinding::getStub(index);
      // Keeps capabilities detected from the fake extension string from reaching the next test.
      gGLCaps = savedCaps;
      current = nullptr;
   }
};
