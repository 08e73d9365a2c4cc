// Math start-up: installs the kernel table for the processor ("Math Init:"). The plain kernels
// go in first, then the variants of every extension that is both detected and requested, so
// a kernel set the processor lacks can never be forced.
#pragma once

#include "platform/types.h"

namespace Math
{
/// Installs the kernels for the detected extensions masked by `requested` (0: all detected).
void init(U32 requested = 0);
/// The script form: names compared without case. "DETECT" runs init(0) at once and ignores
/// the rest; "C", "FPU", "MMX", "3DNOW" and "SSE" add their bit to a request that starts with
/// the C bit; other names are reported and skipped. No names means init(0).
void initFromNames(S32 count, const char* const* names);
} // namespace Math
