// The shader kit without a window: while it is down every script function answers as a machine
// without it would and changes nothing; the GL strings are empty without a context; shutting
// down a kit that never started prints nothing; starting it twice makes nothing twice; and the
// materials registered before it wait in "VLFMaterialGroup" until it adopts them in order.
#include "../console/simTestFixture.h"
#include "kitTestDirectory.h"
#include "Lumenforge/material.h"
#include "Lumenforge/materialManager.h"
#include "Lumenforge/renderTexture.h"
#include "Lumenforge/shaderKit.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "Lumenforge/shaderManager.h"
#include "Lumenforge/vertexBufferObject.h"

namespace
{
using ShaderKitTest = SimTest;

struct AnswerCase
{
   const char* call;
   const char* answer;
};

const AnswerCase sKitDownAnswers[] = {
   {"getLFVersion()", "LF v0.8 build 0010"},
   {"getGLRenderer()", ""},
   {"getGLVendor()", ""},
   {"getGLVersion()", ""},
   {"ShaderManager::getGlobalParameterValue(\"Exposure\")", "0 0 0 0"},
   {"ShaderManager::getGlobalParameterMinLimits(\"Exposure\")", "0 0 0 0"},
   {"ShaderManager::getGlobalParameterMaxLimits(\"Exposure\")", "0 0 0 0"},
   {"ShaderManager::getNumGlobal1fParameters()", "0"},
   {"ShaderManager::getNumGlobal4fParameters()", "0"},
   {"ShaderManager::getGlobal2fParameters()", ""},
   {"ShaderManager::getGlobal3fParameters()", ""},
};
} // namespace

TEST_F(ShaderKitTest, WhileTheKitIsDownEveryEntryPointDoesNothing)
{
   run("ShaderManager::setGlobalParameter(\"Exposure\", 2);"
       "ShaderManager::setGlobalParameterLimits(\"Exposure\", 0, 4);"
       "ShaderManager::deleteGlobalParameter(\"Exposure\");"
       "MaterialManager::setShaderQuality(3);"
       "validateGLSL(); reloadShaders(); testMaterial();");
   for (const AnswerCase& c : sKitDownAnswers)
      EXPECT_EQ(eval(c.call), c.answer) << c.call;
   EXPECT_EQ(eval("$pref::Material::qualityLevel"), "");
   EXPECT_FALSE(logContains("GLSL not supported!"));
   EXPECT_FALSE(logContains("failed to find material!"));

   killShaderKit();
   resurrectShaderKit();
   EXPECT_FALSE(ShaderKitRenderState::beginReflectionRender());
   EXPECT_EQ(ShaderKitRenderState::getScreenCopy(), nullptr);
   ShaderKitRenderState::copyScreen();
   Con::clearLogBuffer();
   shutdownShaderKit();
   EXPECT_FALSE(logContains("Killing shader manager"));
}

TEST_F(ShaderKitTest, TheKitStartsOnceAndEndsWithItsSingletons)
{
   EXPECT_FALSE(isShaderKitUp());
   EXPECT_TRUE(initShaderKit());
   ASSERT_TRUE(isShaderKitUp());
   ShaderManager* manager = gShaderManager;
   EXPECT_TRUE(initShaderKit());
   EXPECT_EQ(gShaderManager, manager);
   for (bool made : {gVBOManager != nullptr, gMaterialManager != nullptr, gRenderTextureManager != nullptr,
                     ShaderKitRenderState::exists()})
      EXPECT_TRUE(made);
   // No GL context: no render texture is made, not even the driver check's.
   EXPECT_EQ(gRenderTextureManager->getTextureCount(), 0u);
   EXPECT_EQ(eval("getLFVersion()"), "LF v0.8 build 0010");

   Con::clearLogBuffer();
   shutdownShaderKit();
   EXPECT_TRUE(logContains("Killing shader manager"));
   for (bool made : {gShaderManager != nullptr, gVBOManager != nullptr, gMaterialManager != nullptr,
                     gRenderTextureManager != nullptr, ShaderKitRenderState::exists()})
      EXPECT_FALSE(made);
}

TEST_F(ShaderKitTest, MaterialsRegisteredBeforeTheKitAreAdoptedInOrder)
{
   run("new SubShader(EarlyShader) { PixelFile[0] = \"Shaders/none.glsl\"; };"
       "new Material(FirstMaterial) { mapTo = \"first\"; Shader20 = EarlyShader; textures[0] = \"Lightmap\"; };"
       "new Material(SecondMaterial) { mapTo = \"second\"; textures[2] = \"Fog\"; };");
   SimGroup* group = Sim::getVLFMaterialGroup();
   ASSERT_EQ(group->size(), 3u);
   Material* first = dynamic_cast<Material*>(*(group->begin() + 1));
   Material* second = dynamic_cast<Material*>(*(group->begin() + 2));
   ASSERT_TRUE(first && second);
   EXPECT_EQ(first->getSlot(0), Material::SlotEmpty); // nothing resolved yet
   EXPECT_EQ(eval("FirstMaterial.Shader20"), "EarlyShader");

   ASSERT_TRUE(initShaderKit());
   ASSERT_EQ(gMaterialManager->getMaterialCount(), 2u);
   EXPECT_EQ(gMaterialManager->getMaterial(0), first);
   EXPECT_EQ(gMaterialManager->getMaterial(1), second);
   EXPECT_EQ(first->getLightmapUnit(), 0);
   EXPECT_EQ(second->getFogUnit(), 2);
   EXPECT_EQ(second->getSlot(0), Material::SlotUnusable);
   EXPECT_EQ(gMaterialManager->findByMapTo("SECOND"), second);

   // A material made while the kit is up joins it at once, and leaves it when deleted.
   run("new Material(LateMaterial) { name = \"late\"; };");
   EXPECT_EQ(gMaterialManager->getMaterialCount(), 3u);
   EXPECT_NE(gMaterialManager->findByName("Late"), nullptr);
   run("LateMaterial.delete(); FirstMaterial.delete();");
   EXPECT_EQ(gMaterialManager->getMaterialCount(), 1u);
   EXPECT_EQ(gMaterialManager->findByName("late"), nullptr);
   EXPECT_EQ(gMaterialManager->getMaterial(0), second);
   shutdownShaderKit();
}
