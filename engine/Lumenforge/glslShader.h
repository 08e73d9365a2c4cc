// GLSLShader: a shader on GLSL program objects (the shader-objects extension family). A part's
// file is read whole and compiled; the program is linked whether or not the parts compiled,
// and failures show only in the logs and in queryStatus. A part whose file cannot be opened
// makes the whole program the error shader ("Shaders/Debug/errorVert.glsl" and
// "errorPixl.glsl"), once. With $pref::shaderManager::showGLSLStats set, a link prints the
// program's active uniforms and attribute count.
//
// Uniform locations are cached per name, -1 included; a release drops the cache with the
// program, so every lookup after recreate asks the new program.
#pragma once

#include "Lumenforge/shader.h"

class GLSLShader : public Shader
{
public:
   GLSLShader() = default;
   ~GLSLShader() override;

   void bind() override;
   void unbind() override;
   bool setParameter1f(const char* name, F32 x) override;
   bool setParameter2f(const char* name, F32 x, F32 y) override;
   bool setParameter3f(const char* name, F32 x, F32 y, F32 z) override;
   bool setParameter4f(const char* name, F32 x, F32 y, F32 z, F32 w) override;
   bool setParameter1i(const char* name, S32 x) override;
   bool setParameter2i(const char* name, S32 x, S32 y) override;
   bool setParameter3i(const char* name, S32 x, S32 y, S32 z) override;
   bool setParameter4i(const char* name, S32 x, S32 y, S32 z, S32 w) override;
   bool setParameterMatrix4(const char* name, bool transpose, const F32* matrix) override;
   bool setSampler(const char* name, S32 unit) override;

   bool loadFromFiles(const char* vertexFile, const char* pixelFile) override;
   bool loadFromSource(const char* vertexText, const char* pixelText, const char* unused, bool link) override;
   void release() override;
   void recreate() override;
   void unload() override;

   const char* getProgramLog() override;
   const char* getVertexLog() override;
   const char* getPixelLog() override;
   void queryStatus() override;
   void clearParameters() override;
   ShaderParameter* getParameter(const char* name) override;

   S32 getVertexCompileStatus() const { return mVertexStatus; }
   S32 getPixelCompileStatus() const { return mPixelStatus; }
   S32 getLinkStatus() const { return mLinkStatus; }
   U32 getProgramObject() const { return mProgram; }

   static constexpr const char* ErrorVertexFile = "Shaders/Debug/errorVert.glsl";
   static constexpr const char* ErrorPixelFile = "Shaders/Debug/errorPixl.glsl";

private:
   /// loadFromFiles; a fallback that fails again ends without a program.
   bool load(const char* vertexFile, const char* pixelFile, bool isFallback);
   /// Reads one part, compiles it and attaches it to the program; false when its file cannot
   /// be read.
   bool loadPart(const char* fileName, bool vertex);
   /// A compiled shader object of the kind for the text, attached to the program.
   U32 compileAttached(const char* text, U32 length, bool vertex);
   void linkProgram();
   void printStats();
   /// Deletes the program and the shader objects that exist.
   void deleteObjects();
   /// The location of the name's uniform, -1 when the program has none.
   S32 locate(const char* name);
   /// The info log of a GL object, "No log" when the driver wrote none.
   static const char* readLog(U32 object);

   S32 mVertexStatus = 0;
   S32 mPixelStatus = 0;
   S32 mLinkStatus = 0;
   U32 mProgram = 0;
   U32 mFragmentObject = 0;
   U32 mVertexObject = 0;
};
