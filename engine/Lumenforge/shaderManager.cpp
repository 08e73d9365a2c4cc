// ShaderManager: creation, capabilities, the shader cache, binding and the device change.
#include "Lumenforge/shaderManager.h"

#include "Lumenforge/asmShader.h"
#include "Lumenforge/glslShader.h"
#include "Lumenforge/shaderKit.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "platform/glApi.h"
#include "platform/platform.h"

// Finds out what the driver can run, keeps one Shader for each file pair, and sends parameters to
// the one that is bound. create runs detectCapabilities, and getShader consults the resulting
// flags before it searches mShaders or loads anything. bindShader sets mCurrent, which the
// parameter setters forward to, and replays the globals. Around a device change killShaders must
// run in the old context and resurrectShaders in the new one; the Shader objects themselves
// survive both, as they do a reload, so pointers to them stay good.
ShaderManager* gShaderManager = nullptr;

namespace
{
/// Whether the extension string holds the name as a whole, blank-separated token. A substring
/// search would let "GL_ARB_fragment_program_shadow" stand for a removed
/// "GL_ARB_fragment_program".
bool hasExtension(const char* extensions, const char* name)
{
   if (!extensions)
      return false;
   const size_t length = Platform::strlen(name);
   // Looking for "GL_ARB_fragment_program" in "GL_ARB_fragment_program_shadow
   // GL_ARB_fragment_program", the first hit is followed by an underscore and rejected; the search
   // resumes 23 characters on and accepts the second.
   for (const char* p = extensions; (p = Platform::strstr(p, name)) != nullptr; p += length)
   {
      // The test for the string's start comes first, so p[-1] is never read before the beginning.
      const bool startsToken = p == extensions || p[-1] == ' ';
      const bool endsToken = p[length] == ' ' || p[length] == 0;
      if (startsToken && endsToken)
         return true;
   }
   return false;
}

/// An empty name counts as no part.
const char* partName(const char* fileName)
{
   return fileName && *fileName ? fileName : nullptr;
}

// A missing part stays null instead of becoming an interned empty string, so loaders and lookups
// can tell it from a file name.
StringTableEntry internPart(const char* fileName)
{
   return fileName ? StringTable->insert(fileName) : nullptr;
}
} // namespace

void ShaderManager::create()
{
   if (gShaderManager)
      return;
   gShaderManager = new ShaderManager;
   Con::setIntVariable("$ShaderTypes::GLSLShaderType", Shader::GLSLShaderType);
   Con::setIntVariable("$ShaderTypes::CGShaderType", Shader::CGShaderType);
   Con::setIntVariable("$ShaderTypes::ASMShaderType", Shader::ASMShaderType);
   Con::setIntVariable("$ShaderTypes::ATITextShaderType", Shader::ATITextShaderType);
   gShaderManager->detectCapabilities();
}

void ShaderManager::destroy()
{
   if (!gShaderManager)
      return;
   Con::printf("Killing shader manager");
   // The export has to come before the delete, because the globals it writes live in the manager.
   if (Con::getBoolVariable("$pref::shaderManager::exportGlobalParameters"))
      gShaderManager->exportGlobalParameters();
   delete gShaderManager;
   gShaderManager = nullptr;
}

ShaderManager::~ShaderManager()
{
   mValidationTests.clear();
   deleteValidationObjects();
   for (Vector<GlobalParameter>& globals : mGlobals)
      globals.clear();
   for (Shader* shader : mShaders)
   {
      shader->unload();
      delete shader;
   }
   mShaders.clear();
   mCurrent = nullptr;
}

void ShaderManager::detectCapabilities()
{
   // Without a context the string is null, each hasExtension call answers false, and both versions
   // are published as 0.
   const char* extensions =
      hasCurrentGLContext() ? reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)) : nullptr;
   ShaderCapabilities caps;
   caps.glslVertexShaders = hasExtension(extensions, "GL_ARB_vertex_shader");
   caps.glslPixelShaders = hasExtension(extensions, "GL_ARB_fragment_shader");
   caps.arbVertexPrograms = hasExtension(extensions, "GL_ARB_vertex_program");
   caps.textShaderVertexPart = caps.arbVertexPrograms;
   caps.arbFragmentPrograms = hasExtension(extensions, "GL_ARB_fragment_program");
   caps.atiTextFragmentShaders = hasExtension(extensions, "GL_ATI_text_fragment_shader");

   // These two resets must precede the version choice below. A driver with GL_ARB_fragment_shader
   // and GL_ARB_vertex_program but no GL_ARB_fragment_program loses GLSL pixel shaders here and
   // ends with pixel version 0 and vertex version 1.1.
   if (caps.glslVertexShaders && !caps.arbVertexPrograms)
   {
      Con::errorf("We support GLSL but not ASM vertex shaders?  Will play it safe and disable GLSL shaders");
      caps.glslVertexShaders = false;
   }
   if (caps.glslPixelShaders && !caps.arbFragmentPrograms)
   {
      Con::errorf("We support GLSL but not ASM pixel shaders?  Will play it safe and disable GLSL shaders");
      caps.glslPixelShaders = false;
   }

   // Tested from the strongest feature down, so the first match decides.
   if (hasExtension(extensions, "GL_ATI_shader_texture_lod") || hasExtension(extensions, "GL_NV_vertex_program3"))
      caps.pixelShaderVersion = caps.vertexShaderVersion = 3.0f;
   else if (caps.glslPixelShaders || caps.arbFragmentPrograms)
      caps.pixelShaderVersion = caps.vertexShaderVersion = 2.0f;
   else if (caps.arbVertexPrograms)
      caps.vertexShaderVersion = 1.1f;
   // Raises the pixel version only: vertex programs plus ATI text shaders give vertex 1.1 and
   // pixel 1.4, while a pixel version of 2.0 or 3.0 is left as it is.
   if (caps.atiTextFragmentShaders && caps.pixelShaderVersion < 1.9f)
      caps.pixelShaderVersion = 1.4f;

   mCaps = caps;
   Con::setFloatVariable("$PixelShaderVersion", caps.pixelShaderVersion);
   Con::setFloatVariable("$VertexShaderVersion", caps.vertexShaderVersion);
}

bool ShaderManager::isShaderTypeSupported(bool vertexPart, bool pixelPart, S32 type) const
{
   switch (type)
   {
   case Shader::GLSLShaderType:
      // A part that is not asked for cannot fail the test: with GLSL vertex shaders alone, a
      // vertex-only pair passes and a pair with a pixel part does not.
      return !(vertexPart && !mCaps.glslVertexShaders) && !(pixelPart && !mCaps.glslPixelShaders);
   case Shader::ASMShaderType:
      return !(vertexPart && !mCaps.arbVertexPrograms) && !(pixelPart && !mCaps.arbFragmentPrograms);
   case Shader::ATITextShaderType:
      return !(vertexPart && !mCaps.textShaderVertexPart) && !(pixelPart && !mCaps.atiTextFragmentShaders);
   default:
      return false;
   }
}

Shader* ShaderManager::getShader(const char* vertexFile, const char* pixelFile, S32 type)
{
   vertexFile = partName(vertexFile);
   pixelFile = partName(pixelFile);
   if ((!vertexFile && !pixelFile) || !isShaderTypeSupported(vertexFile != nullptr, pixelFile != nullptr, type))
      return nullptr;
   const StringTableEntry vertexName = internPart(vertexFile);
   const StringTableEntry pixelName = internPart(pixelFile);
   // The type is not part of the key; a pair already loaded is returned whatever supported type is
   // asked for.
   for (Shader* shader : mShaders)
      if (shader->isLoadedFrom(vertexName, pixelName))
         return shader;

   Shader* shader = nullptr;
   // The support check above has let through only three types, so the last branch can assume the
   // ATI text kind.
   if (type == Shader::GLSLShaderType)
      shader = new GLSLShader;
   else if (type == Shader::ASMShaderType)
      shader = new ASMShader;
   else
      shader = new ATITShader;
   shader->setType(type);
   // A failed shader is deleted before it reaches mShaders, so the next request for the pair tries
   // the files again.
   if (!shader->loadFromFiles(vertexName, pixelName))
   {
      Con::warnf("ShaderManager::getShader - the programs \"%s\" and \"%s\" cannot be opened, nor can their error "
                 "programs in \"%s\"; no shader is made.",
                 vertexName ? vertexName : "(none)", pixelName ? pixelName : "(none)", Shader::DebugDirectory);
      delete shader;
      return nullptr;
   }
   // Records the pair as asked for, since the load may have fallen back to the error programs;
   // later requests for the same names then find this shader instead of loading another.
   shader->setRequestedFiles(vertexName, pixelName);
   mShaders.push_back(shader);
   return shader;
}

void ShaderManager::bindShader(Shader* shader)
{
   // Runs even when the same shader is bound again, so rebinding also picks up globals changed
   // since the last bind.
   if (mCurrent)
      mCurrent->unbind();
   mCurrent = shader;
   if (!shader)
      return;
   shader->bind();
   // mGlobals is indexed by width less one. The setter's spelling is sent rather than the interned
   // name, because GLSL parameter names are case-sensitive.
   for (const GlobalParameter& p : mGlobals[0])
      shader->setParameter1f(p.spelling, p.value[0]);
   for (const GlobalParameter& p : mGlobals[1])
      shader->setParameter2f(p.spelling, p.value[0], p.value[1]);
   for (const GlobalParameter& p : mGlobals[2])
      shader->setParameter3f(p.spelling, p.value[0], p.value[1], p.value[2]);
   for (const GlobalParameter& p : mGlobals[3])
      shader->setParameter4f(p.spelling, p.value[0], p.value[1], p.value[2], p.value[3]);
}

void ShaderManager::unbindShader()
{
   if (mCurrent)
      mCurrent->unbind();
   mCurrent = nullptr;
}

bool ShaderManager::setParameter1f(const char* name, F32 x)
{
   return mCurrent && mCurrent->setParameter1f(name, x);
}

bool ShaderManager::setParameter2f(const char* name, F32 x, F32 y)
{
   return mCurrent && mCurrent->setParameter2f(name, x, y);
}

bool ShaderManager::setParameter3f(const char* name, F32 x, F32 y, F32 z)
{
   return mCurrent && mCurrent->setParameter3f(name, x, y, z);
}

bool ShaderManager::setParameter4f(const char* name, F32 x, F32 y, F32 z, F32 w)
{
   return mCurrent && mCurrent->setParameter4f(name, x, y, z, w);
}

bool ShaderManager::setSampler(const char* name, S32 unit)
{
   return mCurrent && mCurrent->setSampler(name, unit);
}

void ShaderManager::killShaders()
{
   // Unbinding comes first, while the current shader's GPU objects still exist.
   unbindShader();
   for (Shader* shader : mShaders)
      shader->release();
   deleteValidationObjects();
}

void ShaderManager::resurrectShaders()
{
   // No shader is current after this, as the kill cleared mCurrent; callers must bind again, which
   // also restores the globals.
   for (Shader* shader : mShaders)
      shader->recreate();
}

void ShaderManager::reloadShaders()
{
   unbindShader();
   for (Shader* shader : mShaders)
   {
      // Both names are taken before the unload because the load after it needs them.
      const StringTableEntry vertexFile = shader->getVertexFile();
      const StringTableEntry pixelFile = shader->getPixelFile();
      shader->unload();
      shader->loadFromFiles(vertexFile, pixelFile);
   }
}

void ShaderManager::deleteValidationObjects()
{
   // The loop walks the members' addresses so that the zeroing reaches them. A zero name skips the
   // GL call, which lets the destructor run this again after a kill.
   for (U32* object : {&mValidationVertexObject, &mValidationFragmentObject})
   {
      if (*object)
         glDeleteObjectARB(*object);
      *object = 0;
   }
}

// The script function takes no arguments: the counts of 1 cover the function's own name.
ConsoleFunction(reloadShaders, void, 1, 1)
{
   if (gShaderManager)
      gShaderManager->reloadShaders();
}
