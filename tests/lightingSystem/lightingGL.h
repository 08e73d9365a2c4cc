// A recording GL for the light manager's tests without a window: the entries the manager and
// the models call log each call as text ("glDisable 0x4007", "glLightfv 0x4000 0x1203 1 2 3 0")
// and keep the lights' state (enabled caps, each light's parameters). Installed per test; every
// entry goes back to its stub after.
#pragma once

#include "platform/glApi.h"
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// While installed, this object stands in for seven GL entries. install() makes it the current
// recorder and points the entries at the static functions below. Those take no object argument, so
// each reaches the log and the state through current. Call install() before the code under test
// makes a GL call, and uninstall() while the object still exists, because the recorders use
// current without checking it.
struct LightingGL
{
   std::vector<std::string> log;
   std::map<GLenum, bool> enabled;
   /// Per light and parameter, the last values.
   std::map<GLenum, std::map<GLenum, std::vector<GLfloat>>> lights;

   // Shared by the whole program: a second install() sends later calls to the newer object.
   static inline LightingGL* current = nullptr;

   static std::string hex(GLenum value)
   {
      char text[16];
      std::snprintf(text, sizeof(text), "0x%X", value);
      return text;
   }
   static std::string number(GLfloat value)
   {
      char text[32];
      // Nine significant digits tell any two floats apart, and whole values stay short: 3.0f gives
      // "3", 0.1f gives "0.100000001".
      std::snprintf(text, sizeof(text), "%.9g", double(value));
      return text;
   }
   static std::string values(const GLfloat* v, int count)
   {
      std::string text;
      for (int i = 0; i < count; i++)
         text += " " + number(v[i]);
      return text;
   }

   static void APIENTRY enable(GLenum cap)
   {
      current->enabled[cap] = true;
      current->log.push_back("glEnable " + hex(cap));
   }
   static void APIENTRY disable(GLenum cap)
   {
      current->enabled[cap] = false;
      current->log.push_back("glDisable " + hex(cap));
   }
   static void APIENTRY lightfv(GLenum light, GLenum name, const GLfloat* v)
   {
      // Every name except the spot direction reads four floats, so the caller's array must hold
      // that many.
      const int count = name == GL_SPOT_DIRECTION ? 3 : 4;
      current->lights[light][name].assign(v, v + count);
      current->log.push_back("glLightfv " + hex(light) + " " + hex(name) + values(v, count));
   }
   static void APIENTRY lightf(GLenum light, GLenum name, GLfloat v)
   {
      // Stored as a one-element vector, so scalar and vector parameters share one map.
      current->lights[light][name] = {v};
      current->log.push_back("glLightf " + hex(light) + " " + hex(name) + " " + number(v));
   }
   static void APIENTRY materialfv(GLenum face, GLenum name, const GLfloat* v)
   {
      current->log.push_back("glMaterialfv " + hex(face) + " " + hex(name) + values(v, 4));
   }
   static void APIENTRY lightModelfv(GLenum name, const GLfloat* v)
   {
      current->log.push_back("glLightModelfv " + hex(name) + values(v, 4));
   }
   static void APIENTRY texEnvi(GLenum target, GLenum name, GLint v)
   {
      current->log.push_back("glTexEnvi " + hex(target) + " " + hex(name) + " " + hex(GLenum(v)));
   }

   // The cast drops the function's type, so the compiler can't check that a recorder's signature
   // fits its entry.
   template <typename F> static void point(U32 index, F function)
   {
      gGLEntries[index].active = gGLEntries[index].loaded = reinterpret_cast<GLProc>(function);
   }
   // Must list the same entries as install(); one left out would keep its recorder after
   // uninstall() has cleared current.
   static constexpr U32 sEntries[] = {GLIndex_glEnable,     GLIndex_glDisable,      GLIndex_glLightfv, GLIndex_glLightf,
                                      GLIndex_glMaterialfv, GLIndex_glLightModelfv, GLIndex_glTexEnvi};

   void install()
   {
      current = this;
      point(GLIndex_glEnable, enable);
      point(GLIndex_glDisable, disable);
      point(GLIndex_glLightfv, lightfv);
      point(GLIndex_glLightf, lightf);
      point(GLIndex_glMaterialfv, materialfv);
      point(GLIndex_glLightModelfv, lightModelfv);
      point(GLIndex_glTexEnvi, texEnvi);
   }
   static void uninstall()
   {
      // Entries return to their stubs, not to whatever they held before install().
      for (U32 index : sEntries)
         gGLEntries[index].active = gGLEntries[index].loaded = GLBinding::getStub(index);
      current = nullptr;
   }

   U32 enabledLights() const
   {
      U32 count = 0;
      for (U32 i = 0; i < 8; i++)
      {
         // A light that was never enabled or disabled has no map entry and counts as off.
         const auto found = enabled.find(GL_LIGHT0 + i);
         count += found != enabled.end() && found->second;
      }
      return count;
   }
   bool isEnabled(GLenum cap) const
   {
      const auto found = enabled.find(cap);
      return found != enabled.end() && found->second;
   }
};
