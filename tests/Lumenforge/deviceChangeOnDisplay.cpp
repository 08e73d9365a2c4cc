// The shader kit across a video device change, with the window and context made by the video
// layer and the game object passing its texture kill and resurrect on to the kit: activating
// the device again tears the context down and makes a new one, and a material's textured quad,
// a mesh drawn from a buffer object and the conformance score come out the same after it.
#include "../printedLines.h"
#include "kitTestDirectory.h"
#include "Lumenforge/material.h"
#include "Lumenforge/shaderKit.h"
#include "Lumenforge/shaderManager.h"
#include "Lumenforge/vertexBufferObject.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "platform/glApi.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"

#include <gtest/gtest.h>

namespace
{
const S32 Width = 800;
const S32 Height = 600;

class DeviceChangeDisplayTest : public ::testing::Test, protected PrintedLines
{
protected:
   static void SetUpTestSuite()
   {
      StringTableImpl::create();
      Con::init();
      start();
      sGame = new DemoGame;
      ResourceManagerImpl::create();
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      copyProductShaders();
      writeKitFile("Shaders/fixture/quad.vert", "void main() { gl_Position = ftransform(); }\n");
      writeKitFile("Shaders/fixture/texel.frag",
                   "uniform sampler2D picture;\n"
                   "void main() { gl_FragColor = texture2D(picture, vec2(0.75, 0.25)); }\n");
      rescanKitShaders();
      TextureManager::create();
      Sim::init();
      Con::setVariable("$pref::Video::resolution", "800 600 32");
      Con::setBoolVariable("$pref::Video::fullScreen", false);
      Con::setBoolVariable("$pref::Video::allowOpenGL", true);
      Con::setBoolVariable("$DisableSystemProfiling", true);
      if (!Platform::initVideo(Point2I(Width, Height), "kit device test") || !initShaderKit())
         return;
      // A 2 x 2 picture file whose texel (1, 0) is orange; the material samples its centre. A
      // file, so that the texture manager loads it again in the new context.
      GBitmap picture(2, 2, false, GBitmap::RGB);
      for (S32 i = 0; i < 4; i++)
      {
         U8* p = picture.getAddress(i % 2, i / 2);
         p[0] = i == 1 ? 250 : 10;
         p[1] = i == 1 ? 120 : 10;
         p[2] = 10;
      }
      FileStream file;
      if (!file.open("Shaders/fixture/picture.png", FileStream::Write) || !picture.writePNG(file))
         return;
      file.close();
      rescanKitShaders();
      Con::evaluate("new SubShader(TexelShader) { VertexFile[0] = \"Shaders/fixture/quad.vert\";"
                    " PixelFile[0] = \"Shaders/fixture/texel.frag\"; };"
                    "new Material(TexelMaterial) { Shader20 = TexelShader; textures[0] = \"Shaders/fixture/picture\";"
                    " samplers[0] = \"picture\"; };");
      const F32 triangle[9] = {0.2f, -0.8f, 0, 0.8f, -0.8f, 0, 0.5f, 0.8f, 0};
      sMesh = gVBOManager->createVertexBuffer(sizeof(triangle), VertexBufferObject::StaticDraw, triangle);
      sStarted = true;
   }

   static void TearDownTestSuite()
   {
      shutdownShaderKit();
      Sim::shutdown();
      TextureManager::preDestroy();
      Video::destroy();
      Platform::shutdown();
      TextureManager::destroy();
      ResourceManagerImpl::destroy();
      removeKitShaders();
      delete sGame;
      Game = nullptr;
      stop();
   }

   /// The material's quad on the left half, the buffer's triangle on the right; the two probe
   /// pixels (left, right) read from the back buffer.
   static std::vector<U8> drawScene()
   {
      glViewport(0, 0, Width, Height);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_CULL_FACE);
      glDisable(GL_BLEND);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);

      Material* material = nullptr;
      if (Sim::findObject("TexelMaterial", material) && material->bind())
      {
         glBegin(GL_QUADS);
         glVertex2f(-0.9f, -0.9f);
         glVertex2f(-0.1f, -0.9f);
         glVertex2f(-0.1f, 0.9f);
         glVertex2f(-0.9f, 0.9f);
         glEnd();
         gShaderManager->unbindShader();
      }

      gVBOManager->bindVertexBuffer(sMesh);
      glEnableClientState(GL_VERTEX_ARRAY);
      glVertexPointer(3, GL_FLOAT, 0, nullptr);
      glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glDisableClientState(GL_VERTEX_ARRAY);
      gVBOManager->bindVertexBuffer(nullptr);

      std::vector<U8> probes(8);
      glReadBuffer(GL_BACK);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(Width / 4, Height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &probes[0]);
      glReadPixels(Width * 3 / 4, Height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &probes[4]);
      return probes;
   }

   static std::string score()
   {
      sLines.clear();
      Con::evaluate("validateGLSL();");
      for (const PrintedLine& line : sLines)
         if (line.text.rfind("Completed validation.", 0) == 0)
            return line.text;
      return "<no score>";
   }

   static inline DemoGame* sGame = nullptr;
   static inline bool sStarted = false;
   static inline VertexBufferObject* sMesh = nullptr;
};
} // namespace

TEST_F(DeviceChangeDisplayTest, DrawingAndTheScoreAreTheSameInTheNewContext)
{
   ASSERT_TRUE(sStarted);
   ASSERT_NE(sMesh, nullptr);
   const std::vector<U8> before = drawScene();
   EXPECT_EQ(before, (std::vector<U8>{250, 120, 10, 255, 0, 0, 255, 255}));
   const std::string scoreBefore = score();
   EXPECT_EQ(scoreBefore, "Completed validation.  186 passed, 0 failed, score is 100 percent");

   sLines.clear();
   ASSERT_TRUE(Con::evaluate("return setDisplayDevice(\"OpenGL\");")[0] == '1');
   EXPECT_TRUE(printed("Killing the texture manager..."));
   EXPECT_TRUE(printed("Resurrecting the texture manager..."));
   EXPECT_FALSE(printedPrefix("Could not load this GL function"));
   EXPECT_EQ(drawScene(), before);
   EXPECT_EQ(score(), scoreBefore);
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
