// Vehicles: server ticks of 100 hover vehicles lying on the writer's floor (1 and 4 sub-steps) (their stabilisers
// see only terrain, interiors and water, so they lie on their hulls; hover and flying vehicles
// never rest, so they cost as moving ones) and of 100 flying vehicles falling through open air,
// reported per tick of all 100; then the ghost update of one moving vehicle: its bits, and the
// bytes a second it asks of each client at 20 vehicles and 8 clients against the connection's
// default rate limit.
#include "../tests/consoleStart.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "game/vehicles/flyingVehicle.h"
#include "game/vehicles/hoverVehicle.h"
#include "game/processList.h"
#include "sim/netStringTable.h"
#include "ts/tsShape.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const std::string ShapeDir = VELMAR_TEST_SHAPES;
/// The connection's default rate: 10 packets a second of at most 200 bytes.
const double RateBytesPerSecond = 10.0 * 200.0;

void startWorld()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   // The shapes' folder is the one mod, named from its parent.
   if (chdir((ShapeDir + "/..").c_str()) != 0)
      std::abort();
   startSim();
   NetStringTable::create();
   ResourceManagerImpl::create();
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   ResourceManager->setModPathsFromText("shapes");
   Con::evaluate("datablock StaticShapeData(BenchFloor) { shapeFile = \"shapes/floor.dts\"; };"
                 "new StaticShape(BenchFloorShape) { dataBlock = BenchFloor; };"
                 "datablock HoverVehicleData(BenchHover) { shapeFile = \"shapes/jet.dts\"; mass = 50;"
                 " bodyRestitution = 0.2; bodyFriction = 0.5; dragForce = 0.5; };"
                 "datablock HoverVehicleData(BenchHover4 : BenchHover) { integration = 4; };"
                 "datablock FlyingVehicleData(BenchJet) { shapeFile = \"shapes/jet.dts\"; mass = 50; };");
}

void serverTick()
{
   Sim::advanceTime(ProcessList::TickMs);
   gServerProcessList.advanceServerTime(ProcessList::TickMs);
}

/// 100 vehicles in a 10 x 10 grid, 5 units apart, at the height.
template <class T> std::vector<T*> vehicles(const char* dataBlock, F32 z)
{
   std::vector<T*> list;
   for (S32 i = 0; i < 100; i++)
   {
      T* vehicle = new T;
      vehicle->setDataBlock(dynamic_cast<GameBaseData*>(Sim::findObject(dataBlock)));
      MatrixF at(true);
      at.setPosition(Point3F(F32(i % 10) * 5.0f - 25.0f, F32(i / 10) * 5.0f - 25.0f, z));
      vehicle->setTransform(at);
      if (!vehicle->registerObject())
         std::abort();
      list.push_back(vehicle);
   }
   return list;
}

void BM_HoverVehiclesOnTheFloor(benchmark::State& state)
{
   startWorld();
   std::vector<HoverVehicle*> list = vehicles<HoverVehicle>(state.range(0) == 1 ? "BenchHover" : "BenchHover4", 0.6f);
   for (S32 i = 0; i < 100; i++)
      serverTick();
   for (auto _ : state)
      serverTick();
   state.counters["z"] = double(list.front()->getPosition().z);
   state.SetItemsProcessed(state.iterations());
   for (HoverVehicle* vehicle : list)
      vehicle->deleteObject();
}
BENCHMARK(BM_HoverVehiclesOnTheFloor)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_FlyingVehiclesFalling(benchmark::State& state)
{
   startWorld();
   std::vector<FlyingVehicle*> list = vehicles<FlyingVehicle>("BenchJet", 5000.0f);
   for (auto _ : state)
   {
      serverTick();
      if (list.front()->getPosition().z < 1000.0f)
      {
         state.PauseTiming();
         for (FlyingVehicle* vehicle : list)
         {
            MatrixF at = vehicle->getTransform();
            at.setPosition(Point3F(at[3], at[7], 5000.0f));
            vehicle->setTransform(at);
         }
         state.ResumeTiming();
      }
   }
   state.SetItemsProcessed(state.iterations());
   for (FlyingVehicle* vehicle : list)
      vehicle->deleteObject();
}
BENCHMARK(BM_FlyingVehiclesFalling)->Unit(benchmark::kMicrosecond);

void BM_VehicleUpdate(benchmark::State& state)
{
   startWorld();
   std::vector<FlyingVehicle*> list = vehicles<FlyingVehicle>("BenchJet", 3000.0f);
   FlyingVehicle* vehicle = list.front();
   for (S32 i = 0; i < 10; i++)
      serverTick();
   std::vector<U8> buffer(4096);
   S32 bits = 0;
   for (auto _ : state)
   {
      BitStream stream(buffer.data(), S32(buffer.size()));
      vehicle->packUpdate(nullptr, Vehicle::PoseMask | Vehicle::EnergyLevelMask, &stream);
      bits = stream.getBitPosition();
      benchmark::DoNotOptimize(buffer.data());
   }
   // Every update in every packet of 20 vehicles, to each of 8 clients.
   const double bytesPerSecond = double(bits) / 8.0 * 10.0;
   state.counters["bits"] = double(bits);
   state.counters["bytesPerVehiclePerClientPerSec"] = bytesPerSecond;
   state.counters["shareOfRateAt20Vehicles"] = bytesPerSecond * 20.0 / RateBytesPerSecond;
   state.counters["serverBytesPerSecAt20x8"] = bytesPerSecond * 20.0 * 8.0;
   for (FlyingVehicle* v : list)
      v->deleteObject();
}
BENCHMARK(BM_VehicleUpdate);
} // namespace

BENCHMARK_MAIN();
