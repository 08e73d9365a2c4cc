#include "editor/filterCurve.h"

#include "math/mMathFn.h"
#include "platform/platform.h"

namespace
{
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// v clamped to 0..1; not a number gives 0.
F32 unitClamp(F32 v)
{
   if (!(v > 0.0f))
      return 0.0f;
   return v < 1.0f ? v : 1.0f;
}
} // namespace

void FilterCurve::set(const char* text, U32 maxCount)
{
   mValues.clear();
   if (!text)
      return;
   while (mValues.size() < maxCount)
   {
      while (isBlank(*text))
         text++;
      if (!*text)
         break;
      // A word longer than any number is cut: what is left of it reads as the number it starts with.
      char word[64];
      U32 length = 0;
      for (; *text && !isBlank(*text); text++)
         if (length < sizeof(word) - 1)
            word[length++] = *text;
      word[length] = 0;
      mValues.push_back(Platform::atof(word));
   }
}

void FilterCurve::setIdentity(U32 count)
{
   mValues.setSize(count);
   for (U32 i = 0; i < count; i++)
      mValues[i] = count > 1 ? F32(i) / F32(count - 1) : 0.0f;
}

F32 FilterCurve::evaluate(const Vector<F32>& values, F32 t)
{
   const U32 n = values.size();
   if (n < 2 || t != t)
      return 0.0f;
   t = mClampF(t, 0.0f, 1.0f);
   const F32 q = F32(n - 1) * t;
   const U32 i = U32(q);
   const F32 u = q - F32(i);
   if (i >= n - 1)
      return unitClamp(values[n - 1]);
   const F32 p1 = values[i];
   const F32 p2 = values[i + 1];
   // Beyond the ends the neighbouring segment is carried on.
   const F32 p0 = i == 0 ? p1 + (p1 - p2) : values[i - 1];
   const F32 p3 = i + 2 == n ? p2 + (p2 - p1) : values[i + 2];
   const F32 u2 = u * u;
   const F32 u3 = u2 * u;
   const F32 value = 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                             (3.0f * p1 - 3.0f * p2 + p3 - p0) * u3);
   return unitClamp(value);
}
