// Closed-form polynomial solvers. Each writes its real roots in ascending order into the given
// array and returns their count; coefficients within 1e-8 of 0 count as 0, so a vanishing
// leading coefficient drops to the next lower degree.
#pragma once

#include "platform/types.h"

/// a x^2 + b x + c = 0; at most two roots.
U32 solveQuadratic(F32 a, F32 b, F32 c, F32* roots);
/// a x^3 + b x^2 + c x + d = 0; at most three roots.
U32 solveCubic(F32 a, F32 b, F32 c, F32 d, F32* roots);
/// a x^4 + b x^3 + c x^2 + d x + e = 0; at most four roots.
U32 solveQuartic(F32 a, F32 b, F32 c, F32 d, F32 e, F32* roots);
/// The real cube root, negative for negative v.
F32 cubeRoot(F32 v);
