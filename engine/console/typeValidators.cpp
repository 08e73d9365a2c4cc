#include "console/typeValidators.h"
#include "console/console.h"
#include "console/simObject.h"
#include "platform/platform.h"
#include <cstdarg>

void TypeValidator::consoleError(SimObject* object, const char* format, ...)
{
   char message[1024];
   va_list args;
   va_start(args, format);
   Platform::vsprintf(message, sizeof(message), format, args); // a longer message is cut
   va_end(args);

   const AbstractClassRep::FieldList& fields = object->getFieldList();
   const char* fieldName = fieldIndex >= 0 && U32(fieldIndex) < fields.size() ? fields[U32(fieldIndex)].name : "";
   const char* objectName = object->getName() ? object->getName() : "unnamed";
   Con::warnf("%s - %s(%d) - invalid value for %s: %s", object->getClassName(), objectName, S32(object->getId()),
              fieldName, message);
}

void FRangeValidator::validateType(SimObject* object, void* typePtr)
{
   F32& value = *static_cast<F32*>(typePtr);
   if (value < minV || value > maxV)
   {
      consoleError(object, "Must be between %g and %g", minV, maxV);
      value = value < minV ? minV : maxV;
   }
}

void IRangeValidatorScaled::validateType(SimObject* object, void* typePtr)
{
   S32& value = *static_cast<S32*>(typePtr);
   // A factor of 0 scales nothing; the one quotient that does not fit saturates.
   if (factor == -1 && value == S32_MIN)
      value = S32_MAX;
   else if (factor != 0)
      value /= factor;
   if (value < minV || value > maxV)
   {
      consoleError(object, "Scaled value must be between %d and %d", minV, maxV);
      value = value < minV ? minV : maxV;
   }
}
