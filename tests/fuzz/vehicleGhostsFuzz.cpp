// Feeds arbitrary bytes, as a hostile server could send them, to the flying and hover vehicles:
// the first byte picks the reader (0: a flying vehicle's ghost update, 1: a hover vehicle's,
// 2 and 3: their control packet data, 4 and 5: the network form of their datablocks followed
// by a client's preload), the rest is the stream. Whatever is accepted leaves a finite body
// with a unit orientation, finite steering and a finite transform; a datablock that preloads
// has its clamps applied.
#include "fuzzGhostUpdate.h"
#include "game/vehicles/flyingVehicle.h"
#include "game/vehicles/hoverVehicle.h"
#include "game/rigidContacts.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
void checkVehicle(const Vehicle& vehicle)
{
   const RigidBody& body = vehicle.getRigid();
   const QuatF& q = body.orientation;
   const F32 norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
   if (!RigidContacts::isFinite(body) || !(std::fabs(norm - 1.0f) < 1e-3f) ||
       !std::isfinite(vehicle.getSteeringX()) || !std::isfinite(vehicle.getSteeringY()) ||
       !isFiniteMatrix(vehicle.getTransform()))
      std::abort();
}

template <class T> void readUpdate(const uint8_t* data, size_t size)
{
   T* ghost = readFuzzedGhost<T>(data, size);
   if (!ghost)
      return;
   if (!NetConnection::hasLastError())
   {
      checkVehicle(*ghost);
      ghost->processTick(nullptr);
      checkVehicle(*ghost);
   }
   delete ghost;
   NetConnection::clearLastError();
}

template <class T> void readPacket(const uint8_t* data, size_t size)
{
   if (size > BitStream::MaxPacketSize)
      return;
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data, size);
   BitStream stream(bytes, S32(size));
   T vehicle;
   vehicle.readPacketData(nullptr, &stream);
   checkVehicle(vehicle);
}

template <class T> bool readDataBlock(const uint8_t* data, size_t size, T& dataBlock)
{
   std::vector<uint8_t> bytes(data, data + size);
   if (bytes.empty())
      bytes.push_back(0);
   BitStream stream(bytes.data(), S32(bytes.size()));
   dataBlock.unpackData(&stream);
   char error[256] = "";
   if (!dataBlock.preload(false, error))
      return false;
   if (dataBlock.integration < 0 || dataBlock.integration > VehicleData::MaxIntegration ||
       !(dataBlock.mass > 0.0f) || !std::isfinite(dataBlock.collisionTol) ||
       !(dataBlock.numDmgEmitterAreas >= 0.0f && dataBlock.numDmgEmitterAreas <= 2.0f))
      std::abort();
   if (dataBlock.dustEmitter || dataBlock.softImpactSound || dataBlock.hardImpactSound)
      std::abort(); // no such datablocks exist here
   return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Id 3 is a flying vehicle's datablock, id 4 a hover vehicle's.
   startFuzzWorld("datablock FlyingVehicleData(FuzzJet) { category = \"fuzz\"; };"
                  "datablock HoverVehicleData(FuzzHover) { category = \"fuzz\"; };");
   if (size < 1)
      return 0;
   switch (data[0] % 6)
   {
   case 0: readUpdate<FlyingVehicle>(data + 1, size - 1); break;
   case 1: readUpdate<HoverVehicle>(data + 1, size - 1); break;
   case 2: readPacket<FlyingVehicle>(data + 1, size - 1); break;
   case 3: readPacket<HoverVehicle>(data + 1, size - 1); break;
   case 4:
   {
      FlyingVehicleData dataBlock;
      readDataBlock(data + 1, size - 1, dataBlock);
      break;
   }
   default:
   {
      HoverVehicleData dataBlock;
      if (readDataBlock(data + 1, size - 1, dataBlock) &&
          (!(dataBlock.dragForce >= 0.01f) || !(dataBlock.vertFactor >= 0.0f && dataBlock.vertFactor <= 1.0f) ||
           !(dataBlock.floatingThrustFactor >= 0.0f && dataBlock.floatingThrustFactor <= 1.0f) ||
           dataBlock.massCenter != Point3F(0.0f, 0.0f, 0.0f)))
         std::abort();
      break;
   }
   }
   return 0;
}
