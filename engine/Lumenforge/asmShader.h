// ASMShader and ATITShader: shaders for drivers without GLSL, given as program texts in the ARB
// ASCII program format. ASMShader runs an ARB vertex program and an ARB fragment program;
// ATITShader an ARB vertex program and an ATI text fragment shader (the kind differs only in
// the pixel part's target, its error program and the statistics it prints).
//
// Neither kind has named uniforms. A parameter is found by reading the program text: the first
// occurrence of its name, then the index between the next "[" and "]" (a program parameter
// number, parsed in place and clamped to S32; no bracket pair, or a "]" first, gives -1 and a
// non-number 0), and "program.env" between the two selects environment parameters over local
// ones. Every value is written as four components: (x, x, x, x) for one float, (x, y, x, y) for
// two, (x, y, z, x) for three; integers go through U32 to float. Names neither text holds are
// cached too, until unload.
//
// With $pref::shaderManager::showASMStats set, every ARB part loaded prints its driver
// statistics ("Stats for" the file, then the counts).
#pragma once

#include "Lumenforge/shader.h"

class ASMShader : public Shader
{
public:
   ASMShader();
   ~ASMShader() override;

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
   /// The assembly kinds take no matrices: false.
   bool setParameterMatrix4(const char* name, bool transpose, const F32* matrix) override;
   /// Texture units are fixed in the program text: true, and nothing is done.
   bool setSampler(const char* name, S32 unit) override;

   bool loadFromFiles(const char* vertexFile, const char* pixelFile) override;
   /// The assembly kinds load from files only: false.
   bool loadFromSource(const char* vertexText, const char* pixelText, const char* unused, bool link) override;
   void release() override;
   void recreate() override;
   void unload() override;

   /// The assembly kinds keep no logs: "".
   const char* getProgramLog() override;
   const char* getVertexLog() override;
   const char* getPixelLog() override;
   void queryStatus() override {}
   void clearParameters() override {}
   /// The record of a name either text holds; null when neither does.
   ShaderParameter* getParameter(const char* name) override;

   U32 getVertexProgram() const { return mVertexProgram; }
   U32 getFragmentProgram() const { return mFragmentProgram; }

   /// The program parameter index of a name's first occurrence in a text, -1 when the text
   /// lacks it or no bracket pair follows, and whether "program.env" lies between the name and
   /// the "[". Offered for the parameter tests and the fuzz target.
   static bool findParameterIndex(const char* text, const char* name, S32& index, bool& env);

   static constexpr const char* ErrorVertexFile = "Shaders/Debug/errorVert.arb";
   static constexpr const char* ErrorPixelFile = "Shaders/Debug/errorPixl.arb";

protected:
   /// The pixel part's target and error program, and whether its statistics are printed.
   ASMShader(U32 pixelTarget, const char* errorPixelFile, bool pixelStats);

private:
   bool load(const char* vertexFile, const char* pixelFile, bool isFallback);
   /// Reads one part and gives it to a new program of its target; false when its file cannot
   /// be read.
   bool loadPart(const char* fileName, bool vertex);
   /// A new program of the target holding the text.
   static U32 makeProgram(U32 target, const char* text, U32 length);
   void printStats(U32 target, bool fragment, const char* fileName) const;
   /// Writes four components into every part that names the parameter.
   bool write(const char* name, F32 x, F32 y, F32 z, F32 w);
   void deletePrograms();

   U32 mPixelTarget;
   const char* mErrorPixelFile;
   bool mPixelStats;
   U32 mVertexProgram = 0;
   U32 mFragmentProgram = 0;
};

class ATITShader : public ASMShader
{
public:
   ATITShader();

   static constexpr const char* ErrorPixelFile = "Shaders/Debug/errorPixl.atit";
};
