// The scene tests' fixture, on a started console and Sim manager, and their test box.
#pragma once

#include "../console/simTestFixture.h"
#include "testBox.h"

class SceneTest : public SimTest
{
protected:
   void TearDown() override
   {
      for (TestBox* box : mBoxes)
         if (box->isRegistered())
            box->deleteObject();
      mBoxes.clear();
      SimTest::TearDown();
   }

   /// A registered box placed with its origin at position, filed in the server container.
   TestBox* addBox(const Box3F& box, const Point3F& position = Point3F(0, 0, 0), U32 type = 1)
   {
      TestBox* object = new TestBox(box, type);
      MatrixF placement(true);
      placement.setPosition(position);
      object->setTransform(placement);
      EXPECT_TRUE(object->registerObject());
      mBoxes.push_back(object);
      return object;
   }

   /// A box with those world corners (object space placed at the origin).
   TestBox* addWorldBox(F32 x0, F32 y0, F32 z0, F32 x1, F32 y1, F32 z1, U32 type = 1)
   {
      return addBox(Box3F(x0, y0, z0, x1, y1, z1), Point3F(0, 0, 0), type);
   }

   static void collect(SceneObject* object, void* key)
   {
      static_cast<std::vector<SceneObject*>*>(key)->push_back(object);
   }

   static std::vector<SceneObject*> findInBox(Container& container, const Box3F& box, U32 mask = ~0u)
   {
      std::vector<SceneObject*> found;
      container.findObjectsInBox(box, mask, collect, &found);
      return found;
   }

   std::vector<TestBox*> mBoxes;
};
