// The shader kit's interior buffers with the software rasteriser: the vertices reach a GL
// buffer object of the kit's buffer manager byte for byte, the arrays beginRender points into
// it draw them, and the buffers leave the manager with their interior.
#include "../platform/glWindowTest.h"
#include "Lumenforge/lfInterior.h"
#include "Lumenforge/vertexBufferObject.h"

#include <cstring>

namespace
{
class LFInteriorOnDisplayTest : public GLWindowTest
{
protected:
   void SetUp() override
   {
      GLWindowTest::SetUp();
      VBOManager::create();
   }
   void TearDown() override
   {
      VBOManager::destroy();
      GLWindowTest::TearDown();
   }
};
} // namespace

TEST_F(LFInteriorOnDisplayTest, VerticesReachTheBufferAndDrawFromIt)
{
   ASSERT_TRUE(gGLCaps.vertexBufferObjects);
   // A triangle over the whole viewport in normalised coordinates.
   LFInterior::Vertex vertices[3] = {};
   vertices[0].position.set(-1, -1, 0);
   vertices[1].position.set(3, -1, 0);
   vertices[2].position.set(-1, 3, 0);
   vertices[1].lightMapCoord.set(0.25f, 0.5f);
   LFInterior* data = LFInterior::initData();
   ASSERT_TRUE(data->buildVertexData(vertices, 3));
   EXPECT_EQ(data->getVertexCount(), 3u);
   ASSERT_NE(data->getVertexBuffer()->getGLName(), 0u);

   LFInterior::Vertex copy[3];
   glBindBufferARB(GL_ARRAY_BUFFER_ARB, data->getVertexBuffer()->getGLName());
   glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, sizeof(copy), copy);
   glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
   EXPECT_EQ(std::memcmp(copy, vertices, sizeof(copy)), 0);

   glClearColor(0, 0, 0, 1);
   glClear(GL_COLOR_BUFFER_BIT);
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   glColor3f(0, 1, 0);
   ASSERT_TRUE(data->beginRender(false, nullptr, nullptr, 0, Point3F(0, 0, 0)));
   glDrawArrays(GL_TRIANGLES, 0, 3);
   EXPECT_FALSE(data->endRender()); // no materials: the fixed-function path
   U8 pixel[4];
   glReadPixels(Size / 2, Size / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
   EXPECT_EQ(pixel[1], 255);
   EXPECT_EQ(pixel[0], 0);
   EXPECT_EQ(gVBOManager->getBufferCount(), 2u);
   LFInterior::destroyData(data);
   EXPECT_EQ(gVBOManager->getBufferCount(), 0u);
}
