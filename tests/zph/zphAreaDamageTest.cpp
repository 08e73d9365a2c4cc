// The area damage effect on a server with test shapes around the effect's point: full damage
// within half the radius, falling to none at the radius, never a camera, and a "damage" method
// that deletes a shape still to be hit leaves it out; the effect fires once.
#include "kitTest.h"

#include "../game/testShapeData.h"
#include "game/camera.h"
#include "zph/zphEffectron.h"

namespace
{
class AreaDamageTest : public KitTest
{
protected:
   /// A registered test shape whose box centre lies that far from the origin along x, after
   /// the box's smallest edge is taken off (the distance the damage falls with).
   static TestShape* shapeAt(const char* name, F32 distance)
   {
      TestShape* shape = newTestShape();
      EXPECT_TRUE(shape->registerObject(name));
      const Point3F extent = shape->getWorldBox().getExtents();
      const F32 smallest = getMin(extent.x, getMin(extent.y, extent.z));
      MatrixF at(true);
      at.setPosition(Point3F(distance + smallest, 0, 0) - (shape->getWorldBox().getCenter() - shape->getPosition()));
      shape->setTransform(at);
      return shape;
   }
};

TEST_F(AreaDamageTest, FallsFromFullToNoneAndSparesCamerasAndTheDeleted)
{
   run(R"(
datablock zphAreaDamageData(Area) { damage = 10; radius = 10; flavor = "fire"; impulse = 2; };
datablock zphEffectWrapperData(WArea) { effect = Area; posConstraint = "caster"; lifetime = 1; };
datablock zphEffectronData(AreaFx) { duration = 1; addEffect = WArea; };
datablock CameraData(AreaCam) { category = "kit"; };
function TestShape::damage(%this, %source, %position, %amount, %flavor)
{
   $hits = $hits @ %this.getName() SPC %amount SPC %flavor SPC %position @ ";";
   if (%this.getName() $= "Near")
      Victim.delete();
}
)");
   shapeAt("Near", 4.0f);
   shapeAt("Victim", 6.0f);
   shapeAt("Mid", 7.5f);
   shapeAt("Edge", 9.99f);
   run("new Camera(Cam) { dataBlock = AreaCam; position = \"1 0 0\"; };");
   zphEffectron* effectron =
      dynamic_cast<zphEffectron*>(Sim::findObject(eval("startEffectron(AreaFx, \"0 0 0\", \"caster\")").c_str()));
   ASSERT_NE(effectron, nullptr);
   SimObjectPtr<zphEffectron> held = effectron;
   Sim::advanceTime(0);
   for (int tick = 0; tick < 10 && held; tick++)
      held->processTick(nullptr);
   EXPECT_EQ(eval("$hits"), "Near 10 fire 0.000000 0.000000 0.000000;Mid 5 fire 0.000000 0.000000 0.000000;");
   if (held)
      held->deleteObject();
   run("Near.delete(); Mid.delete(); Edge.delete(); Cam.delete();");
}
} // namespace
