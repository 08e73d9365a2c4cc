// Feeds arbitrary text as a constraint spec, for the server and for a client, then builds a
// manager from what parsed. A spec is accepted only with a kind and a source name, a sample rate
// of at least 1 and never a ghost source for the server; a refused one leaves the kind
// undefined.
#include "fuzzScratch.h"
#include "zph/zphConstraintMgr.h"
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   const std::string spec(reinterpret_cast<const char*>(data), size);
   Vector<zphConstraintDef> definitions;
   for (const bool onServer : {true, false})
   {
      zphConstraintDef definition;
      const bool parsed = definition.parseSpec(spec.c_str(), onServer, !onServer);
      if (parsed != definition.isDefined() || definition.sampleRate == 0 || !definition.sourceName ||
          !definition.nodeName)
         __builtin_trap();
      if (parsed && onServer && definition.kind == zphConstraintDef::Ghost)
         __builtin_trap();
      if (parsed)
         definitions.push_back(definition);
   }
   for (const bool onServer : {true, false})
   {
      zphConstraintMgr manager;
      manager.addPredefinedName(zphConstraintMgr::ObjectSource, StringTable->insert("caster"));
      manager.addPredefinedName(zphConstraintMgr::PointSource, StringTable->insert("spot"));
      manager.buildConstraints(definitions, onServer, 100.0f);
      for (const zphConstraintDef& definition : definitions)
         manager.getConstraint(manager.getConstraintId(definition));
      manager.setReferencePoint(StringTable->insert("caster"), Point3F(1, 2, 3), Point3F(0, 0, 1));
      manager.sample(0.032f, 32, nullptr);
   }
   return 0;
}
