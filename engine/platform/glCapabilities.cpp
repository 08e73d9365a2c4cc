// Extension detection: the capability record from the current context's strings, the binding
// of the extension groups the driver names, and the "OpenGL Init:" report.
#include "platform/glApi.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "platform/platform.h"

// One record serves the whole program and describes the context that last went through
// detectExtensions; bindNamedExtensions leaves it alone. It must stay at a fixed address, because
// bindPreferences hands pointers to its fields to the console.
GLCapabilities gGLCaps;

namespace
{
// Request bits of the extension groups.
enum ExtensionBits : U32
{
   // These values are tested against the bit column of the binding table's entries, so a bit
   // changed here must change there as well. Each group needs a bit of its own, or asking for one
   // extension would also look up the functions of another.
   BitMultitexture = 0x1,
   BitTextureCompression = 0x2,
   BitCompiledVertexArray = 0x4,
   BitFogCoord = 0x8,
   BitPalettedTexture = 0x10,
   BitVertexArrayRange = 0x20,
   BitBlendColor = 0x40,
   BitBlendMinMax = 0x80,
   BitShaderObjects = 0x100,
   BitVertexShader = 0x200,
   BitVertexBufferObject = 0x400,
   BitFramebufferObject = 0x800,
};
// This bit belongs to the window extension group, which is numbered separately. It equals
// BitTextureCompression without a clash, because bindGroup compares the group before it looks at
// the bit.
const U32 SwapControlBit = 0x2;

/// Substring test on the extension string; false without one.
bool has(const char* extensions, const char* name)
{
   // The name may sit anywhere in the string, which is why "NV_vertex_array_range" is found inside
   // "GL_NV_vertex_array_range". By the same rule a name that begins a longer one is also found
   // when only the longer one is listed.
   return extensions && Platform::strstr(extensions, name) != nullptr;
}

/// The extensions whose functions the binding table holds, with their request bits.
struct ExtensionGroup
{
   const char* name;
   U32 bit;
};
// Only extensions with functions to look up have a row; one that merely adds constants, such as
// GL_EXT_packed_pixels, is just a flag in gGLCaps. The order of rows has no effect, since the bits
// are or-ed together. A new row needs a free request bit and table entries that carry it.
const ExtensionGroup sExtensionGroups[] = {
   {"GL_EXT_paletted_texture", BitPalettedTexture},
   {"GL_EXT_compiled_vertex_array", BitCompiledVertexArray},
   {"GL_ARB_multitexture", BitMultitexture},
   {"GL_EXT_blend_color", BitBlendColor},
   {"GL_EXT_blend_minmax", BitBlendMinMax},
   {"GL_EXT_fog_coord", BitFogCoord},
   {"GL_ARB_texture_compression", BitTextureCompression},
   {"NV_vertex_array_range", BitVertexArrayRange},
   {"GL_ARB_shader_objects", BitShaderObjects},
   {"GL_ARB_vertex_shader", BitVertexShader},
   {"GL_ARB_vertex_buffer_object", BitVertexBufferObject},
   {"GL_EXT_framebuffer_object", BitFramebufferObject},
};

/// The request bits of the extension groups that the string names.
U32 requestMask(const char* extensions)
{
   // A string naming just GL_ARB_multitexture and GL_EXT_fog_coord gives 0x1 | 0x8 = 0x9. A null
   // string gives 0, for which bindExtensions looks nothing up and answers true.
   U32 mask = 0;
   for (const ExtensionGroup& group : sExtensionGroups)
      if (has(extensions, group.name))
         mask |= group.bit;
   return mask;
}

// One line of a limit block. The format must hold exactly one %i, as the printers pass a single
// GLint. The list a row stands in decides how it is queried: per program target by
// printProgramLimits, or context-wide by printIntegerLimits.
struct ProgramLimit
{
   GLenum query;
   const char* format;
};

void printProgramLimits(GLenum target, const ProgramLimit* limits, U32 count)
{
   for (U32 i = 0; i < count; i++)
   {
      // Starts at 0 because a query that GL rejects leaves the variable untouched, as does the
      // entry's stub; the line then prints 0 instead of an undefined value.
      GLint value = 0;
      glGetProgramivARB(target, limits[i].query, &value);
      Con::printf(limits[i].format, value);
   }
}

// Counterpart of printProgramLimits for limits that belong to the context and take no program
// target.
void printIntegerLimits(const ProgramLimit* limits, U32 count)
{
   for (U32 i = 0; i < count; i++)
   {
      GLint value = 0;
      glGetIntegerv(limits[i].query, &value);
      Con::printf(limits[i].format, value);
   }
}

// Each block depends on its own capability flag, so that a driver is not asked for constants of an
// extension it does not name. A limit may appear twice: with both vertexProgram and vertexShader
// set, GL_MAX_VERTEX_ATTRIBS_ARB is printed in both blocks.
void printLimitBlocks(const GLCapabilities& caps)
{
   if (caps.vertexProgram)
   {
      static const ProgramLimit program[] = {
         {GL_MAX_PROGRAM_INSTRUCTIONS_ARB, "  Max vertex program instructions: %i"},
         {GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB, "  Max vertex program native instructions: %i"},
         {GL_MAX_PROGRAM_TEMPORARIES_ARB, "  Max vertex program temporaries: %i"},
         {GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB, "  Max vertex program native temporaries: %i"},
         {GL_MAX_PROGRAM_PARAMETERS_ARB, "  Max vertex program parameters: %i"},
         {GL_MAX_PROGRAM_NATIVE_PARAMETERS_ARB, "  Max vertex program native parameters: %i"},
         {GL_MAX_PROGRAM_ATTRIBS_ARB, "  Max vertex program attributes: %i"},
         {GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB, "  Max vertex program native attributes: %i"},
         {GL_MAX_PROGRAM_ADDRESS_REGISTERS_ARB, "  Max vertex program address registers: %i"},
         {GL_MAX_PROGRAM_NATIVE_ADDRESS_REGISTERS_ARB, "  Max vertex program native address registers: %i"},
         {GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB, "  Max vertex program local parameters: %i"},
         {GL_MAX_PROGRAM_ENV_PARAMETERS_ARB, "  Max vertex program env parameters: %i"},
      };
      // These are not limits of one program target, so they go through glGetIntegerv and are kept
      // apart from the list above.
      static const ProgramLimit integers[] = {
         {GL_MAX_VERTEX_ATTRIBS_ARB, "  Max vertex attributes: %i"},
         {GL_MAX_PROGRAM_MATRICES_ARB, "  Max vertex program matrices: %i"},
         {GL_MAX_PROGRAM_MATRIX_STACK_DEPTH_ARB, "  Max vertex program matrix stack depth: %i"},
      };
      Con::printf("ARB_vertex_program information");
      printProgramLimits(GL_VERTEX_PROGRAM_ARB, program, sizeof(program) / sizeof(program[0]));
      printIntegerLimits(integers, sizeof(integers) / sizeof(integers[0]));
   }
   if (caps.vertexShader)
   {
      // The texture unit and coordinate limits are printed here only; the fragment shader block
      // does not repeat them.
      static const ProgramLimit integers[] = {
         {GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS_ARB, "  Max vertex shader texture units: %i"},
         {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS_ARB, "  Max combined tex. image units: %i"},
         {GL_MAX_TEXTURE_IMAGE_UNITS_ARB, "  Max tex. image units: %i"},
         {GL_MAX_TEXTURE_COORDS_ARB, "  Max texture coords: %i"},
         {GL_MAX_VERTEX_UNIFORM_COMPONENTS_ARB, "  Max uniform vertex components: %i"},
         {GL_MAX_VARYING_FLOATS_ARB, "  Max varying floats: %i"},
         {GL_MAX_VERTEX_ATTRIBS_ARB, "  Max vertex attribs: %i"},
      };
      Con::printf("ARB_vertex_shader information");
      printIntegerLimits(integers, sizeof(integers) / sizeof(integers[0]));
   }
   if (caps.fragmentProgram)
   {
      static const ProgramLimit program[] = {
         {GL_MAX_PROGRAM_PARAMETERS_ARB, "  Max fragment program parameters: %i"},
         {GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB, "  Max fragment program local parameters: %i"},
         {GL_MAX_PROGRAM_ENV_PARAMETERS_ARB, "  Max fragment program env parameters: %i"},
         {GL_MAX_PROGRAM_ALU_INSTRUCTIONS_ARB, "  Max fragment program ALU instructions: %i"},
         {GL_MAX_PROGRAM_NATIVE_ALU_INSTRUCTIONS_ARB, "  Max fragment program native ALU instructions: %i"},
         {GL_MAX_PROGRAM_TEX_INSTRUCTIONS_ARB, "  Max fragment program texture instructions: %i"},
         {GL_MAX_PROGRAM_NATIVE_TEX_INSTRUCTIONS_ARB, "  Max fragment program native texture instructions: %i"},
         {GL_MAX_PROGRAM_TEX_INDIRECTIONS_ARB, "  Max fragment program texture indirections: %i"},
         {GL_MAX_PROGRAM_NATIVE_TEX_INDIRECTIONS_ARB, "  Max fragment program native texture indirections: %i"},
      };
      Con::printf("ARB_fragment_program information");
      printProgramLimits(GL_FRAGMENT_PROGRAM_ARB, program, sizeof(program) / sizeof(program[0]));
   }
   if (caps.fragmentShader)
   {
      static const ProgramLimit integers[] = {
         {GL_MAX_FRAGMENT_UNIFORM_COMPONENTS_ARB, "  Max fragment uniform components: %i"},
      };
      Con::printf("ARB_fragment_shader information");
      // The count is written out, so a second row in this list would need it raised.
      printIntegerLimits(integers, 1);
   }
}

/// The enabled list (normal level), the limit blocks, then the disabled list (warning level).
void printReport(const GLCapabilities& caps)
{
   // The feature rows below keep pointers to these local buffers, so the texts must be complete
   // before the rows are printed, and the buffers must last until the end of the function.
   char units[64];
   Platform::sprintf(units, sizeof(units), " (Max Texture Units: %d)", caps.textureUnits);
   char anisotropy[64];
   Platform::sprintf(anisotropy, sizeof(anisotropy), " (Max anisotropy: %g)", caps.maxAnisotropy);
   char version[256] = "";
   if (caps.shadingLanguage)
   {
      // Asked only when the extension is named, since the constant is otherwise an invalid
      // argument to glGetString. A null answer prints as an empty version.
      const char* text = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION_ARB));
      Platform::sprintf(version, sizeof(version), " (version: %s)", text ? text : "");
   }

   struct Feature
   {
      bool present;
      const char* name;
      const char* detail;       // follows the name when present
      const char* disabledName; // when absent, if not the name
   };
   // Every row ends up in exactly one of the two lists, in this order. With four texture units the
   // first row prints "  ARB_multitexture (Max Texture Units: 4)" when present and plain "
   // ARB_multitexture" when absent. Swap control is the one row that changes its name, to
   // "Vertical Sync" in the disabled list.
   const Feature features[] = {
      {caps.multitexture, "ARB_multitexture", units, nullptr},
      {caps.blendColor, "EXT_blend_color", "", nullptr},
      {caps.blendMinMax, "EXT_blend_minmax", "", nullptr},
      {caps.blendSubtract, "EXT_blend_subtract", "", nullptr},
      {caps.palettedTexture, "EXT_paletted_texture", "", nullptr},
      {caps.compiledVertexArray, "EXT_compiled_vertex_array", "", nullptr},
      {caps.vertexArrayRange, "NV_vertex_array_range", "", nullptr},
      {caps.textureEnvCombine, "EXT_texture_env_combine", "", nullptr},
      {caps.packedPixels, "EXT_packed_pixels", "", nullptr},
      {caps.fogCoord, "EXT_fog_coord", "", nullptr},
      {caps.textureCompression, "ARB_texture_compression", "", nullptr},
      {caps.s3tcCompression, "EXT_texture_compression_s3tc", "", nullptr},
      {caps.fxt1Compression, "3DFX_texture_compression_FXT1", "", nullptr},
      {caps.textureEnvAdd, "(ARB|EXT)_texture_env_add", "", nullptr},
      {caps.anisotropicFiltering, "EXT_texture_filter_anisotropic", anisotropy, nullptr},
      {caps.swapInterval, "WGL_EXT_swap_control", "", "Vertical Sync"},
      {caps.atiFSAA != 0, "ATI_FSAA", "", nullptr},
      {caps.cgShader, "EXT_Cg_shader", "", nullptr},
      {caps.textureRectangle, "ARB_texture_rectangle", "", nullptr},
      {caps.vertexProgram, "ARB_vertex_program", "", nullptr},
      {caps.fragmentProgram, "ARB_fragment_program", "", nullptr},
      {caps.atiTextFragmentShader, "ATI_text_fragment_shader", "", nullptr},
      {caps.shaderObjects, "ARB_shader_objects", "", nullptr},
      {caps.shadingLanguage, "ARB_shading_language", version, nullptr},
      {caps.vertexShader, "ARB_vertex_shader", "", nullptr},
      {caps.fragmentShader, "ARB_fragment_shader", "", nullptr},
      {caps.vertexBufferObjects, "ARB_vertex_buffer_object", "", nullptr},
      {caps.framebufferObjects, "EXT_framebuffer_object", "", nullptr},
   };

   Con::printf("OpenGL Init: Enabled Extensions");
   for (const Feature& feature : features)
      if (feature.present)
         Con::printf("  %s%s", feature.name, feature.detail);

   printLimitBlocks(caps);

   Con::warnf("OpenGL Init: Disabled Extensions");
   for (const Feature& feature : features)
      if (!feature.present)
         Con::warnf("  %s", feature.disabledName ? feature.disabledName : feature.name);
   Con::printf("");
}

// These are copies, unlike the variables of bindPreferences: a flag that changes later reaches the
// scripts only when this runs again.
void publishSupport(const GLCapabilities& caps)
{
   Con::setBoolVariable("$FogCoordSupported", caps.fogCoord);
   Con::setBoolVariable("$TextureCompressionSupported", caps.textureCompression);
   Con::setBoolVariable("$AnisotropySupported", caps.anisotropicFiltering);
   Con::setBoolVariable("$PalettedTextureSupported", caps.palettedTexture);
   Con::setBoolVariable("$SwapIntervalSupported", caps.swapInterval);
}
} // namespace

// The console works directly on the fields of gGLCaps. detectExtensions neither reads nor writes
// these fields, so a preference outlives a new detection, and palettedTexture can be true while
// disableEXTPalettedTexture is true as well.
void GLCapabilities::bindPreferences()
{
   Con::addVariable("$pref::OpenGL::disableEXTPalettedTexture", TypeBool, &gGLCaps.disableEXTPalettedTexture);
   Con::addVariable("$pref::OpenGL::disableEXTCompiledVertexArray", TypeBool,
                    &gGLCaps.disableEXTCompiledVertexArray);
   Con::addVariable("$pref::OpenGL::disableEXTTexEnvCombine", TypeBool, &gGLCaps.disableEXTTexEnvCombine);
   Con::addVariable("$pref::OpenGL::disableARBMultitexture", TypeBool, &gGLCaps.disableARBMultitexture);
   Con::addVariable("$pref::OpenGL::disableEXTFogCoord", TypeBool, &gGLCaps.disableEXTFogCoord);
   Con::addVariable("$pref::OpenGL::disableARBTextureCompression", TypeBool,
                    &gGLCaps.disableARBTextureCompression);
   Con::addVariable("$pref::OpenGL::noEnvColor", TypeBool, &gGLCaps.noEnvColor);
   Con::addVariable("$pref::OpenGL::noDrawArraysAlpha", TypeBool, &gGLCaps.noDrawArraysAlpha);
}

namespace GLBinding
{
// Assigns its flags and limits afresh instead of merging them, so a run for a new context leaves
// none of the old context's answers in them. The core functions must be bound first, as the
// strings and limits are read through the table.
bool detectExtensions()
{
   GLCapabilities& caps = gGLCaps;
   const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
   caps.isDirect3D = renderer && Platform::strstr(renderer, "Direct3D");
   caps.countCategory = 0;

   // May be null, for instance when glGetString is still the stub. Every flag taken from the
   // string is then false and the request mask is 0.
   const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
   // A flag says that the driver names the extension, not that its functions were found. A
   // function that was not found keeps its table entry callable but may still be a stub.
   caps.palettedTexture = has(ext, "GL_EXT_paletted_texture");
   caps.compiledVertexArray = has(ext, "GL_EXT_compiled_vertex_array");
   caps.multitexture = has(ext, "GL_ARB_multitexture");
   caps.blendColor = has(ext, "GL_EXT_blend_color");
   caps.blendMinMax = has(ext, "GL_EXT_blend_minmax");
   caps.blendSubtract = has(ext, "GL_EXT_blend_subtract");
   caps.fogCoord = has(ext, "GL_EXT_fog_coord");
   caps.s3tcCompression = has(ext, "GL_EXT_texture_compression_s3tc");
   caps.textureCompression = has(ext, "GL_ARB_texture_compression");
   caps.vertexArrayRange = has(ext, "NV_vertex_array_range");
   caps.fxt1Compression = has(ext, "3DFX_texture_compression_FXT1");
   caps.shaderObjects = has(ext, "GL_ARB_shader_objects");
   caps.shadingLanguage = has(ext, "GL_ARB_shading_language_100");
   caps.vertexShader = has(ext, "GL_ARB_vertex_shader");
   caps.fragmentShader = has(ext, "GL_ARB_fragment_shader");
   caps.vertexBufferObjects = has(ext, "GL_ARB_vertex_buffer_object");
   caps.framebufferObjects = has(ext, "GL_EXT_framebuffer_object");
   caps.vertexProgram = has(ext, "GL_ARB_vertex_program");
   caps.atiTextFragmentShader = has(ext, "GL_ATI_text_fragment_shader");

   // One missing function is enough for the warning, but bindGroup carries on past it, so the
   // functions that were found are bound and detection continues.
   if (!bindExtensions(requestMask(ext)))
      Con::warnf("You are missing some OpenGL Extensions.  This is bad.");

   caps.packedPixels = has(ext, "GL_EXT_packed_pixels");
   caps.textureEnvCombine = has(ext, "GL_EXT_texture_env_combine");
   // Either name will do here and in the next two tests, as the extensions offer the same feature
   // under different prefixes.
   caps.edgeClamp = has(ext, "GL_EXT_texture_edge_clamp") || has(ext, "GL_SGIS_texture_edge_clamp");
   caps.textureEnvAdd = has(ext, "GL_ARB_texture_env_add") || has(ext, "GL_EXT_texture_env_add");
   caps.textureRectangle = has(ext, "GL_ARB_texture_rectangle") || has(ext, "GL_EXT_texture_rectangle") ||
                           has(ext, "GL_NV_texture_rectangle");
   caps.fragmentProgram = has(ext, "GL_ARB_fragment_program");
   caps.cgShader = has(ext, "GL_EXT_Cg_shader");
   caps.anisotropicFiltering = has(ext, "GL_EXT_texture_filter_anisotropic");
   // Cleared first so that no value from an earlier context remains when the extension is absent;
   // the query is valid only when it is present.
   caps.maxAnisotropy = 0.0f;
   if (caps.anisotropicFiltering)
      glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &caps.maxAnisotropy);

   // Without multitexture there is still the single texture unit of plain OpenGL.
   caps.textureUnits = 1;
   if (caps.multitexture)
      glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &caps.textureUnits);

   // The window layer, not the GL string, says whether the swap interval can be set.
   caps.swapInterval = hasSwapControl();
   // Without swap control the mask is 0: nothing is looked up, the answer is true and no warning
   // appears.
   if (!bindWGLExtensions(caps.swapInterval ? SwapControlBit : 0))
      Con::warnf("You are missing some WGLEXT Functions.  That's possibly VERY bad.");

   // Must follow the binding, because the limit blocks call glGetProgramivARB through the table
   // and would reach its stub before that.
   printReport(caps);
   publishSupport(caps);

   // A forced paletted format that the driver lacks is exchanged for forced 16-bit textures. The
   // preference itself is overwritten, so a later detection that does find the extension does not
   // switch it back on.
   if (!caps.palettedTexture && Con::getBoolVariable("$pref::OpenGL::forcePalettedTexture"))
   {
      Con::setBoolVariable("$pref::OpenGL::forcePalettedTexture", false);
      Con::setBoolVariable("$pref::OpenGL::force16BitTexture", true);
   }
   return true;
}

// Uses the same mask as detectExtensions. Entries of extensions that the new string does not name
// are skipped and keep their pointers. For those it does name, bindGroup copies the loaded pointer
// into the active one, which removes a debugging wrapper placed there.
bool bindNamedExtensions()
{
   return bindExtensions(requestMask(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))));
}
} // namespace GLBinding
