// Feeds arbitrary bytes, as a hostile server could send them, to the wheeled vehicle: the first
// byte picks the reader (0: the ghost update, 1: the control packet data, 2, 3 and 4: the
// network forms of the vehicle, tire and spring datablocks followed by a client's preload),
// the rest is the stream. The vehicle datablock of the fuzz world has four hubs, so the
// per-wheel parts of the update are read. Whatever is accepted leaves a finite body and finite
// wheels whose tire and spring are of their classes; a tire or spring that its preload accepts
// keeps its least size (one with a field that is not finite is refused there, with the error
// that ends the connection).
#include "fuzzDataBlock.h"
#include "fuzzGhostUpdate.h"
#include "game/rigidContacts.h"
#include "game/vehicles/wheeledVehicle.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
void checkVehicle(const WheeledVehicle& vehicle)
{
   const RigidBody& body = vehicle.getRigid();
   if (!RigidContacts::isFinite(body) || !isFiniteMatrix(vehicle.getTransform()))
      std::abort();
   for (S32 i = 0; i < vehicle.getWheelCount(); i++)
   {
      const WheeledVehicleWheel& wheel = vehicle.getWheel(i);
      if (!std::isfinite(wheel.avel) || !std::isfinite(wheel.Dx) || !std::isfinite(wheel.Dy) ||
          !(wheel.steering >= -1.0f && wheel.steering <= 1.0f) ||
          (wheel.tire && !dynamic_cast<const WheeledVehicleTire*>(static_cast<const SimObject*>(wheel.tire))) ||
          (wheel.spring && !dynamic_cast<const WheeledVehicleSpring*>(static_cast<const SimObject*>(wheel.spring))))
         std::abort();
   }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Id 3 is the vehicle's datablock, 4 a tire and 5 a spring.
   static bool sWorld = false;
   if (!sWorld)
   {
      sWorld = true;
      startFuzzWorld("datablock WheeledVehicleData(FuzzCar) { category = \"fuzz\"; };"
                     "datablock WheeledVehicleTire(FuzzTire) { category = \"fuzz\"; };"
                     "datablock WheeledVehicleSpring(FuzzSpring) { category = \"fuzz\"; };");
      WheeledVehicleData* car = nullptr;
      if (Sim::findObject("FuzzCar", car))
      {
         car->hubCount = 4;
         for (S32 i = 0; i < 4; i++)
         {
            car->hub[i].pos.set(i % 2 ? 1.0f : -1.0f, i < 2 ? 1.5f : -1.5f, 0.0f);
            car->hub[i].opposite = i ^ 1;
         }
      }
   }
   if (size < 1)
      return 0;
   switch (data[0] % 5)
   {
   case 0:
   {
      // The shared ghost reader: its own first byte 0 picks the update.
      std::vector<uint8_t> update(data, data + size);
      update[0] = 0;
      fuzzGhostOrPacketData<WheeledVehicle>(update.data(), update.size(), checkVehicle,
                                            [](WheeledVehicle& ghost) { ghost.processTick(nullptr); });
      break;
   }
   case 1:
   {
      if (size - 1 > BitStream::MaxPacketSize)
         break;
      U8 bytes[BitStream::MaxPacketSize] = {};
      std::memcpy(bytes, data + 1, size - 1);
      BitStream stream(bytes, S32(size - 1));
      WheeledVehicle vehicle;
      WheeledVehicleData* car = nullptr;
      if (Sim::findObject("FuzzCar", car))
         vehicle.onNewDataBlock(car);
      vehicle.readPacketData(nullptr, &stream);
      checkVehicle(vehicle);
      break;
   }
   case 2:
   {
      WheeledVehicleData dataBlock;
      unpackAndPreloadFuzzed(dataBlock, data + 1, size - 1);
      break;
   }
   case 3:
   {
      WheeledVehicleTire tire;
      if (unpackAndPreloadFuzzed(tire, data + 1, size - 1) && tire.shapeName[0] == 0 &&
          !(tire.radius >= WheeledVehicleMinSize))
         std::abort();
      break;
   }
   default:
   {
      WheeledVehicleSpring spring;
      if (unpackAndPreloadFuzzed(spring, data + 1, size - 1) && !(spring.length >= WheeledVehicleMinSize))
         std::abort();
      break;
   }
   }
   return 0;
}
