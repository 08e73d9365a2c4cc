// The world of the one-shot effect tests: a started simulation with the shape, terrain and image
// readers, the writer's shapes in the scratch folder, and a local client whose connection the
// effects join. Client frames are 32 ms each: one tick, then the frame's advance, as a client
// runs them with "$timeAdvance = 32".
#pragma once

#include "../shapeWorldTest.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "game/fx/debris.h"
#include "game/fx/explosion.h"
#include "game/fx/splash.h"
#include "game/gameConnection.h"
#include "game/processList.h"
#include "math/mRandom.h"
#include "terrain/terrFile.h"
#include "ts/tsShape.h"
#include <filesystem>
#include <vector>

class EffectWorldTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      ResourceManager->registerExtension(".ter", constructTerrainFile);
      for (const char* file : {"blast.dts", "crate.dts", "parts.dts"})
         copyShape(file);
   }

   /// The terrain tests' flat ground (its top at z 0), on the server.
   void flatGround()
   {
      std::filesystem::copy_file(std::string(VELMAR_TERRAIN_FIXTURES) + "/flat.ter", at("flat.ter"),
                                 std::filesystem::copy_options::overwrite_existing);
      ResourceManager->setModPathsFromText(mScratch.c_str());
      run("new TerrainBlock(Ground) { terrainFile = \"" + at("flat.ter") + "\"; }; Ground.setScopeAlways();");
      ASSERT_EQ(eval("isObject(Ground)"), "1");
   }

   /// The local client, with every ghost sent.
   void connect()
   {
      connectLocally();
      exchange(6);
   }

   /// One client frame of 32 ms.
   static void frame(U32 count = 1)
   {
      for (U32 i = 0; i < count; i++)
         gClientProcessList.advanceClientTime(ProcessList::TickMs);
   }

   /// The effects of the class in the client's connection.
   template <class T> std::vector<T*> inConnection() const
   {
      std::vector<T*> found;
      if (GameConnection* connection = mClient)
         for (SimObject* member : *connection)
            if (T* object = dynamic_cast<T*>(member))
               found.push_back(object);
      return found;
   }

   /// A datablock prepared as a client prepares it; fails the test when it cannot be.
   template <class T> static T* clientData(const char* name)
   {
      T* data = nullptr;
      Sim::findObject(name, data);
      EXPECT_NE(data, nullptr) << name;
      char error[256] = "";
      if (data)
      {
         EXPECT_TRUE(data->preload(false, error)) << name << ": " << error;
      }
      return data;
   }

   /// An explosion of the datablock at the point, registered; null when refused.
   static Explosion* explodeAt(ExplosionData* data, const Point3F& point, const Point3F& normal = Point3F(0, 0, 1))
   {
      Explosion* explosion = new Explosion;
      explosion->setDataBlock(data);
      MatrixF transform(true);
      transform.setPosition(point);
      explosion->setTransform(transform);
      explosion->setInitialState(point, normal, 1.0f);
      if (explosion->registerObject())
         return explosion;
      delete explosion;
      return nullptr;
   }
};
