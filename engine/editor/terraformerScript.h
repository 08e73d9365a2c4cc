// What the terraformer's console methods share: reading their numeric arguments. Floats from
// script must be finite (a NaN or an infinity would spread through every register it touches);
// register numbers are integers, a fraction truncated.
#pragma once

#include "platform/types.h"

namespace TerraformerScript
{
/// The register number of an argument.
S32 registerNumber(const char* text);
/// Reads count floats; false, with an error naming the method, when one is not finite.
bool readFloats(const char* method, const char* const* texts, U32 count, F32* out);
} // namespace TerraformerScript
