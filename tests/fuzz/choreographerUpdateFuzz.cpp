// Feeds arbitrary bytes, as a hostile server or a demo could send them, to a choreographer
// ghost: its update, then its constraint block, then what a client does with them (the
// constraints built from a few specs, the explicit constraints applied, a sample). An accepted
// read holds at most 4,096 finite explicit records and sets no declared field through a
// parameter field; deleting the ghost afterwards touches nothing freed.
#include "fuzzGhostUpdate.h"
#include "zph/zephrane.h"
#include "zph/zphChoreographer.h"
#include "zph/zphConstraintMgr.h"
#include <cmath>

namespace
{
bool finite(const zphChoreographer::ExplicitConstraint& record)
{
   if (const Point3F* point = std::get_if<Point3F>(&record.value))
      return std::isfinite(point->x) && std::isfinite(point->y) && std::isfinite(point->z);
   if (const MatrixF* transform = std::get_if<MatrixF>(&record.value))
      return isFiniteMatrix(*transform);
   return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static bool sKit = false;
   if (!sKit)
   {
      startFuzzWorld("datablock zphChoreographerData(FuzzChor) { category = \"fuzz\"; };");
      initEffectsKit();
      sKit = true;
   }
   if (size > BitStream::MaxPacketSize)
      return 0;
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data, size);
   BitStream stream(bytes, S32(size));
   zphChoreographer* ghost = new zphChoreographer;
   ghost->setNetFlags(NetObject::IsGhost);
   NetConnection::clearLastError();
   ghost->unpackUpdate(nullptr, &stream);
   if (!NetConnection::hasLastError() && ghost->unpackConstraints(nullptr, &stream))
   {
      const auto& records = ghost->getExplicitConstraints();
      if (records.size() > zphChoreographer::MaxExplicitConstraints)
         __builtin_trap();
      for (const auto& record : records)
         if (!finite(record))
            __builtin_trap();
      if (ghost->getDataBlock() && ghost->getDataBlock() != Sim::findObject("FuzzChor"))
         __builtin_trap();
      if (SimFieldDictionary* fields = ghost->getFieldDictionary())
         for (SimFieldDictionary::Iterator field(*fields); *field; ++field)
            if (ghost->getClassRep()->findField(field->slotName))
               __builtin_trap();
      Vector<zphConstraintDef> definitions;
      for (const char* spec : {"caster", "target.Head.#history(0.25/10)", "#scene.Tower", "#ghost.Mooring"})
      {
         definitions.increment();
         definitions.last().parseSpec(spec, false, true);
      }
      zphConstraintMgr* manager = ghost->getConstraintMgr();
      manager->buildConstraints(definitions, false);
      ghost->applyExplicitConstraints();
      const Point3F camera(0, 0, 0);
      manager->sample(0.016f, 16, &camera);
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
