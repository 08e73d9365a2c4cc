// The shader kit's mod. Debug/ holds the error programs every shader falls back to when one of
// its program files cannot be opened (magenta, so the fault shows); GLSLValidate/ holds the
// GLSL conformance tests that validateGLSL() compiles and reports on, one program each: the
// names beginning with "Correct" must compile, every other one holds one deliberate error,
// marked on its line.
//
// The sub-shaders and materials below are declared before the window exists; the shader kit
// adopts them when it starts with the canvas. Shader types are the $ShaderTypes:: numbers
// (0 GLSL, 2 ARB assembly, 3 ATI text), written as numbers here because those variables are set
// only once the kit runs.

// The error programs as a sub-shader of their own, for materials that only check the kit.
new SubShader(ShaderKitErrorShader)
{
   VertexFile[0] = "Shaders/Debug/errorVert.glsl";
   PixelFile[0] = "Shaders/Debug/errorPixl.glsl";
   ShaderQuality[0] = 0;
   ShaderType = 0;
};

// The material testMaterial() checks: the light map on unit 0 and the fog on unit 1.
new Material(ShaderKitUnitTestMaterial)
{
   name = "unittest";
   mapTo = "unittest";
   Shader20 = ShaderKitErrorShader;
   textures[0] = "Lightmap";
   textures[1] = "Fog";
   samplers[0] = "lightMap";
   samplers[1] = "fogMap";
};

// Interiors: the program of the materials generated for interior textures, and the two passes
// that make their height-and-normal maps (the height from the texture on unit 0, the normal
// from the height on unit 0; both take "TextureSize").
new SubShader(InteriorParallax20)
{
   VertexFile[0] = "Shaders/Interior/interiorParallax20.vert";
   PixelFile[0] = "Shaders/Interior/interiorParallax20.frag";
   ShaderQuality[0] = 0;
   ShaderType = 0;
};

new SubShader(InteriorHeightMapShader)
{
   VertexFile[0] = "Shaders/Interior/mapQuad.vert";
   PixelFile[0] = "Shaders/Interior/heightmapCreator.frag";
   ShaderQuality[0] = 0;
   ShaderType = 0;
};

new SubShader(InteriorNormalMapShader)
{
   VertexFile[0] = "Shaders/Interior/mapQuad.vert";
   PixelFile[0] = "Shaders/Interior/nmapCreator.frag";
   ShaderQuality[0] = 0;
   ShaderType = 0;
};

new Material(InteriorHeightMapMaterial)
{
   name = "heightmapCreator";
   Shader20 = InteriorHeightMapShader;
   samplers[0] = "Texture";
};

new Material(InteriorNormalMapMaterial)
{
   name = "nmapCreator";
   Shader20 = InteriorNormalMapShader;
   samplers[0] = "Height";
};

// The bloom and exposure pass (units: the screen copy 0, then for the bright pass the
// intensity 1; for the composition the bloom 1 and the intensity 2; for the exposure update
// the previous intensity 0 and the frame's average 1).
new SubShader(DRLBloomGenShader)
{
   VertexFile[0] = "Shaders/DRL/quad.vert";
   PixelFile[0] = "Shaders/DRL/bloomGen.frag";
   ShaderQuality[0] = 0;
   ShaderType = 0;
};

new SubShader(DRLBlurShader)
{
   VertexFile[0] = "Shaders/DRL/quad.vert";
   PixelFile[0] = "Shaders/DRL/blur.frag";
   ShaderQuality[0] = 0;
   ShaderType = 0;
};

new SubShader(DRLCompositionShader)
{
   VertexFile[0] = "Shaders/DRL/quad.vert";
   PixelFile[0] = "Shaders/DRL/composition.frag";
   ShaderQuality[0] = 0;
   ShaderType = 0;
};

new SubShader(DRLFakeBloomShader)
{
   VertexFile[0] = "Shaders/DRL/quad.vert";
   PixelFile[0] = "Shaders/DRL/fakeBloom.frag";
   ShaderQuality[0] = 0;
   ShaderType = 0;
};

new SubShader(DRLInfoCalcShader)
{
   VertexFile[0] = "Shaders/DRL/quad.vert";
   PixelFile[0] = "Shaders/DRL/infoCalc.frag";
   ShaderQuality[0] = 0;
   ShaderType = 0;
};

new Material(DRLBloomGenMaterial)
{
   name = "DRLBloomGen";
   Shader20 = DRLBloomGenShader;
   samplers[0] = "Screen";
   samplers[1] = "Intensity";
};

new Material(DRLBlurMaterial)
{
   name = "DRLBlur";
   Shader20 = DRLBlurShader;
   samplers[0] = "Source";
};

new Material(DRLCompositionMaterial)
{
   name = "DRLComposition";
   Shader20 = DRLCompositionShader;
   samplers[0] = "Screen";
   samplers[1] = "Bloom";
   samplers[2] = "Intensity";
};

new Material(DRLFakeBloomMaterial)
{
   name = "DRLFakeBloom";
   Shader20 = DRLFakeBloomShader;
   samplers[0] = "Screen";
};

new Material(DRLInfoCalcMaterial)
{
   name = "DRLInfoCalc";
   Shader20 = DRLInfoCalcShader;
   samplers[0] = "Previous";
   samplers[1] = "Average";
};

// Water (units: the reflection 0, the fluid's normal map 1 and surface texture 3, the screen
// copy 4; the fluid sets EyePos, BaseDrift, SurfaceParallax, SpecularColor, SpecularPower and
// LightDirection, the kit the texture sizes).
new SubShader(WaterRefractionMaskShader)
{
   VertexFile[0] = "Shaders/Water/water.vert";
   PixelFile[0] = "Shaders/Water/refractionMask.frag";
   ShaderQuality[0] = 0;
   ShaderType = 0;
};

new SubShader(WaterSubmergedShader)
{
   VertexFile[0] = "Shaders/Water/water.vert";
   PixelFile[0] = "Shaders/Water/submerged.frag";
   ShaderQuality[0] = 0;
   ShaderType = 0;
};

new SubShader(WaterReflectRefractShader)
{
   VertexFile[0] = "Shaders/Water/water.vert";
   PixelFile[0] = "Shaders/Water/reflectRefract.frag";
   ShaderQuality[0] = 0;
   ShaderType = 0;
};

new SubShader(WaterReflectOnlyShader)
{
   VertexFile[0] = "Shaders/Water/water.vert";
   PixelFile[0] = "Shaders/Water/reflectOnly.frag";
   ShaderQuality[0] = 0;
   ShaderType = 0;
};

new Material(WaterRefractionMaskMaterial)
{
   name = "waterRefractionMask";
   Shader20 = WaterRefractionMaskShader;
};

new Material(WaterSubmergedMaterial)
{
   name = "waterSubmerged";
   Shader20 = WaterSubmergedShader;
   samplers[1] = "NormalMap";
   samplers[3] = "Surface";
   samplers[4] = "ScreenCopy";
};

new Material(WaterReflectRefractMaterial)
{
   name = "waterReflectRefract";
   Shader20 = WaterReflectRefractShader;
   samplers[0] = "Reflection";
   samplers[1] = "NormalMap";
   samplers[3] = "Surface";
   samplers[4] = "ScreenCopy";
};

new Material(WaterReflectOnlyMaterial)
{
   name = "waterReflectOnly";
   Shader20 = WaterReflectOnlyShader;
   samplers[0] = "Reflection";
   samplers[1] = "NormalMap";
   samplers[3] = "Surface";
};
