// ShaderManager: the shader kit's current shader and the named parameters its users hand it.
// The kit's material and water code bind a linked GL program (bindShader); the renderers that
// draw with it set its parameters by name (the water's "EyePos", "BaseDrift" and the rest)
// and unbind it when done. A parameter the program does not have, or one set while no shader
// is bound, is dropped: the renderer's values are offers, not requirements. Main thread only.
#pragma once

#include "platform/types.h"

class ShaderManager
{
public:
   /// Makes the program current (0: none).
   static void bindShader(U32 program);
   static void unbindShader();
   static U32 getCurrentShader() { return smCurrentProgram; }

   static void setParameter1f(const char* name, F32 a);
   static void setParameter2f(const char* name, F32 a, F32 b);
   static void setParameter3f(const char* name, F32 a, F32 b, F32 c);
   static void setParameter4f(const char* name, F32 a, F32 b, F32 c, F32 d);

private:
   /// The parameter's location in the current program, -1 when there is none.
   static S32 findParameter(const char* name);

   static inline U32 smCurrentProgram = 0;
};
