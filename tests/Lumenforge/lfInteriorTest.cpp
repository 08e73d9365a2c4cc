// The shader kit's interior data without a GL context: no buffer is made, the vertices stay in
// client memory for the arrays, and the fixed-function passes are left to draw.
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
   EXPECT_FALSE(data->beginRender()); // nothing built yet
   LFInterior::Vertex vertex = {};
   vertex.position.set(1, 2, 3);
   EXPECT_FALSE(data->buildVertexData(&vertex, 1));
   EXPECT_EQ(data->getVertexCount(), 1u);
   EXPECT_EQ(data->getIndexBuffer(), nullptr);
   ASSERT_NE(data->getArrayBase(), nullptr);
   EXPECT_EQ(reinterpret_cast<const LFInterior::Vertex*>(data->getArrayBase())->position, Point3F(1, 2, 3));
   EXPECT_FALSE(data->isEnabled());
   EXPECT_FALSE(data->loadMaterials(nullptr, ""));
   delete data;
   gGLCaps.vertexBufferObjects = had;
}
