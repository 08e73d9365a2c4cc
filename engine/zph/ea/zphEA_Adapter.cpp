// The adapters' shared start and registration reports.
#include "zph/ea/zphEA_Adapter.h"

// Gives adapters one way to register an object and one wording for each error; after a false
// answer the object is already deleted.
bool zphEA_RegisterOrReport(SimObject* object, const char* className)
{
   if (object->registerObject())
      return true;
   delete object;
   Con::errorf("%s::ea_update() -- effect failed to register.", className);
   return false;
}

void zphEA_ReportMissingData(const char* className)
{
   Con::errorf("%s::ea_start() -- missing or incompatible datablock.", className);
}
