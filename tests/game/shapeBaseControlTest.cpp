// The control link between shape-based objects: a controlled object stops ticking by itself
// and ticks after its controller; released, it ticks again, and a controller riding on it
// keeps ticking after it.
#include "shapeWorldTest.h"

namespace
{
class ShapeBaseControlTest : public ShapeWorldTest
{
protected:
   static ShapeBase* object(const char* name) { return dynamic_cast<ShapeBase*>(Sim::findObject(name)); }
};
} // namespace

TEST_F(ShapeBaseControlTest, ControlledObjectsTickAfterTheirController)
{
   run("datablock ShapeBaseData(Box) { category = \"tests\"; };"
       "new ShapeBase(Rider) { dataBlock = Box; }; new ShapeBase(Car) { dataBlock = Box; };");
   ShapeBase* rider = object("Rider");
   ShapeBase* car = object("Car");
   rider->setControlObject(car);
   EXPECT_EQ(car->getControllingObject(), rider);
   EXPECT_FALSE(car->isTicking());
   EXPECT_EQ(car->getProcessAfter(), rider);

   // The rider sits in the car; released, the car ticks again and the rider after it.
   car->mountObject(rider, 0);
   rider->setControlObject(nullptr);
   EXPECT_EQ(car->getControllingObject(), nullptr);
   EXPECT_TRUE(car->isTicking());
   EXPECT_EQ(car->getProcessAfter(), nullptr);
   EXPECT_EQ(rider->getProcessAfter(), car);
}
