// The render textures on a driver without frame buffer objects (the recording GL, whose context
// is current but offers none): the kit starts, every creation answers null, and the users go on
// without an off-screen target.
#include "../console/simTestFixture.h"
#include "kitTestDirectory.h"
#include "recordingGL.h"
#include "Lumenforge/fluidReflection.h"
#include "Lumenforge/renderTexture.h"
#include "Lumenforge/shaderKit.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "platform/platformWindow.h"

namespace
{
class NoFrameBufferTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      mGL.install();
      gGLCaps.framebufferObjects = false;
   }

   void TearDown() override
   {
      shutdownShaderKit();
      LFFluid::setReflectionSizeLimit(1);
      mGL.uninstall();
      SimTest::TearDown();
   }

   RecordingGL mGL;
};
} // namespace

TEST_F(NoFrameBufferTest, EveryCreationAnswersNullAndTheUsersGoOn)
{
   ASSERT_TRUE(initShaderKit());
   EXPECT_EQ(gRenderTextureManager->getTextureCount(), 0u);
   EXPECT_EQ(gRenderTextureManager->createTexture(64, 64, RenderTextureFormat()), nullptr);

   LFFluid::setReflectionSizeLimit(256);
   FluidReflection reflection;
   reflection.setReflectionSize(256);
   MatrixF camera(true);
   reflection.setupReflection(&camera, PlaneF(0, 0, 1, 0));
   EXPECT_EQ(reflection.getTexture(), nullptr);
   EXPECT_FALSE(ShaderKitRenderState::beginReflectionRender());

   Platform::setWindowSize(640, 480);
   ShaderKitRenderState::copyScreen();
   ShaderKitRenderState::bindScreenCopy(4);
   EXPECT_EQ(ShaderKitRenderState::getScreenCopy(), nullptr);
   EXPECT_EQ(ShaderKitRenderState::getTargetSize(), Point2I(640, 480));
   Platform::setWindowSize(0, 0);
   // Nothing reached the driver but the capability checks.
   EXPECT_TRUE(mGL.callsOf("glBind").empty());
}
