// The GL binding table: the program never links against GL; every OpenGL 1.1, GLU,
// window-system and extension function is called through one entry of this table. An entry is
// a pair of pointers: the active pointer, which every caller uses, and the loaded pointer, what
// the library gave (or the stub). Both start at the entry's stub, which prints "Could not load
// this GL function: %s" (or its group's variant) and returns 0, so no call ever goes through a
// null pointer. The debugging modes (glOutline.h) point some active pointers at wrappers that
// call the loaded pointer.
//
// A display device loads and binds the libraries (loadLibraries), makes its context current and
// then calls detectExtensions, which fills gGLCaps (glCapabilities.h) and binds the extension
// functions the driver names. Renderers include "platform/glApi.h", which maps every GL name to
// its table entry; this header alone gives the table and the binders.
//
// The window-system group stands for what the platform's window layer offers: creating,
// deleting and making current a context, looking up extension functions, the buffer swap and
// the swap interval. Its entries keep the window-system names (wglSwapBuffers and the rest)
// and its texts; the window and context are opaque handles of the window layer.
#pragma once

#include "platform/types.h"
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

typedef void* GLWindowHandle;  ///< the window layer's window
typedef void* GLContextHandle; ///< the window layer's GL context

// Entry types that no system header gives.
typedef GLboolean (*PFNVGLAVAILABLEVERTEXBUFFEREXTPROC)(void);
typedef GLint (*PFNVGLALLOCATEVERTEXBUFFEREXTPROC)(GLsizei size, GLint format, GLboolean preserve);
typedef void* (*PFNVGLLOCKVERTEXBUFFEREXTPROC)(GLint handle, GLsizei size);
typedef void (*PFNVGLUNLOCKVERTEXBUFFEREXTPROC)(GLint handle);
typedef void (*PFNVGLSETVERTEXBUFFEREXTPROC)(GLint handle);
typedef void (*PFNVGLOFFSETVERTEXBUFFEREXTPROC)(GLint handle, GLuint offset);
typedef void (*PFNVGLFILLVERTEXBUFFEREXTPROC)(GLint handle, GLint first, GLsizei count);
typedef void (*PFNVGLFREEVERTEXBUFFEREXTPROC)(GLint handle);
typedef void* (*PFNVWGLALLOCATEMEMORYNVPROC)(GLsizei size, GLfloat readFrequency, GLfloat writeFrequency,
                                             GLfloat priority);
typedef void (*PFNVWGLFREEMEMORYNVPROC)(void* pointer);
typedef GLContextHandle (*PFNVWGLCREATECONTEXTPROC)(GLWindowHandle window);
typedef GLboolean (*PFNVWGLDELETECONTEXTPROC)(GLContextHandle context);
typedef GLContextHandle (*PFNVWGLGETCURRENTCONTEXTPROC)(void);
typedef GLWindowHandle (*PFNVWGLGETCURRENTDCPROC)(void);
typedef void* (*PFNVWGLGETPROCADDRESSPROC)(const char* name);
typedef GLboolean (*PFNVWGLMAKECURRENTPROC)(GLWindowHandle window, GLContextHandle context);
typedef GLboolean (*PFNVWGLSWAPBUFFERSPROC)(GLWindowHandle window);
typedef GLboolean (*PFNVWGLSWAPINTERVALEXTPROC)(int interval);
typedef int (*PFNVWGLGETSWAPINTERVALEXTPROC)(void);

/// Where an entry is looked up and which texts report it.
enum GLGroup : U8
{
   GLGroupCore,             // OpenGL 1.1, in the GL library
   GLGroupCoreOptional,     // in the GL library; missing is not reported
   GLGroupExtension,        // through wglGetProcAddress, per extension request bit
   GLGroupGLU,              // in the GLU library
   GLGroupWindow,           // window layer, looked up with a prefix
   GLGroupWindowFull,       // window layer, by full name
   GLGroupWindowExtension,  // window layer extension, per request bit
};

/// Any function pointer; an entry's pointers are cast back to its own type before a call.
typedef void (*GLProc)();

struct GLEntry
{
   GLProc active; ///< what every caller calls
   GLProc loaded; ///< what the library gave, or the stub
};

enum GLIndex : U32
{
#define GL_ENTRY(name, group, bit, type) GLIndex_##name,
#include "platform/glFunctions.h"
#undef GL_ENTRY
   GLEntryCount
};

#define GL_ENTRY(name, group, bit, type) typedef type GLFn_##name;
#include "platform/glFunctions.h"
#undef GL_ENTRY

/// The table, in list order.
extern GLEntry gGLEntries[GLEntryCount];

/// The active pointer of an entry, in its own type: what a call of that GL name compiles to.
#define GL_CALL(name) (reinterpret_cast<GLFn_##name>(gGLEntries[GLIndex_##name].active))
/// The loaded pointer of an entry, in its own type: for wrappers that call the real function.
#define GL_LOADED(name) (reinterpret_cast<GLFn_##name>(gGLEntries[GLIndex_##name].loaded))

namespace GLBinding
{
/// The library pair of the OpenGL device, by soname.
extern const char* const GLLibraryName;
extern const char* const GLULibraryName;

struct EntryInfo
{
   const char* name;
   GLGroup group;
   U32 bit; ///< extension request bit; 0 outside the extension groups
};
const EntryInfo& getEntryInfo(U32 index);
/// The stub of an entry: what both pointers hold while it is unbound.
GLProc getStub(U32 index);

/// Loads the GL and GLU libraries (by soname) and binds the core, GLU and window-system groups.
/// True when both libraries are loaded, also when functions are missing; true at once when
/// both were loaded before.
bool loadLibraries(const char* glName, const char* gluName);
/// Forgets both libraries (GLU is freed; GL stays mapped, it is never unloaded), returns every
/// entry to its stub and clears the swap-interval capability.
void unloadLibraries();
/// Fills gGLCaps from the current context's strings and binds the extension groups that the
/// driver names; prints the "OpenGL Init:" report and publishes the $...Supported globals.
/// Always true.
bool detectExtensions();
/// Binds the extension groups that the current context's string names, and nothing else (no
/// capability flags, no report): for GPU objects rebuilt in a new context before its
/// detection runs. True when every requested name was found.
bool bindNamedExtensions();

// Group binders: each looks its names up, stores what it finds in the loaded pointer, copies
// the loaded pointer into the active one and answers true only when every requested name was
// found. A name not found is reported at the error level and keeps its stub.
bool bindCore();
bool bindGLU();
bool bindExtensions(U32 mask);
bool bindWGL(const char* prefix);
bool bindWGLExtensions(U32 mask);

// Back to the stubs: core, extensions and GLU together; the window group; its extensions.
void unbindGL();
void unbindWGL();
void unbindWGLExtensions();

// Platform look-ups behind the binders: the function's address, or null.
GLProc lookupGL(const char* name);
GLProc lookupGLU(const char* name);
GLProc lookupWindow(const char* name);
/// Whether the window layer can set the swap interval on the current context.
bool hasSwapControl();
} // namespace GLBinding
