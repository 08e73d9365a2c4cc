// Feeds arbitrary bytes, as a hostile server could send them, to a rigid shape: the first byte
// picks the reader (even: the ghost update after the shape base's part; odd: the control
// object's packet data), the rest is the stream. Whatever is accepted leaves a finite body
// with a unit orientation and a finite transform, and the shape can tick from it.
#include "fuzzGhostUpdate.h"
#include "game/rigidShape.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdlib>

namespace
{
bool finite(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void checkBody(const RigidShape& shape)
{
   const RigidBody& body = shape.getRigid();
   const QuatF& q = body.orientation;
   const F32 norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
   if (!finite(body.position) || !finite(body.linearMomentum) || !finite(body.angularMomentum) ||
       !finite(body.linearVelocity) || !finite(body.angularVelocity) || !(std::fabs(norm - 1.0f) < 1e-3f))
      std::abort();
   for (S32 i = 0; i < 16; i++)
      if (!std::isfinite(shape.getTransform()[i]))
         std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Id 3 is a rigid shape's datablock, id 4 a plain shape base one the object refuses.
   startFuzzWorld("datablock RigidShapeData(FuzzCrate) { category = \"fuzz\"; };"
                  "datablock ShapeBaseData(FuzzOther) { category = \"fuzz\"; };");
   fuzzGhostOrPacketData<RigidShape>(data, size, checkBody, [](RigidShape& ghost) { ghost.processTick(nullptr); });
   return 0;
}
