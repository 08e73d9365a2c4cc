// The binding table, its stubs and the group binders; the platform supplies the look-ups
// (GLBinding::lookupGL and the rest) and the library loading.
#include "platform/glBinding.h"
#include "platform/glCapabilities.h"
#include "console/console.h"
#include "platform/platform.h"
#include <type_traits>

namespace
{
void reportUnbound(U32 index);

/// One stub per entry, of the entry's own signature: reports the call and returns 0.
template <U32 Index, typename F>
struct GLStub;

template <U32 Index, typename R, typename... Args>
struct GLStub<Index, R (*)(Args...)>
{
   static R call(Args...)
   {
      reportUnbound(Index);
      if constexpr (Index == GLIndex_glCheckFramebufferStatusEXT)
         return GL_FRAMEBUFFER_UNSUPPORTED_EXT;
      else if constexpr (!std::is_void_v<R>)
         return R();
   }
};

const GLBinding::EntryInfo sInfo[GLEntryCount] = {
#define GL_ENTRY(name, group, bit, type) {#name, group, bit},
#include "platform/glFunctions.h"
#undef GL_ENTRY
};

const GLProc sStubs[GLEntryCount] = {
#define GL_ENTRY(name, group, bit, type) reinterpret_cast<GLProc>(&GLStub<GLIndex_##name, GLFn_##name>::call),
#include "platform/glFunctions.h"
#undef GL_ENTRY
};

void reportUnbound(U32 index)
{
   const GLBinding::EntryInfo& info = sInfo[index];
   switch (info.group)
   {
   case GLGroupWindow:
      // The prefixed names are reported by the name without its "wgl".
      Con::printf("Could not load this WGLD3D function: wgl%s", info.name + 3);
      break;
   case GLGroupWindowFull:
      Con::printf("Could not load this WGL function: %s", info.name);
      break;
   case GLGroupWindowExtension:
      Con::printf("Could not load this WGLEXT function: %s", info.name);
      break;
   default:
      Con::printf("Could not load this GL function: %s", info.name);
      break;
   }
}

void resetEntry(U32 index)
{
   gGLEntries[index].active = sStubs[index];
   gGLEntries[index].loaded = sStubs[index];
}

typedef GLProc (*LookupFunction)(const char* name);

/// Binds the entries of the given group whose request bit is in mask (every entry when mask is
/// 0 for a group without bits). Missing names keep their stubs and are reported with format.
bool bindGroup(GLGroup group, U32 mask, LookupFunction lookup, const char* format, const char* prefix = nullptr)
{
   bool complete = true;
   for (U32 i = 0; i < GLEntryCount; i++)
   {
      const GLBinding::EntryInfo& info = sInfo[i];
      if (info.group != group || (info.bit && !(info.bit & mask)))
         continue;
      char prefixed[200];
      const char* name = info.name;
      if (prefix)
      {
         Platform::sprintf(prefixed, sizeof(prefixed), "%s%s", prefix, info.name + 3);
         name = prefixed;
      }
      GLProc proc = lookup(name);
      if (proc)
         gGLEntries[i].loaded = proc;
      else if (group != GLGroupCoreOptional)
      {
         Con::errorf(format, name);
         complete = false;
      }
      gGLEntries[i].active = gGLEntries[i].loaded;
   }
   return complete;
}

/// Returns the entries of the groups in groupBits (bit n for GLGroup n) to their stubs.
void unbindGroups(U32 groupBits)
{
   for (U32 i = 0; i < GLEntryCount; i++)
      if (groupBits & (1u << sInfo[i].group))
         resetEntry(i);
}

/// Extension functions come through the window layer's procedure look-up.
GLProc lookupExtension(const char* name)
{
   return reinterpret_cast<GLProc>(GL_LOADED(wglGetProcAddress)(name));
}

/// The table starts at the stubs.
struct GLTableInit
{
   GLTableInit()
   {
      for (U32 i = 0; i < GLEntryCount; i++)
         resetEntry(i);
   }
};
} // namespace

GLEntry gGLEntries[GLEntryCount];
static GLTableInit sTableInit;

namespace GLBinding
{
const char* const GLLibraryName = "libGL.so.1";
const char* const GLULibraryName = "libGLU.so.1";

const EntryInfo& getEntryInfo(U32 index)
{
   return sInfo[index];
}

GLProc getStub(U32 index)
{
   return sStubs[index];
}

bool bindCore()
{
   const bool core = bindGroup(GLGroupCore, 0, lookupGL, " Missing OpenGL function '%s'");
   bindGroup(GLGroupCoreOptional, 0, lookupGL, "");
   return core;
}

bool bindGLU()
{
   return bindGroup(GLGroupGLU, 0, lookupGLU, " Missing GLU function '%s'");
}

bool bindExtensions(U32 mask)
{
   return bindGroup(GLGroupExtension, mask, lookupExtension, " Missing OpenGL extension '%s'");
}

bool bindWGL(const char* prefix)
{
   const bool prefixed = bindGroup(GLGroupWindow, 0, lookupWindow, " Missing WGL function '%s'", prefix);
   const bool full = bindGroup(GLGroupWindowFull, 0, lookupWindow, " Missing WGL function '%s'");
   return prefixed && full;
}

bool bindWGLExtensions(U32 mask)
{
   return bindGroup(GLGroupWindowExtension, mask, lookupWindow, " Missing WGLEXT function '%s'");
}

void unbindGL()
{
   unbindGroups(1u << GLGroupCore | 1u << GLGroupCoreOptional | 1u << GLGroupExtension | 1u << GLGroupGLU);
}

void unbindWGL()
{
   unbindGroups(1u << GLGroupWindow | 1u << GLGroupWindowFull);
}

void unbindWGLExtensions()
{
   unbindGroups(1u << GLGroupWindowExtension);
}
} // namespace GLBinding
