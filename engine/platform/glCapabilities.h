// What the current GL driver offers, as extension detection (GLBinding::detectExtensions) found
// it when a display device activated, plus the metrics counters and eight preference switches.
// Every renderer consults this record and uses a feature only when it is present and its
// switch does not disable it. Flags are recomputed on every detection.
#pragma once

#include "platform/types.h"

struct GLCapabilities
{
   bool multitexture;          // GL_ARB_multitexture
   bool blendColor;            // GL_EXT_blend_color
   bool blendMinMax;           // GL_EXT_blend_minmax
   bool blendSubtract;         // GL_EXT_blend_subtract
   bool packedPixels;          // GL_EXT_packed_pixels
   bool textureEnvAdd;         // GL_ARB_texture_env_add or GL_EXT_texture_env_add
   bool compiledVertexArray;   // GL_EXT_compiled_vertex_array
   bool textureEnvCombine;     // GL_EXT_texture_env_combine
   bool vertexArrayRange;      // NV_vertex_array_range
   bool fogCoord;              // GL_EXT_fog_coord
   bool edgeClamp;             // GL_EXT_texture_edge_clamp or GL_SGIS_texture_edge_clamp
   bool textureCompression;    // GL_ARB_texture_compression
   bool s3tcCompression;       // GL_EXT_texture_compression_s3tc
   bool fxt1Compression;       // 3DFX_texture_compression_FXT1
   bool anisotropicFiltering;  // GL_EXT_texture_filter_anisotropic
   bool textureRectangle;      // GL_ARB_, GL_EXT_ or GL_NV_texture_rectangle
   bool palettedTexture;       // GL_EXT_paletted_texture
   bool swapInterval;          // the window layer sets the swap interval
   bool shaderObjects;         // GL_ARB_shader_objects
   bool shadingLanguage;       // GL_ARB_shading_language_100
   bool vertexShader;          // GL_ARB_vertex_shader
   bool fragmentShader;        // GL_ARB_fragment_shader
   bool vertexBufferObjects;   // GL_ARB_vertex_buffer_object
   bool framebufferObjects;    // GL_EXT_framebuffer_object
   bool vertexProgram;         // GL_ARB_vertex_program
   bool fragmentProgram;       // GL_ARB_fragment_program
   bool atiTextFragmentShader; // GL_ATI_text_fragment_shader
   bool cgShader;              // GL_EXT_Cg_shader
   U32 atiFSAA;                // no detection sets it

   // Metrics mode (glOutline.h): per render category, 1 terrain, 2 interiors, 3 shapes,
   // 0 everything else.
   S32 triCount[4];
   S32 primCount[4];
   U32 countCategory;

   F32 maxAnisotropy;
   S32 textureUnits;
   bool isDirect3D; // the renderer string names Direct3D

   // Preference switches, bound to $pref::OpenGL:: variables by bindPreferences.
   bool disableEXTPalettedTexture;
   bool disableEXTCompiledVertexArray;
   bool disableEXTTexEnvCombine;
   bool disableARBMultitexture;
   bool disableEXTFogCoord;
   bool disableARBTextureCompression;
   bool noEnvColor;
   bool noDrawArraysAlpha;

   /// Binds the eight switches to their script variables ($pref::OpenGL::disableEXTPalettedTexture
   /// and the rest); the game framework calls it when it registers its variables.
   static void bindPreferences();
};

extern GLCapabilities gGLCaps;
