// The shader kit's interior data without the kit (headless): no buffer is made, the vertices
// stay in client memory for the arrays, and the fixed-function passes are left to draw.
#include "Lumenforge/lfInterior.h"
#include "Lumenforge/vertexBufferObject.h"

#include <gtest/gtest.h>

TEST(LFInteriorTest, WithoutTheKitTheVerticesStayInClientMemory)
{
   ASSERT_EQ(gVBOManager, nullptr);
   LFInterior* data = LFInterior::initData();
   EXPECT_FALSE(data->beginRender()); // nothing built yet
   LFInterior::Vertex vertex = {};
   vertex.position.set(1, 2, 3);
   EXPECT_FALSE(data->buildVertexData(&vertex, 1));
   EXPECT_EQ(data->getVertexCount(), 1u);
   EXPECT_EQ(data->getVertexBuffer(), nullptr);
   EXPECT_EQ(data->getIndexBuffer(), nullptr);
   ASSERT_NE(data->getArrayBase(), nullptr);
   EXPECT_EQ(reinterpret_cast<const LFInterior::Vertex*>(data->getArrayBase())->position, Point3F(1, 2, 3));
   EXPECT_FALSE(data->isEnabled());
   EXPECT_FALSE(data->loadMaterials(nullptr, ""));
   delete data;
}
