// ShaderManager: the one owner of the shader kit's GPU programs (gShaderManager, made first
// and destroyed first by the kit, null while the kit is down: headless, dedicated, or before
// the canvas exists).
//
// - Capabilities: which shader kinds the driver runs, read once from the extension string
//   (whole tokens), and the shader versions published as $PixelShaderVersion and
//   $VertexShaderVersion. Materials choose their sub-shaders by the pixel version.
// - Shaders: getShader makes each program pair once and finds it again by the pair it was
//   asked for or the pair it loaded (a pair that fell back to the error programs finds its
//   shader too); the manager owns them, binds one at a time, forwards parameters to the bound
//   one, and drops and rebuilds all of them around a video device change.
// - Global parameters: named values of one to four floats, each name in one of the four arrays
//   at most, applied to every shader when it is bound; their limits are kept and exported but
//   never enforced. Script sets, reads, deletes and exports them.
// - The GLSL conformance check (validateGLSL): 186 test programs of the Shaders mod compiled
//   one by one against their expected outcome.
#pragma once

#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/types.h"

class Shader;

/// A global shader parameter of one to four components.
struct GlobalParameter
{
   StringTableEntry name;     ///< interned without case: what lookups compare
   StringTableEntry spelling; ///< the setter's own spelling: what shaders are asked for and the export writes
   U32 width;             ///< components, 1 to 4
   F32 value[4];
   F32 min[4];
   F32 max[4];
   bool exported; ///< written by exportGlobalParameters
};

/// What the driver runs, read once from the extension string.
struct ShaderCapabilities
{
   bool glslVertexShaders = false;   // GL_ARB_vertex_shader (and ARB vertex programs)
   bool glslPixelShaders = false;    // GL_ARB_fragment_shader (and ARB fragment programs)
   bool arbVertexPrograms = false;   // GL_ARB_vertex_program
   bool textShaderVertexPart = false; // the same extension, for the vertex part of ATI text shaders
   bool arbFragmentPrograms = false; // GL_ARB_fragment_program
   bool atiTextFragmentShaders = false; // GL_ATI_text_fragment_shader
   F32 vertexShaderVersion = 0.0f;
   F32 pixelShaderVersion = 0.0f;
};

class ShaderManager
{
public:
   /// Makes gShaderManager, publishes the $ShaderTypes:: constants and detects capabilities.
   static void create();
   /// "Killing shader manager", the export when $pref::shaderManager::exportGlobalParameters
   /// is set, then every shader and validation object freed; gShaderManager is cleared.
   static void destroy();

   /// Reads the capabilities from the current context's extension string and publishes the
   /// versions; prints the two safety errors where GLSL runs without the matching ARB kind.
   void detectCapabilities();
   const ShaderCapabilities& getCapabilities() const { return mCaps; }
   F32 getPixelShaderVersion() const { return mCaps.pixelShaderVersion; }
   F32 getVertexShaderVersion() const { return mCaps.vertexShaderVersion; }
   /// Whether a program of the type with those parts can run here; type 1 never can.
   bool isShaderTypeSupported(bool vertexPart, bool pixelPart, S32 type) const;

   /// The shader of a file pair (either may be null or empty, not both), made on first
   /// request; null for an unsupported type or part, or when neither the files nor the error
   /// programs can be opened.
   Shader* getShader(const char* vertexFile, const char* pixelFile, S32 type);
   U32 getShaderCount() const { return mShaders.size(); }

   /// Unbinds the current shader, binds this one and applies every global parameter to it.
   void bindShader(Shader* shader);
   void unbindShader();
   Shader* getCurrentShader() const { return mCurrent; }
   /// Forwarded to the current shader; false without one.
   bool setParameter1f(const char* name, F32 x);
   bool setParameter2f(const char* name, F32 x, F32 y);
   bool setParameter3f(const char* name, F32 x, F32 y, F32 z);
   bool setParameter4f(const char* name, F32 x, F32 y, F32 z, F32 w);
   bool setSampler(const char* name, S32 unit);

   /// Device change: every shader's GPU objects go (with the validation objects) and come back.
   void killShaders();
   void resurrectShaders();
   /// Every shader unloaded and loaded again from the files it loaded.
   void reloadShaders();

   /// Sets a global of width components (1 to 4). An entry of that width keeps its limits and
   /// export flag; otherwise the name leaves the other arrays and a new entry with limits 0..1
   /// is appended.
   void setGlobal(U32 width, const char* name, const F32* values, bool exportFlag);
   void setGlobal1f(const char* name, F32 x, bool exportFlag);
   void setGlobal2f(const char* name, F32 x, F32 y, bool exportFlag);
   void setGlobal3f(const char* name, F32 x, F32 y, F32 z, bool exportFlag);
   void setGlobal4f(const char* name, F32 x, F32 y, F32 z, F32 w, bool exportFlag);
   /// Sets the limits (min, max per component) of the entry of that name in the array of that
   /// width; nothing when there is none.
   void setGlobalLimits(U32 width, const char* name, const F32* limits);
   /// Removes the name from the first array holding it and sets it to zero in every shader;
   /// no shader is current afterwards. A name in no array does nothing.
   void deleteGlobal(const char* name);
   /// The entry of a name, searching the 1f, 2f, 3f and 4f arrays in order; null when none.
   const GlobalParameter* findGlobal(const char* name) const;
   const Vector<GlobalParameter>& getGlobals(U32 width) const { return mGlobals[width - 1]; }
   /// Writes every exported global as script to $pref::shaderManager::exportFile
   /// ("QMV/client/globalParameters.cs" when empty).
   void exportGlobalParameters();

   /// Compiles "Shaders/GLSLValidate/<file>" as vertex or fragment text; whether it compiled.
   bool compileValidationTest(const char* fileName, bool asVertex);
   /// The conformance report over the whole test table.
   void runGLSLValidation();

private:
   ShaderManager() = default;
   ~ShaderManager();
   ShaderManager(const ShaderManager&) = delete;
   ShaderManager& operator=(const ShaderManager&) = delete;

   struct ValidationTest
   {
      StringTableEntry fileName;
      bool asVertex;
      bool expected;
   };
   void buildGLSLValidationTable();
   void deleteValidationObjects();
   /// The index of a name's entry in the array of that width, -1 when none.
   S32 indexOfGlobal(U32 width, StringTableEntry name) const;

   ShaderCapabilities mCaps;
   Vector<Shader*> mShaders;
   Shader* mCurrent = nullptr;
   Vector<GlobalParameter> mGlobals[4];
   Vector<ValidationTest> mValidationTests;
   U32 mValidationVertexObject = 0;
   U32 mValidationFragmentObject = 0;
};

extern ShaderManager* gShaderManager;
