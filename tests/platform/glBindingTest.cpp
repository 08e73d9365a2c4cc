// The binding table without a driver: stubs, the entry list, and extension detection over
// extension strings given by a test glGetString (the detection reads GL only through the table).
#include "glTestConsole.h"
#include "platform/glApi.h"
#include "platform/glLegacyDevices.h"
#include <cstring>

namespace
{
// What the fake glGetString returns for GL_EXTENSIONS. Null stands for a driver that gives no
// string at all.
const char* sExtensions = nullptr;
const char* sRenderer = "Test Renderer";

// Names other than the extensions and the renderer get an empty string, not null, so just the
// extension string can be missing.
const GLubyte* APIENTRY testGetString(GLenum name)
{
   const char* text = name == GL_EXTENSIONS ? sExtensions : name == GL_RENDERER ? sRenderer : "";
   return reinterpret_cast<const GLubyte*>(text);
}

// Other queries answer 7, so a texture unit count taken from the wrong name would show up as 7
// instead of 4.
void APIENTRY testGetIntegerv(GLenum name, GLint* value)
{
   *value = name == GL_MAX_TEXTURE_UNITS_ARB ? 4 : 7;
}

void APIENTRY testGetFloatv(GLenum name, GLfloat* value)
{
   *value = name == GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT ? 16.0f : 0.0f;
}

class GLBindingTest : public GLConsoleTest
{
protected:
   // The fakes go in after the base set-up, and sRenderer is put back because one test changes it
   // and statics outlive a test.
   void SetUp() override
   {
      GLConsoleTest::SetUp();
      sRenderer = "Test Renderer";
      fake(GLIndex_glGetString, testGetString);
      fake(GLIndex_glGetIntegerv, testGetIntegerv);
      fake(GLIndex_glGetFloatv, testGetFloatv);
      // Extension look-ups go through the window layer, which finds nothing without a context.
      GLBinding::bindWGL("wgl");
   }

   // Clears the captured lines just before detecting, so the checks that follow see the output of
   // this run alone. Detection must return true even when the string is null.
   void detect(const char* extensions)
   {
      sExtensions = extensions;
      sLines.clear();
      EXPECT_TRUE(GLBinding::detectExtensions());
   }
};
} // namespace

TEST_F(GLBindingTest, UnboundEntriesReportTheirNameAndReturnZero)
{
   // Removes the fakes that SetUp installed; otherwise glGetString would answer from the test
   // function and not from its stub.
   GLBinding::unloadLibraries();
   sLines.clear();
   EXPECT_EQ(glGetString(GL_VENDOR), nullptr);
   EXPECT_TRUE(printed("Could not load this GL function: glGetString", ConsoleLogEntry::Normal));
   glColorTableEXT(GL_TEXTURE_2D, GL_RGBA, 256, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
   EXPECT_TRUE(printed("Could not load this GL function: glColorTableEXT"));
   // The exception to returning zero: the stub gives a real "unsupported" status, so code that
   // tests for a complete framebuffer takes its failure path.
   EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_UNSUPPORTED_EXT));
   EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, nullptr), 0);
   EXPECT_TRUE(printed("Could not load this GL function: gluBuild2DMipmaps"));
   // The window functions report under three different labels, WGLD3D, WGL and WGLEXT, depending
   // on the entry, and return false.
   EXPECT_FALSE(wglMakeCurrent(nullptr, nullptr));
   EXPECT_TRUE(printed("Could not load this WGLD3D function: wglMakeCurrent"));
   EXPECT_FALSE(wglSwapBuffers(nullptr));
   EXPECT_TRUE(printed("Could not load this WGL function: wglSwapBuffers"));
   EXPECT_FALSE(wglSwapIntervalEXT(1));
   EXPECT_TRUE(printed("Could not load this WGLEXT function: wglSwapIntervalEXT"));
   EXPECT_EQ(sLines.size(), 7u) << "each call reports once";
}

// Guards the entry list against accidental loss or regrouping. Adding or moving a function means
// changing these counts on purpose.
TEST_F(GLBindingTest, EntryListGroups)
{
   // One counter per group, indexed by the group value, so a new group needs a larger array.
   U32 perGroup[7] = {};
   U32 shaderObjects = 0;
   for (U32 i = 0; i < GLEntryCount; i++)
   {
      const GLBinding::EntryInfo& info = GLBinding::getEntryInfo(i);
      perGroup[info.group]++;
      // Adds 1 or 0 per entry. The bit is counted just within the extension group, together with
      // the group test.
      shaderObjects += info.bit == 0x100 && info.group == GLGroupExtension;
   }
   EXPECT_EQ(perGroup[GLGroupCore], 336u);
   EXPECT_EQ(perGroup[GLGroupCoreOptional], 8u);
   EXPECT_EQ(perGroup[GLGroupExtension], 142u);
   EXPECT_EQ(perGroup[GLGroupGLU], 9u);
   EXPECT_EQ(shaderObjects, 46u);
   EXPECT_STREQ(GLBinding::getEntryInfo(GLIndex_glAccum).name, "glAccum");
   EXPECT_STREQ(GLBinding::getEntryInfo(GLIndex_glGenerateMipmapEXT).name, "glGenerateMipmapEXT");
}

TEST_F(GLBindingTest, DetectionSetsFlagsBindsGroupsAndReports)
{
   // Mixes prefixes on purpose: the NV name sets textureRectangle and the SGIS name sets
   // edgeClamp, so a flag can have more than one spelling of its extension.
   detect("GL_ARB_multitexture GL_EXT_texture_filter_anisotropic GL_EXT_fog_coord GL_EXT_packed_pixels "
          "GL_SGIS_texture_edge_clamp GL_EXT_texture_env_add GL_NV_texture_rectangle");
   const GLCapabilities& caps = gGLCaps;
   EXPECT_TRUE(caps.multitexture);
   EXPECT_TRUE(caps.fogCoord);
   EXPECT_TRUE(caps.packedPixels);
   EXPECT_TRUE(caps.edgeClamp);
   EXPECT_TRUE(caps.textureEnvAdd);
   EXPECT_TRUE(caps.textureRectangle);
   EXPECT_TRUE(caps.anisotropicFiltering);
   EXPECT_FALSE(caps.palettedTexture);
   EXPECT_FALSE(caps.swapInterval);
   EXPECT_FALSE(caps.isDirect3D);
   EXPECT_EQ(caps.textureUnits, 4);
   EXPECT_EQ(caps.maxAnisotropy, 16.0f);

   // The driver names the extension but offers no function: each is reported, once, and the
   // flag stays set.
   EXPECT_TRUE(printed(" Missing OpenGL extension 'glActiveTextureARB'", ConsoleLogEntry::Error));
   EXPECT_TRUE(printed(" Missing OpenGL extension 'glFogCoordPointerEXT'", ConsoleLogEntry::Error));
   // This string doesn't name the paletted texture extension, so its function is not looked for
   // and not reported.
   EXPECT_FALSE(printed(" Missing OpenGL extension 'glColorTableEXT'"));
   // The summary line comes once, however many functions were missing.
   EXPECT_EQ(countPrinted("You are missing some OpenGL Extensions.  This is bad."), 1u);

   const size_t enabled = indexOf("OpenGL Init: Enabled Extensions");
   ASSERT_NE(enabled, std::string::npos);
   // The report has its own order, not that of the extension string: EXT_packed_pixels precedes
   // EXT_fog_coord although the string names them the other way round.
   EXPECT_EQ(sLines[enabled + 1].text, "  ARB_multitexture (Max Texture Units: 4)");
   EXPECT_EQ(sLines[enabled + 2].text, "  EXT_packed_pixels");
   EXPECT_EQ(sLines[enabled + 3].text, "  EXT_fog_coord");
   EXPECT_EQ(sLines[enabled + 4].text, "  (ARB|EXT)_texture_env_add");
   EXPECT_EQ(sLines[enabled + 5].text, "  EXT_texture_filter_anisotropic (Max anisotropy: 16)");
   EXPECT_EQ(sLines[enabled + 6].text, "  ARB_texture_rectangle");
   const size_t disabled = indexOf("OpenGL Init: Disabled Extensions");
   // Six lines lie between the two headings, although seven extensions were named: the edge clamp
   // sets its flag but has no line in the enabled list.
   ASSERT_EQ(disabled, enabled + 7);
   EXPECT_EQ(sLines[disabled].level, ConsoleLogEntry::Warning);
   EXPECT_EQ(sLines[disabled + 1].text, "  EXT_blend_color");
   EXPECT_NE(indexOf("  Vertical Sync", disabled), std::string::npos);
   EXPECT_EQ(sLines.back().text, "");

   // The flags are mirrored as "1" or "0" in script variables, for scripts to read.
   EXPECT_STREQ(Con::getVariable("$FogCoordSupported"), "1");
   EXPECT_STREQ(Con::getVariable("$AnisotropySupported"), "1");
   EXPECT_STREQ(Con::getVariable("$TextureCompressionSupported"), "0");
   EXPECT_STREQ(Con::getVariable("$PalettedTextureSupported"), "0");
   EXPECT_STREQ(Con::getVariable("$SwapIntervalSupported"), "0");
}

// The second run names neither earlier extension, so a flag that was merely set and never cleared
// would fail here. textureUnits falls back to 1 even though the fake driver still answers 4.
TEST_F(GLBindingTest, FlagsAreRecomputedOnEveryDetection)
{
   detect("GL_ARB_fragment_program GL_NV_vertex_array_range");
   EXPECT_TRUE(gGLCaps.fragmentProgram);
   EXPECT_TRUE(gGLCaps.vertexArrayRange) << "NV_vertex_array_range is a substring of the NV_ name";
   detect("GL_EXT_blend_color");
   EXPECT_FALSE(gGLCaps.fragmentProgram);
   EXPECT_FALSE(gGLCaps.vertexArrayRange);
   EXPECT_TRUE(gGLCaps.blendColor);
   EXPECT_EQ(gGLCaps.textureUnits, 1) << "without multitexture";
}

TEST_F(GLBindingTest, NoExtensionStringMeansNoFeature)
{
   // A value left over from earlier use, to show that detection puts the category back to 0.
   gGLCaps.countCategory = 2;
   sRenderer = "Direct3D wrapper";
   detect(nullptr);
   EXPECT_FALSE(gGLCaps.multitexture);
   EXPECT_FALSE(gGLCaps.edgeClamp);
   // Comes from the renderer string alone, so it is set even with no extension string.
   EXPECT_TRUE(gGLCaps.isDirect3D);
   EXPECT_EQ(gGLCaps.countCategory, 0u);
   EXPECT_FALSE(printed("You are missing some OpenGL Extensions.  This is bad."));
}

// The string lacks the paletted texture extension, so detection withdraws the preference that
// can't be met and turns on 16-bit textures in its place.
TEST_F(GLBindingTest, ForcedPalettedTexturesFallBackTo16Bit)
{
   Con::setBoolVariable("$pref::OpenGL::forcePalettedTexture", true);
   Con::setBoolVariable("$pref::OpenGL::force16BitTexture", false);
   detect("GL_ARB_multitexture");
   EXPECT_FALSE(Con::getBoolVariable("$pref::OpenGL::forcePalettedTexture"));
   EXPECT_TRUE(Con::getBoolVariable("$pref::OpenGL::force16BitTexture"));
}

// The link works both ways with no step to synchronise: a script write of "1" or "true" is seen in
// the field at once, and a write to the field is seen by the script.
TEST_F(GLBindingTest, PreferenceSwitchesBindToScriptVariables)
{
   GLCapabilities::bindPreferences();
   Con::setVariable("$pref::OpenGL::noEnvColor", "1");
   Con::setVariable("$pref::OpenGL::disableARBMultitexture", "true");
   EXPECT_TRUE(gGLCaps.noEnvColor);
   EXPECT_TRUE(gGLCaps.disableARBMultitexture);
   gGLCaps.noDrawArraysAlpha = true;
   EXPECT_TRUE(Con::getBoolVariable("$pref::OpenGL::noDrawArraysAlpha"));
   Con::setVariable("$pref::OpenGL::noEnvColor", "0");
   EXPECT_FALSE(gGLCaps.noEnvColor);
}

TEST_F(GLBindingTest, UnloadReturnsEveryEntryToItsStub)
{
   detect("GL_EXT_paletted_texture");
   GLBinding::unloadLibraries();
   for (U32 i = 0; i < GLEntryCount; i++)
   {
      // Both pointers must go back: active and loaded are separate, and one left behind would
      // still refer to a function of the unloaded library. ASSERT ends the loop at the first bad
      // entry instead of printing hundreds.
      ASSERT_EQ(gGLEntries[i].active, GLBinding::getStub(i)) << GLBinding::getEntryInfo(i).name;
      ASSERT_EQ(gGLEntries[i].loaded, GLBinding::getStub(i)) << GLBinding::getEntryInfo(i).name;
   }
}

// A name with a path is refused, and so is a library that doesn't exist. Either failure leaves the
// entries on their stubs, so calls still report instead of jumping through a bad pointer.
TEST_F(GLBindingTest, LibrariesLoadOnlyBySoname)
{
   EXPECT_FALSE(GLBinding::loadLibraries("./libGL.so.1", GLBinding::GLULibraryName));
   EXPECT_FALSE(GLBinding::loadLibraries("libvelmar-no-such-gl.so.1", GLBinding::GLULibraryName));
   EXPECT_EQ(gGLEntries[GLIndex_glClear].active, GLBinding::getStub(GLIndex_glClear));
}

// Needs no fixture, since neither call depends on the binding table. Callers get null and must be
// ready for it.
TEST(GLLegacyDevices, NeitherWrapperNorVoodoo2IsDetected)
{
   EXPECT_EQ(D3DDevice::create(), nullptr);
   EXPECT_EQ(Voodoo2Device::create(), nullptr);
}
