// The shader kit's interior data without a GL context: nothing is made, the buffers are not
// bound and the fixed-function passes are left to draw.
#include "Lumenforge/lfInterior.h"
#include "Lumenforge/vertexBufferObject.h"
#include "platform/glCapabilities.h"

#include <gtest/gtest.h>

TEST(LFInteriorTest, WithoutBufferObjectsNothingIsMadeOrBound)
{
   const bool had = gGLCaps.vertexBufferObjects;
   gGLCaps.vertexBufferObjects = false;
   VertexBufferObject buffer(VertexBufferObject::VertexData, 64);
   EXPECT_EQ(buffer.map(), nullptr);
   EXPECT_FALSE(buffer.unmap());
   EXPECT_EQ(buffer.getGLName(), 0u);

   LFInterior* data = LFInterior::initData();
   LFInterior::Vertex vertex = {};
   EXPECT_FALSE(data->buildVertexData(&vertex, 1));
   EXPECT_EQ(data->getVertexCount(), 0u);
   EXPECT_FALSE(data->beginRender());
   EXPECT_FALSE(data->isEnabled());
   EXPECT_FALSE(data->loadMaterials(nullptr, ""));
   delete data;
   gGLCaps.vertexBufferObjects = had;
}
