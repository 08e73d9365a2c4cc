// ShaderManager: the current shader and its named parameters.
#include "Lumenforge/shaderManager.h"
#include "platform/glApi.h"

void ShaderManager::bindShader(U32 program)
{
   if (!gGLCaps.shaderObjects)
      return;
   glUseProgramObjectARB(program);
   smCurrentProgram = program;
}

void ShaderManager::unbindShader()
{
   if (smCurrentProgram == 0)
      return;
   glUseProgramObjectARB(0);
   smCurrentProgram = 0;
}

S32 ShaderManager::findParameter(const char* name)
{
   return smCurrentProgram ? glGetUniformLocationARB(smCurrentProgram, name) : -1;
}

void ShaderManager::setParameter1f(const char* name, F32 a)
{
   const S32 location = findParameter(name);
   if (location >= 0)
      glUniform1fARB(location, a);
}

void ShaderManager::setParameter2f(const char* name, F32 a, F32 b)
{
   const S32 location = findParameter(name);
   if (location >= 0)
      glUniform2fARB(location, a, b);
}

void ShaderManager::setParameter3f(const char* name, F32 a, F32 b, F32 c)
{
   const S32 location = findParameter(name);
   if (location >= 0)
      glUniform3fARB(location, a, b, c);
}

void ShaderManager::setParameter4f(const char* name, F32 a, F32 b, F32 c, F32 d)
{
   const S32 location = findParameter(name);
   if (location >= 0)
      glUniform4fARB(location, a, b, c, d);
}
