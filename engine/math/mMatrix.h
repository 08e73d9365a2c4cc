// MatrixF: the engine's 4x4 transform. Sixteen F32, row-major: element (row r, column c) is
// element r*4 + c. Points are column vectors, p' = M p, so the translation lies in elements 3,
// 7 and 11 and column c is the image of unit axis c (column 1 is the forward direction,
// column 2 up). A product A*B applies B first. The heavy operations go through the kernel
// table (mathKernels.h).
#pragma once

#include "math/mPoint.h"

class MatrixF
{
public:
   F32 m[16];

   /// Uninitialised; pass true for the identity.
   MatrixF() {}
   explicit MatrixF(bool identity)
   {
      if (identity)
         this->identity();
   }
   explicit MatrixF(const Point3F& eulerAngles) { set(eulerAngles); }
   MatrixF(const Point3F& eulerAngles, const Point3F& position) { set(eulerAngles, position); }

   /// Element of row r, column c.
   F32& operator()(U32 r, U32 c) { return m[r * 4 + c]; }
   F32 operator()(U32 r, U32 c) const { return m[r * 4 + c]; }
   F32& operator[](U32 i) { return m[i]; }
   F32 operator[](U32 i) const { return m[i]; }
   operator F32*() { return m; }
   operator const F32*() const { return m; }

   MatrixF& identity()
   {
      mMatrixIdentity(*this);
      return *this;
   }
   bool isIdentity() const;
   /// The rotation of Euler angles (radians about x, y, z); translation 0.
   MatrixF& set(const Point3F& eulerAngles)
   {
      mMatrixFromEuler(eulerAngles, *this);
      return *this;
   }
   MatrixF& set(const Point3F& eulerAngles, const Point3F& position)
   {
      mMatrixFromEulerPosition(eulerAngles, position, *this);
      return *this;
   }

   /// Inverse of an affine matrix through the 3x3 determinant (not checked for 0).
   MatrixF& inverse()
   {
      mMatrixInverse(*this);
      return *this;
   }
   /// Inverse of a rotation plus translation.
   MatrixF& affineInverse()
   {
      mMatrixAffineInverse(*this);
      return *this;
   }
   /// Full 4x4 inverse in double precision; false (matrix unchanged) when |det| < 0.00001.
   bool inverseDouble();
   MatrixF& transpose()
   {
      mMatrixTranspose(*this);
      return *this;
   }
   void transposeTo(F32* out) const;
   /// this = this * diag(s.x, s.y, s.z, 1).
   MatrixF& scale(const Point3F& s)
   {
      mMatrixScale(*this, s);
      return *this;
   }
   /// Re-orthonormalises the rotation part.
   MatrixF& normalize()
   {
      mMatrixNormalize(*this);
      return *this;
   }
   /// Determinant of the upper 3x3.
   F32 determinant() const { return mMatrixDeterminant(*this); }
   /// Euler angles of the rotation part.
   Point3F toEuler() const;

   void getColumn(S32 c, Point3F* v) const { v->set(m[c], m[c + 4], m[c + 8]); }
   Point3F getColumn(S32 c) const { return Point3F(m[c], m[c + 4], m[c + 8]); }
   void setColumn(S32 c, const Point3F& v)
   {
      m[c] = v.x;
      m[c + 4] = v.y;
      m[c + 8] = v.z;
   }
   void getRow(S32 r, Point3F* v) const { v->set(m[r * 4], m[r * 4 + 1], m[r * 4 + 2]); }
   void setRow(S32 r, const Point3F& v)
   {
      m[r * 4] = v.x;
      m[r * 4 + 1] = v.y;
      m[r * 4 + 2] = v.z;
   }
   Point3F getPosition() const { return Point3F(m[3], m[7], m[11]); }
   void getPosition(Point3F* p) const { *p = getPosition(); }
   void setPosition(const Point3F& p)
   {
      m[3] = p.x;
      m[7] = p.y;
      m[11] = p.z;
   }

   /// this = this * a (a applied first).
   MatrixF& mul(const MatrixF& a)
   {
      const MatrixF self = *this;
      mMatrixMultiply(self, a, *this);
      return *this;
   }
   /// this = a * b.
   MatrixF& mul(const MatrixF& a, const MatrixF& b)
   {
      mMatrixMultiply(a, b, *this);
      return *this;
   }
   MatrixF operator*(const MatrixF& b) const
   {
      MatrixF out;
      mMatrixMultiply(*this, b, out);
      return out;
   }

   /// p = M p with translation.
   void mulP(Point3F& p) const
   {
      const Point3F in = p;
      mulP(in, &p);
   }
   void mulP(const Point3F& p, Point3F* out) const
   {
      out->x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
      out->y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
      out->z = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
   }
   /// v = the upper 3x3 times v (no translation).
   void mulV(Point3F& v) const
   {
      const Point3F in = v;
      mulV(in, &v);
   }
   void mulV(const Point3F& v, Point3F* out) const
   {
      out->x = m[0] * v.x + m[1] * v.y + m[2] * v.z;
      out->y = m[4] * v.x + m[5] * v.y + m[6] * v.z;
      out->z = m[8] * v.x + m[9] * v.y + m[10] * v.z;
   }
   /// p = M p over all four rows.
   void mul(Point4F& p) const
   {
      const Point4F in = p;
      mMatrixMulPoint4F(*this, in, p);
   }
};
static_assert(sizeof(MatrixF) == 64, "MatrixF is 16 F32");
