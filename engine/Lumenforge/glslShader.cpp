// GLSL shaders on program objects.
#include "Lumenforge/glslShader.h"

#include "console/console.h"
#include "platform/glApi.h"

namespace
{
/// Room of one uniform name in the statistics.
const GLsizei UniformNameSize = 512;
} // namespace

GLSLShader::~GLSLShader()
{
   // Deleting makes GL calls, so the context must still be current unless release has already
   // zeroed the objects.
   deleteObjects();
}

void GLSLShader::bind()
{
   // After a failed load mProgram is 0, and binding it selects the fixed-function pipeline.
   glUseProgramObjectARB(mProgram);
}

void GLSLShader::unbind()
{
   glUseProgramObjectARB(0);
}

S32 GLSLShader::locate(const char* name)
{
   return getParameter(name)->location;
}

// The location comes from this shader's program, but glUniform writes to whichever program is in
// use, so bind must come first; this holds for all the setters below. False means that the program
// has no such active uniform, which includes one the GLSL compiler dropped as unused, and nothing
// is written then.
bool GLSLShader::setParameter1f(const char* name, F32 x)
{
   const S32 location = locate(name);
   if (location < 0)
      return false;
   glUniform1fARB(location, x);
   return true;
}

bool GLSLShader::setParameter2f(const char* name, F32 x, F32 y)
{
   const S32 location = locate(name);
   if (location < 0)
      return false;
   glUniform2fARB(location, x, y);
   return true;
}

bool GLSLShader::setParameter3f(const char* name, F32 x, F32 y, F32 z)
{
   const S32 location = locate(name);
   if (location < 0)
      return false;
   glUniform3fARB(location, x, y, z);
   return true;
}

bool GLSLShader::setParameter4f(const char* name, F32 x, F32 y, F32 z, F32 w)
{
   const S32 location = locate(name);
   if (location < 0)
      return false;
   glUniform4fARB(location, x, y, z, w);
   return true;
}

bool GLSLShader::setParameter1i(const char* name, S32 x)
{
   const S32 location = locate(name);
   if (location < 0)
      return false;
   glUniform1iARB(location, x);
   return true;
}

bool GLSLShader::setParameter2i(const char* name, S32 x, S32 y)
{
   const S32 location = locate(name);
   if (location < 0)
      return false;
   glUniform2iARB(location, x, y);
   return true;
}

bool GLSLShader::setParameter3i(const char* name, S32 x, S32 y, S32 z)
{
   const S32 location = locate(name);
   if (location < 0)
      return false;
   glUniform3iARB(location, x, y, z);
   return true;
}

bool GLSLShader::setParameter4i(const char* name, S32 x, S32 y, S32 z, S32 w)
{
   const S32 location = locate(name);
   if (location < 0)
      return false;
   glUniform4iARB(location, x, y, z, w);
   return true;
}

bool GLSLShader::setParameterMatrix4(const char* name, bool transpose, const F32* matrix)
{
   const S32 location = locate(name);
   if (location < 0)
      return false;
   // The count of 1 means a single matrix of 16 floats. GL reads them column by column, or row by
   // row when transpose is set.
   glUniformMatrix4fvARB(location, 1, transpose ? GL_TRUE : GL_FALSE, matrix);
   return true;
}

bool GLSLShader::setSampler(const char* name, S32 unit)
{
   // A sampler uniform holds the number of a texture unit, not a texture object, and GL accepts it
   // only through the integer call.
   return setParameter1i(name, unit);
}

bool GLSLShader::loadFromFiles(const char* vertexFile, const char* pixelFile)
{
   return load(vertexFile, pixelFile, false);
}

// True means that the files were read, not that they compiled or linked. The flag ends the
// recursion after one step: if b.glsl of the pair a.glsl and b.glsl is missing, the compiled
// a.glsl is dropped and the error pair is loaded with isFallback set; if that cannot be read
// either, the result is false and mProgram is 0.
bool GLSLShader::load(const char* vertexFile, const char* pixelFile, bool isFallback)
{
   unload();
   // The program has to exist before loadPart, which attaches each compiled part to it.
   mProgram = glCreateProgramObjectARB();
   if (vertexFile && !loadPart(vertexFile, true))
   {
      unload();
      // The error shader gets a pixel part only if one was asked for, so a vertex-only shader
      // stays vertex-only.
      return !isFallback && load(ErrorVertexFile, pixelFile ? ErrorPixelFile : nullptr, true);
   }
   if (!pixelFile || loadPart(pixelFile, false))
   {
      linkProgram();
      return true;
   }
   // The pixel part is missing: the vertex part just made goes with it.
   unload();
   return !isFallback && load(vertexFile ? ErrorVertexFile : nullptr, ErrorPixelFile, true);
}

bool GLSLShader::loadPart(const char* fileName, bool vertex)
{
   U32 length = 0;
   StringTableEntry expanded = nullptr;
   char* text = readProgramFile(fileName, length, expanded);
   if (!text)
      return false;
   if (vertex)
   {
      // The text is kept so that recreate can compile it without the file. It is also read again
      // on the next line, so keepSource must leave it alive.
      keepSource(mVertexSource, mVertexLength, text, length);
      mVertexObject = compileAttached(text, length, true);
      mVertexFile = expanded;
   }
   else
   {
      keepSource(mPixelSource, mPixelLength, text, length);
      mFragmentObject = compileAttached(text, length, false);
      mPixelFile = expanded;
   }
   return true;
}

U32 GLSLShader::compileAttached(const char* text, U32 length, bool vertex)
{
   const GLhandleARB object = glCreateShaderObjectARB(vertex ? GL_VERTEX_SHADER_ARB : GL_FRAGMENT_SHADER_ARB);
   const GLcharARB* source = text;
   // With an explicit length GL does not look for a terminating zero. It copies the text during
   // glShaderSourceARB, so the local pointer may go afterwards.
   const GLint sourceLength = GLint(length);
   glShaderSourceARB(object, 1, &source, &sourceLength);
   glCompileShaderARB(object);
   glAttachObjectARB(mProgram, object);
   return object;
}

void GLSLShader::linkProgram()
{
   glLinkProgramARB(mProgram);
   // Linking may assign uniforms new locations, so those cached before it are dropped.
   clearParameters();
   if (Con::getBoolVariable("$pref::shaderManager::showGLSLStats"))
      printStats();
}

void GLSLShader::printStats()
{
   GLint uniforms = 0;
   glGetObjectParameterivARB(mProgram, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &uniforms);
   Con::printf("  Active uniforms: %i", uniforms);
   for (GLint i = 0; i < uniforms; i++)
   {
      GLcharARB name[UniformNameSize] = "";
      GLsizei length = 0;
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniformARB(mProgram, GLuint(i), UniformNameSize, &length, &size, &type, name);
      // The empty initial text and this zero keep the name printable even if the driver writes
      // nothing or fills the whole buffer.
      name[UniformNameSize - 1] = 0;
      Con::printf("    Uniform %i is %s", i, name);
   }
   GLint attributes = 0;
   glGetObjectParameterivARB(mProgram, GL_OBJECT_ACTIVE_ATTRIBUTES_ARB, &attributes);
   Con::printf("  Active attributes: %i", attributes);
   Con::printf("");
}

// Unlike load, this keeps the existing program and shader objects and replaces their source.
// Without link, the program goes on running its last linked code, and the cached locations stay
// right for it. Compile errors do not change the result, which is false only for a null text.
bool GLSLShader::loadFromSource(const char* vertexText, const char* pixelText, const char*, bool link)
{
   if (!vertexText || !pixelText)
      return false;
   if (!mProgram)
      mProgram = glCreateProgramObjectARB();
   // Each object is attached only when made, since attaching it a second time is a GL error.
   if (!mVertexObject)
   {
      mVertexObject = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
      glAttachObjectARB(mProgram, mVertexObject);
   }
   if (!mFragmentObject)
   {
      mFragmentObject = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
      glAttachObjectARB(mProgram, mFragmentObject);
   }
   U32 length = 0;
   char* vertex = copyText(vertexText, length);
   keepSource(mVertexSource, mVertexLength, vertex, length);
   char* pixel = copyText(pixelText, length);
   keepSource(mPixelSource, mPixelLength, pixel, length);

   const GLcharARB* sources[2] = {mVertexSource, mPixelSource};
   const GLint lengths[2] = {GLint(mVertexLength), GLint(mPixelLength)};
   glShaderSourceARB(mVertexObject, 1, &sources[0], &lengths[0]);
   glShaderSourceARB(mFragmentObject, 1, &sources[1], &lengths[1]);
   glCompileShaderARB(mVertexObject);
   glCompileShaderARB(mFragmentObject);
   if (link)
   {
      glLinkProgramARB(mProgram);
      clearParameters();
   }
   return true;
}

void GLSLShader::deleteObjects()
{
   // GL keeps a deleted shader object alive while it is attached, so the parts are detached first.
   // Zeroing the handles afterwards makes a repeated call do nothing, as when the destructor
   // follows release.
   if (mProgram)
   {
      // Only the parts that exist are attached.
      if (mVertexObject)
         glDetachObjectARB(mProgram, mVertexObject);
      if (mFragmentObject)
         glDetachObjectARB(mProgram, mFragmentObject);
   }
   for (U32* object : {&mVertexObject, &mFragmentObject, &mProgram})
   {
      if (*object)
         glDeleteObjectARB(*object);
      *object = 0;
   }
}

// The source texts stay, unlike in unload; recreate depends on them.
void GLSLShader::release()
{
   deleteObjects();
   freeParameters();
}

// Rebuilds just the parts whose text was kept. The new program's uniforms start at their defaults,
// so callers must set their values again. The cache needs no clearing after the link, because
// release has emptied it.
void GLSLShader::recreate()
{
   release();
   if (!mVertexSource && !mPixelSource)
      return;
   mProgram = glCreateProgramObjectARB();
   if (mVertexSource)
      mVertexObject = compileAttached(mVertexSource, mVertexLength, true);
   if (mPixelSource)
      mFragmentObject = compileAttached(mPixelSource, mPixelLength, false);
   glLinkProgramARB(mProgram);
}

void GLSLShader::unload()
{
   release();
   freeSources();
   mVertexStatus = mPixelStatus = mLinkStatus = 0;
}

const char* GLSLShader::readLog(U32 object)
{
   GLint length = 0;
   if (object)
      glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
   // GL counts the terminating zero in the length, so 1 means an empty log. Object 0 leaves the
   // length at 0 and ends here too.
   if (length < 2)
      return "No log";
   char* log = Con::getReturnBuffer(U32(length));
   GLsizei written = 0;
   glGetInfoLogARB(object, length, &written, log);
   // For a length of 20, a written count of 19 ends the text at index 19; a count of 20 or a
   // negative one is out of range and falls back to that last byte.
   log[written >= 0 && written < length ? written : length - 1] = 0;
   return log;
}

const char* GLSLShader::getProgramLog()
{
   return readLog(mProgram);
}

const char* GLSLShader::getVertexLog()
{
   return readLog(mVertexObject);
}

const char* GLSLShader::getPixelLog()
{
   return readLog(mFragmentObject);
}

// Loading and linking do not fill in these fields, so the status getters are current only after
// this call. A part without an object reads 0, the same as one that failed to compile.
void GLSLShader::queryStatus()
{
   mVertexStatus = mPixelStatus = mLinkStatus = 0;
   if (mVertexObject)
      glGetObjectParameterivARB(mVertexObject, GL_OBJECT_COMPILE_STATUS_ARB, &mVertexStatus);
   if (mFragmentObject)
      glGetObjectParameterivARB(mFragmentObject, GL_OBJECT_COMPILE_STATUS_ARB, &mPixelStatus);
   if (mProgram)
      glGetObjectParameterivARB(mProgram, GL_OBJECT_LINK_STATUS_ARB, &mLinkStatus);
}

void GLSLShader::clearParameters()
{
   freeParameters();
}

ShaderParameter* GLSLShader::getParameter(const char* name)
{
   const StringTableEntry key = StringTable->insert(name);
   if (ShaderParameter* cached = findCachedParameter(key))
      return cached;
   // A name asked for while there is no program is cached with -1 and keeps it until the cache is
   // emptied, as linkProgram does after each link.
   ShaderParameter* parameter = cacheParameter(key, name);
   // The driver is asked with the caller's spelling: uniform names are case-sensitive.
   parameter->location = mProgram ? glGetUniformLocationARB(mProgram, name) : -1;
   return parameter;
}
