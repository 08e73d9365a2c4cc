// The drawing layer: free functions named dgl... that every renderer uses on top of GL, called
// through the platform's GL binding (platform/glApi.h). Main thread only; they need a current
// GL context.
//
// Matrices: a MatrixF is row-major with points as column vectors (translation in elements 3, 7
// and 11), while GL takes its matrices column by column, so every matrix is transposed on its
// way to GL. The caller's matrix is never changed.
#pragma once

#include "math/mMatrix.h"

/// Multiplies the current GL matrix by m (m applied first to what is drawn next).
void dglMultMatrix(const MatrixF& m);
