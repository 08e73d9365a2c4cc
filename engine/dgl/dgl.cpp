#include "dgl/dgl.h"

#include "platform/glApi.h"

void dglMultMatrix(const MatrixF& m)
{
   // Transposing a copy gives GL the same columns as transposing m and back, without
   // writing to the caller's matrix.
   MatrixF columns = m;
   columns.transpose();
   glMultMatrixf(columns);
}
