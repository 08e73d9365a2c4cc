/*
 * Reads numbers from script text and hands them on only when they are finite. Each reader parses
 * into a local, tests both the words of the text and the parsed result, and writes its output
 * last. On failure it reports through refuse and returns false with the output untouched.
 */
#include "console/finiteArgs.h"

#include "console/console.h"
#include "console/simObject.h"
#include "math/mQuat.h"
#include "platform/platform.h"
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace FiniteArgs
{
bool isFinite(F32 value)
{
   return std::isfinite(value);
}

bool isFinite(const Point3F& point)
{
   return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

bool isFinite(const MatrixF& matrix)
{
   for (U32 i = 0; i < 16; i++)
      if (!std::isfinite(matrix[i]))
         return false;
   return true;
}

// An empty text passes. Scanning resumes right where a number ended, so "5inf" reads 5, then inf,
// and fails.
bool isFiniteText(const char* text)
{
   for (const char* word = text; *word;)
   {
      char* end = nullptr;
      const F32 value = std::strtof(word, &end);
      // Skips the rest of the word, then the spaces; one of the loops always advances, so the scan
      // ends. The U8 cast keeps negative chars out of isspace.
      if (end == word)
      {
         // Not a number here: on to the next word.
         while (*word && !std::isspace(U8(*word)))
            word++;
         while (*word && std::isspace(U8(*word)))
            word++;
         continue;
      }
      if (!std::isfinite(value))
         return false;
      word = end;
   }
   return true;
}

void refuse(const SimObject* object, const char* method, const char* what, const char* text)
{
   Con::errorf("%s - %s %s(%d): %s \"%s\" is not finite; nothing changed", method,
               object ? object->getClassName() : "", object && object->getName() ? object->getName() : "unnamed",
               object ? S32(object->getId()) : 0, what, text);
}

// Unlike refuse, this needs a non-null object.
void refuseField(const SimObject* object, const char* field, const char* text)
{
   Con::errorf("%s - %s(%d) - invalid value for %s: \"%s\" is not finite; the field keeps its value",
               object->getClassName(), object->getName() ? object->getName() : "unnamed", S32(object->getId()), field,
               text);
}

bool readF32(const SimObject* object, const char* method, const char* what, const char* text, F32* value)
{
   const F32 read = Platform::atof(text);
   if (!isFiniteText(text) || !isFinite(read))
   {
      refuse(object, method, what, text);
      return false;
   }
   *value = read;
   return true;
}

bool readPoint(const SimObject* object, const char* method, const char* what, const char* text, Point3F* point)
{
   // sscanf stops at the first word it cannot read, so "4 x 6" gives (4, 0, 0). The text test
   // still covers words beyond the third.
   Point3F read(0.0f, 0.0f, 0.0f);
   std::sscanf(text, "%g %g %g", &read.x, &read.y, &read.z);
   if (!isFiniteText(text) || !isFinite(read))
   {
      refuse(object, method, what, text);
      return false;
   }
   *point = read;
   return true;
}

bool readPlacement(const SimObject* object, const char* method, const char* text, const MatrixF& current,
                   MatrixF* placement)
{
   // Seeded from the current placement, so "1 2 3" moves the object and keeps its rotation.
   Point3F position = current.getPosition();
   AngAxisF rotation(current);
   std::sscanf(text, "%g %g %g %g %g %g %g", &position.x, &position.y, &position.z, &rotation.axis.x,
               &rotation.axis.y, &rotation.axis.z, &rotation.angle);
   MatrixF read;
   rotation.setMatrix(&read);
   read.setPosition(position);
   // The finished matrix is tested because finite inputs can still overflow while it is built.
   if (!isFiniteText(text) || !isFinite(read))
   {
      refuse(object, method, "transform", text);
      return false;
   }
   *placement = read;
   return true;
}
} // namespace FiniteArgs
