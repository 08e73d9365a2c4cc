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
