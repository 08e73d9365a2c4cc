// Wheeled vehicles as the game draws them. The program hosts its own game over a local
// connection: a shapeless static shape is the control object, its eye 5 units behind a car on
// ground.dts and 0.3 units up, looking along +y down the car's axis under its body. The car's four red tires
// (tire.dts) are drawn at its hubs, turned outward, each where its wheel ray meets the ground;
// the mod shoots the car resting on soft springs, then again after the server has given every
// wheel springs twice as stiff, which lift the body off the rear tires' tops. Virtual time
// ($timeAdvance: every frame one 32 ms tick).
#include "../localView.h"

#include <gtest/gtest.h>

namespace
{
const char* const RenderScript = R"script(
$timeAdvance = 32;
$pref::timeManagerProcessInterval = 32;
$pref::Net::PacketRateToClient = 32;

function onStart()
{
   if (!openView())
      return;
   datablock StaticShapeData(EyeData) { category = "Test"; };
   datablock StaticShapeData(GroundData) { shapeFile = "QMV/data/ground.dts"; };
   datablock WheeledVehicleTire(RedTire) { shapeFile = "QMV/data/tire.dts"; };
   datablock WheeledVehicleSpring(Soft) { length = 1; force = 1000; damping = 400; };
   datablock WheeledVehicleSpring(Stiff) { length = 1; force = 2000; damping = 400; };
   datablock WheeledVehicleData(Car) { shapeFile = "QMV/data/car.dts"; mass = 100; drag = 0; };
   connectView(30000);
}

function Car::onAdd(%db, %car)
{
   for (%i = 0; %i < %car.getWheelCount(); %i++)
   {
      %car.setWheelTire(%i, RedTire);
      %car.setWheelSpring(%i, Soft);
   }
}

function GameConnection::onConnect(%client, %name)
{
   new StaticShape(Ground) { dataBlock = GroundData; position = "0 0 0"; };
   new WheeledVehicle(C) { dataBlock = Car; position = "0 0 1.5"; };
   watchThrough(%client, new StaticShape() { dataBlock = EyeData; position = "0 -5 0.3"; });
}

function waitForGhosts()
{
   if ($Host.getGhostID(Ground) == -1 || $Host.getGhostID(C) == -1 || !ServerConnection.getControlObject())
   {
      schedule(32, 0, "waitForGhosts");
      return;
   }
   echo("VIEW ghosts arrived");
   schedule(4000, 0, "shootSoft");
}

function shootSoft()
{
   screenShot("soft.png", "PNG");
   for (%i = 0; %i < C.getWheelCount(); %i++)
      C.setWheelSpring(%i, Stiff);
   schedule(4000, 0, "shootStiff");
}

function shootStiff()
{
   screenShot("stiff.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

// The car and its tires take their light from the ground's light map. The ground here is a
// shape, which has none, so the light manager gives them the ambient cache's grey 0.2 halved:
// ambient 0.1 and a diffuse of 0.1 x (1 - 0.1). A red texel draws with red 25 to 49 and no green
// or blue; the tan body draws near (22, 11, 6).
bool isRed(const Rgb& c)
{
   return c.r > 20 && c.g * 4 < c.r && c.b * 4 < c.r;
}

/// One run of columns holding red pixels: its first and last column and its red pixels.
struct Blob
{
   int left, right, pixels;
   double centre() const { return (left + right) / 2.0; }
};

std::vector<Blob> redBlobs(const Picture& picture)
{
   std::vector<Blob> blobs;
   bool inside = false;
   for (int x = 0; x < picture.width; x++)
   {
      int count = 0;
      for (int y = 0; y < picture.height; y++)
         count += isRed(picture.at(x, y));
      if (count > 0 && !inside)
         blobs.push_back({x, x, count});
      else if (count > 0)
      {
         blobs.back().right = x;
         blobs.back().pixels += count;
      }
      inside = count > 0;
   }
   return blobs;
}

class WheeledVehicleRenderDisplayTest : public LocalViewTest<WheeledVehicleRenderDisplayTest>
{
public:
   static void SetUpTestSuite()
   {
      runScene(RenderScript,
               {{"QMV/data/ground.dts", readBytes(VELMAR_SHAPES_DIR "/ground.dts")},
                {"QMV/data/car.dts", readBytes(VELMAR_SHAPES_DIR "/car.dts")},
                {"QMV/data/tire.dts", readBytes(VELMAR_SHAPES_DIR "/tire.dts")},
                {"QMV/data/tan.png", readBytes(VELMAR_SHAPE_TEXTURES "/tan.png")},
                {"QMV/data/red.png", readBytes(VELMAR_SHAPE_TEXTURES "/red.png")}},
               VELMAR_BINARY_DIR "/velmar");
   }
};

TEST_F(WheeledVehicleRenderDisplayTest, FourRedTiresStandSymmetricAboutTheAxis)
{
   for (const char* name : {"soft.png", "stiff.png"})
   {
      SCOPED_TRACE(name);
      const std::vector<Blob> blobs = redBlobs(shot(name));
      ASSERT_EQ(4u, blobs.size());
      // The outer blobs are the rear tires, the inner ones the front tires, mirrored about the
      // middle of the picture (column 399.5).
      EXPECT_NEAR(799.0 - blobs[0].centre(), blobs[3].centre(), 1.0);
      EXPECT_NEAR(799.0 - blobs[1].centre(), blobs[2].centre(), 1.0);
   }
}

TEST_F(WheeledVehicleRenderDisplayTest, StifferSpringsShowMoreOfTheTires)
{
   const std::vector<Blob> soft = redBlobs(shot("soft.png"));
   const std::vector<Blob> stiff = redBlobs(shot("stiff.png"));
   ASSERT_EQ(4u, soft.size());
   ASSERT_EQ(4u, stiff.size());
   // The body rides higher and hides less of the rear tires.
   EXPECT_GT(stiff[0].pixels, soft[0].pixels);
   EXPECT_GT(stiff[3].pixels, soft[3].pixels);
}
} // namespace
