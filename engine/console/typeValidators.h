// Validators: check and correct an object field's value right after it is set from script
// (a float kept within a range, an integer scaled down and kept within a range). A validator is
// attached to its field by ConsoleObject::addValidatedField, which records the field's index so
// that messages can name the field.
#pragma once

#include "platform/types.h"

class SimObject;

class TypeValidator
{
public:
   S32 fieldIndex = -1; // index of the field in its class's field list

   virtual ~TypeValidator() = default;
   /// Checks the data of the field at typePtr and corrects it in place.
   virtual void validateType(SimObject* object, void* typePtr) = 0;

   /// Prints the warning "<class> - <name or unnamed>(<id>) - invalid value for <field>: <message>".
   void consoleError(SimObject* object, const char* format, ...);
};

/// Keeps an F32 field within [minV, maxV].
class FRangeValidator : public TypeValidator
{
public:
   FRangeValidator(F32 minV, F32 maxV) : minV(minV), maxV(maxV) {}
   void validateType(SimObject* object, void* typePtr) override;

   F32 minV;
   F32 maxV;
};

/// Divides an S32 field by a scale factor (toward zero), then keeps it within [minV, maxV].
class IRangeValidatorScaled : public TypeValidator
{
public:
   IRangeValidatorScaled(S32 scale, S32 minV, S32 maxV) : minV(minV), maxV(maxV), factor(scale) {}
   void validateType(SimObject* object, void* typePtr) override;

   S32 minV;
   S32 maxV;
   S32 factor;
};
