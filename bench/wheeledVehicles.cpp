// Wheeled vehicles: 20 eight-wheeled carriers (car8.dts) with sprung tires and engine brakes, 15
// set down on the plasma terrain (its slopes are steep: many roll and tumble down them) and 5
// each on a slab.dif floor above it, after 200 ticks. Measured: the
// server tick of all 20 (each wheel casts its ray every sub-step), reported as microseconds per
// vehicle tick and as wheel rays per second; and the client frame work of the 20 in view (the
// spin, the sound levels, the spring poses and the tire dust's second cast: 16 wheel rays per
// vehicle per frame) per frame.
#include "../tests/consoleStart.h"
#include "core/resManager.h"
#include "game/processList.h"
#include "game/vehicles/wheeledVehicle.h"
#include "interior/interiorResource.h"
#include "sim/netStringTable.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"
#include "ts/tsShape.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const S32 VehicleCount = 20;
const S32 WheelsPerVehicle = 8;

std::vector<WheeledVehicle*>& world()
{
   static std::vector<WheeledVehicle*> sVehicles;
   if (!sVehicles.empty())
      return sVehicles;
   // One scratch mod folder with the shapes, the terrain and the slab.
   const std::string dir = std::filesystem::temp_directory_path().string() + "/velmarBenchWheels";
   std::filesystem::create_directories(dir + "/data");
   const auto copy = [&dir](const std::string& from, const char* name) {
      std::filesystem::copy_file(from, dir + "/data/" + name, std::filesystem::copy_options::overwrite_existing);
   };
   copy(std::string(VELMAR_TEST_SHAPES) + "/car8.dts", "car8.dts");
   copy(std::string(VELMAR_TERRAIN_FIXTURES) + "/plasma.ter", "plasma.ter");
   copy(std::string(VELMAR_DIF_DIR) + "/slab.dif", "slab.dif");
   if (chdir(dir.c_str()) != 0)
      std::abort();
   startSim();
   NetStringTable::create();
   ResourceManagerImpl::create();
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   ResourceManager->registerExtension(".ter", constructTerrainFile);
   ResourceManager->registerExtension(".dif", InteriorResource::create);
   ResourceManager->setModPathsFromText("data");
   Con::evaluate("new TerrainBlock(BenchTerrain) { terrainFile = \"data/plasma.ter\"; };"
                 "datablock WheeledVehicleTire(BenchTire) { radius = 0.5; lateralForce = 1000; lateralDamping = 50;"
                 " longitudinalForce = 1000; longitudinalDamping = 50; };"
                 "datablock WheeledVehicleSpring(BenchSpring) { length = 1; force = 600; damping = 400; };"
                 "datablock WheeledVehicleData(BenchCarrier) { shapeFile = \"data/car8.dts\"; mass = 100; engineBrake = 1000; };"
                 "function BenchCarrier::onAdd(%db, %obj) { for (%i = 0; %i < 8; %i++) {"
                 " %obj.setWheelTire(%i, BenchTire); %obj.setWheelSpring(%i, BenchSpring); } }");
   TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(Sim::findObject("BenchTerrain"));
   if (!terrain)
      std::abort();
   for (S32 i = 0; i < VehicleCount; i++)
   {
      const bool onSlab = i >= 15;
      Point3F at(F32(i % 5) * 12.0f + 20.0f, F32(i / 5) * 14.0f + 20.0f, 0.0f);
      F32 ground = 0.0f;
      terrain->getHeight(Point2F(at.x, at.y), &ground);
      if (onSlab)
      {
         // A slab of [-4, 4] x [-2, 2] turned to lie along the carrier, high over the terrain.
         at.z = ground + 20.0f;
         Con::evaluatef("new InteriorInstance() { interiorFile = \"data/slab.dif\"; position = \"%g %g %g\";"
                        " rotation = \"0 0 1 90\"; };",
                        at.x, at.y, at.z);
      }
      else
         at.z = ground;
      at.z += 1.5f;
      Con::evaluatef("$benchCarrier = new WheeledVehicle() { dataBlock = BenchCarrier; position = \"%g %g %g\"; };",
                     at.x, at.y, at.z);
      WheeledVehicle* vehicle = dynamic_cast<WheeledVehicle*>(Sim::findObject(Con::getVariable("$benchCarrier")));
      if (!vehicle || vehicle->getWheelCount() != WheelsPerVehicle)
         std::abort();
      sVehicles.push_back(vehicle);
   }
   for (S32 i = 0; i < 200; i++)
   {
      Sim::advanceTime(ProcessList::TickMs);
      gServerProcessList.advanceServerTime(ProcessList::TickMs);
   }
   return sVehicles;
}

void BM_WheeledVehicleServerTick(benchmark::State& state)
{
   const std::vector<WheeledVehicle*>& vehicles = world();
   for (auto _ : state)
   {
      Sim::advanceTime(ProcessList::TickMs);
      gServerProcessList.advanceServerTime(ProcessList::TickMs);
   }
   S32 inContact = 0;
   for (const WheeledVehicle* vehicle : vehicles)
      for (S32 w = 0; w < WheelsPerVehicle; w++)
         inContact += vehicle->getWheel(w).contact;
   state.counters["wheelsInContact"] = inContact;
   // Inverted rates of the vehicle ticks: the time of one, scaled to microseconds.
   state.counters["usPerVehicleTick"] =
      benchmark::Counter(F64(VehicleCount) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
   state.counters["wheelRaysPerSecond"] =
      benchmark::Counter(F64(VehicleCount * WheelsPerVehicle), benchmark::Counter::kIsIterationInvariantRate);
}
// A fixed run of ticks: left alone for long, the carriers on the slopes roll away from the ground.
BENCHMARK(BM_WheeledVehicleServerTick)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(3);

void BM_WheeledVehicleClientFrame(benchmark::State& state)
{
   const std::vector<WheeledVehicle*>& vehicles = world();
   for (auto _ : state)
      for (WheeledVehicle* vehicle : vehicles)
         vehicle->advanceTime(1.0f / 60.0f);
   state.counters["wheelRaysPerFrame"] = VehicleCount * WheelsPerVehicle * 2;
}
BENCHMARK(BM_WheeledVehicleClientFrame)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
