// The wheeled vehicle tests' world: the car, hull and tire shapes and ground.dts in the
// scratch folder, a slab of ground with its top at z = 0, a car datablock of mass 100 and drag 0
// and a vehicle of it whose wheels all get the tire T and the spring S when both exist.
#pragma once

#include "../shapeWorldTest.h"
#include "game/vehicles/wheeledVehicle.h"
#include "ts/tsShape.h"
#include <algorithm>
#include <cmath>
#include <string>

class WheeledVehicleWorld : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      for (const char* name : {"car.dts", "car3.dts", "hull.dts", "tire.dts", "ground.dts"})
         copyShape(name);
   }

   /// The slab of ground.dts, its top at z = 0.
   void ground()
   {
      run("datablock StaticShapeData(Slab) { shapeFile = \"" + at("ground.dts") +
          "\"; };"
          "new StaticShape(Ground) { dataBlock = Slab; position = \"0 0 0\"; };");
   }

   /// A car datablock of mass 100 and drag 0 on the shape, with more fields, and a vehicle of it
   /// at the position whose wheels all get the tire T and the spring S when both exist.
   void car(const std::string& fields = "", const char* position = "0 0 1.5", const char* shape = "car.dts",
            const char* className = "WheeledVehicle")
   {
      run("datablock WheeledVehicleData(Car) { shapeFile = \"" + at(shape) + "\"; mass = 100; drag = 0; " + fields +
          " };"
          "new " +
          className + "(C) { dataBlock = Car; position = \"" + position +
          "\"; };"
          "if (isObject(T) && isObject(S)) for ($i = 0; $i < C.getWheelCount(); $i++) {"
          " C.setWheelTire($i, T); C.setWheelSpring($i, S); }");
   }

   /// The tire T of radius 0.5 without a shape, and the spring S, each with more fields.
   void wheels(const std::string& tireFields = "", const std::string& springFields = "")
   {
      run("datablock WheeledVehicleTire(T) { radius = 0.5; " + tireFields +
          " };"
          "datablock WheeledVehicleSpring(S) { length = 1; damping = 400; " +
          springFields + " };");
   }

   static WheeledVehicle* vehicle(const char* name = "C")
   {
      return dynamic_cast<WheeledVehicle*>(Sim::findObject(name));
   }

   static F32 rotationAngle(const WheeledVehicle* v)
   {
      const QuatF& q = v->getRigid().orientation;
      return 2.0f * std::acos(std::min(1.0f, std::fabs(q.w)));
   }
};
