// Shader: the shader kit's GPU program, made of an optional vertex part and an optional pixel
// part, each loaded from a text file. Three kinds implement it: GLSLShader (GLSL program
// objects), ASMShader (ARB assembly programs) and ATITShader (an ARB vertex program with an
// ATI text fragment shader). The shader manager (shaderManager.h) makes, caches, binds and
// owns every shader; materials, the bloom pass and the water hooks use shaders through it.
//
// A shader keeps the source text of both parts, so its GPU objects can be dropped before the GL
// context goes (release) and made again in the new one (recreate). Parameters are found by
// name and cached per name: the lookup ignores case, but the driver (or the program text) is
// asked with the caller's own spelling. A name the program lacks is cached too, so it is asked
// for once.
//
// A part whose file cannot be opened is replaced by the kind's error program ("Shaders/Debug/");
// when the error programs cannot be opened either, loading fails and the manager makes no shader.
#pragma once

#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/types.h"

/// One cached parameter of a shader. GLSL uses the location; the assembly kinds the two
/// program parameter indices and their env flags.
struct ShaderParameter
{
   StringTableEntry key;      ///< interned without case: what lookups compare
   StringTableEntry spelling; ///< the first caller's spelling, which the driver or the text is asked with
   S32 location = -1;         ///< GLSL uniform location; -1: the program has none
   S32 vertexIndex = -1;      ///< assembly: program parameter of the vertex part; -1: not named
   S32 pixelIndex = -1;       ///< assembly: program parameter of the pixel part; -1: not named
   bool vertexEnv = false;    ///< the vertex index addresses environment (not local) parameters
   bool pixelEnv = false;
   bool inText = false;       ///< assembly: either program text names it
};

class Shader
{
public:
   /// The $ShaderTypes:: numbers.
   enum Type : S32
   {
      GLSLShaderType = 0,
      CGShaderType = 1, ///< has no implementation: always refused
      ASMShaderType = 2,
      ATITextShaderType = 3,
   };

   /// The error programs' directory, which every fallback names.
   static constexpr const char* DebugDirectory = "Shaders/Debug/";

   virtual ~Shader();
   Shader(const Shader&) = delete;
   Shader& operator=(const Shader&) = delete;

   /// Makes the program current; unbind makes no program of this kind current.
   virtual void bind() = 0;
   virtual void unbind() = 0;

   /// False when the program has no such parameter.
   virtual bool setParameter1f(const char* name, F32 x) = 0;
   virtual bool setParameter2f(const char* name, F32 x, F32 y) = 0;
   virtual bool setParameter3f(const char* name, F32 x, F32 y, F32 z) = 0;
   virtual bool setParameter4f(const char* name, F32 x, F32 y, F32 z, F32 w) = 0;
   virtual bool setParameter1i(const char* name, S32 x) = 0;
   virtual bool setParameter2i(const char* name, S32 x, S32 y) = 0;
   virtual bool setParameter3i(const char* name, S32 x, S32 y, S32 z) = 0;
   virtual bool setParameter4i(const char* name, S32 x, S32 y, S32 z, S32 w) = 0;
   /// 16 floats, column by column unless transpose; false when absent or unsupported.
   virtual bool setParameterMatrix4(const char* name, bool transpose, const F32* matrix) = 0;
   /// Points a sampler at a texture unit.
   virtual bool setSampler(const char* name, S32 unit) = 0;

   /// Loads both parts (either name may be null), falling back to the error programs once.
   /// False only when a fallback's own error programs cannot be opened: no program is left.
   virtual bool loadFromFiles(const char* vertexFile, const char* pixelFile) = 0;
   /// Builds the program from two texts; the third argument is read by no kind.
   virtual bool loadFromSource(const char* vertexText, const char* pixelText, const char* unused, bool link) = 0;
   /// Deletes the GPU objects and keeps the sources.
   virtual void release() = 0;
   /// Makes the GPU objects again from the kept sources.
   virtual void recreate() = 0;
   /// Deletes the GPU objects, the cached parameters and the sources: an empty shader that
   /// loadFromFiles can fill again.
   virtual void unload() = 0;

   virtual const char* getProgramLog() = 0;
   virtual const char* getVertexLog() = 0;
   virtual const char* getPixelLog() = 0;
   /// Reads the compile and link status into the object.
   virtual void queryStatus() = 0;
   /// Forgets the cached parameter records.
   virtual void clearParameters() = 0;
   /// The cached record of a name, made on first use.
   virtual ShaderParameter* getParameter(const char* name) = 0;

   S32 getType() const { return mType; }
   void setType(S32 type) { mType = type; }
   /// The expanded, interned names of the programs actually loaded (null for a missing part):
   /// after a fallback, the error programs'.
   StringTableEntry getVertexFile() const { return mVertexFile; }
   StringTableEntry getPixelFile() const { return mPixelFile; }
   /// The pair the manager was asked for when it made the shader (interned, null for none).
   void setRequestedFiles(StringTableEntry vertexFile, StringTableEntry pixelFile);
   /// Whether the shader was asked for, or loaded, as that pair.
   bool isLoadedFrom(StringTableEntry vertexFile, StringTableEntry pixelFile) const;

   const char* getVertexSource() const { return mVertexSource; }
   const char* getPixelSource() const { return mPixelSource; }
   U32 getVertexSourceLength() const { return mVertexLength; }
   U32 getPixelSourceLength() const { return mPixelLength; }

protected:
   Shader() = default;

   /// The text of a program file, read whole through the resource manager by the real size of
   /// its stream: a new NUL-terminated buffer (the caller owns it), its length and the
   /// expanded name interned. Null when the name cannot be expanded, the file cannot be opened
   /// or read, or it is 2 GiB or more.
   static char* readProgramFile(const char* fileName, U32& length, StringTableEntry& expandedName);
   /// Replaces a kept source, freeing the one it replaces; null clears it.
   static void keepSource(char*& source, U32& length, char* text, U32 textLength);
   /// A heap copy of a text, NUL-terminated.
   static char* copyText(const char* text, U32& length);
   /// Frees both kept sources and forgets the recorded names.
   void freeSources();

   /// The cached record whose key is the name's, or null.
   ShaderParameter* findCachedParameter(StringTableEntry key) const;
   /// Appends a record for the name (no GL values yet) and returns it.
   ShaderParameter* cacheParameter(StringTableEntry key, const char* spelling);
   void freeParameters();

   char* mPixelSource = nullptr;
   U32 mPixelLength = 0;
   char* mVertexSource = nullptr;
   U32 mVertexLength = 0;
   StringTableEntry mVertexFile = nullptr;
   StringTableEntry mPixelFile = nullptr;
   StringTableEntry mRequestedVertexFile = nullptr;
   StringTableEntry mRequestedPixelFile = nullptr;
   S32 mType = GLSLShaderType;
   Vector<ShaderParameter*> mParameters;
};
