// The kit's script utilities: version queries, random numbers and directions, transform and
// colour arithmetic written as text ("%g" numbers, at most 255 characters), the rollover and
// free-target ray casts of target selection, ghost look-ups on connections, re-registering the
// datablocks changed since a mark, and printers that pass a value through.
#include "console/compiler.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simDatablock.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "game/gameConnection.h"
#include "math/mMatrix.h"
#include "math/mQuat.h"
#include "math/mRandom.h"
#include "math/mathUtils.h"
#include "platform/platform.h"
#include "platform/platformAL.h"
#include "sim/container.h"
#include "sim/sceneObject.h"
#include "zph/zephrane.h"
#include "zph/zphUtilities.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The pointer clears itself when the object is deleted, so the next cast won't call into an object
// that is gone.
SimObjectPtr<SceneObject> sRolloverObject;
Point3F sFreeTargetPosition(0, 0, 0);
// The position is meaningful only while this is true; a miss leaves the old numbers in place.
bool sFreeTargetValid = false;
// Negative means no mark is set, and touchDataBlocks then does nothing.
S32 sDataBlockMark = -1;

/// Up to count numbers of the text; missing ones stay as given.
void readNumbers(const char* text, F32* numbers, U32 count)
{
   // Null text reads nothing, and reading stops at the first word that isn't a number. "1 2" with
   // a count of 3 fills two entries and leaves the third at the caller's default.
   for (U32 i = 0; i < count && text; i++)
   {
      char* end = nullptr;
      const F32 value = std::strtof(text, &end);
      if (end == text)
         break;
      numbers[i] = value;
      text = end;
   }
}

char* returnText(U32 size = 256)
{
   // The console owns this buffer, so the text survives the return. Callers print with a limit of
   // 256, which must not exceed the size asked for here.
   return Con::getReturnBuffer(size);
}

const char* printTransform(const F32 numbers[7])
{
   char* result = returnText();
   std::snprintf(result, 256, "%g %g %g %g %g %g %g", numbers[0], numbers[1], numbers[2], numbers[3], numbers[4],
                 numbers[5], numbers[6]);
   return result;
}

/// The transform with its position changed: replaced, or moved by the vector.
const char* moveTransform(const char* transform, const char* vector, bool relative)
{
   F32 numbers[7] = {0, 0, 0, 0, 0, 0, 0};
   F32 by[3] = {0, 0, 0};
   readNumbers(transform, numbers, 7);
   readNumbers(vector, by, 3);
   // Only the first three numbers change; the rotation passes through. "1 2 3 0 0 1 0.5" with "10
   // 0 0" becomes "11 2 3 0 0 1 0.5" when relative and "10 0 0 0 0 1 0.5" when not.
   for (U32 i = 0; i < 3; i++)
      numbers[i] = relative ? numbers[i] + by[i] : by[i];
   return printTransform(numbers);
}

/// The texts after the value, joined, printed as "%s -- [%s]" at the level; the value back.
const char* passThrough(S32 argc, const char** argv, ConsoleLogEntry::Level level)
{
   std::string joined;
   // Entry 0 is the function's name and entry 1 the value, so the message starts at 2. The texts
   // are joined with nothing between them: "a" and "b" give "ab".
   for (S32 i = 2; i < argc && joined.size() < 4096; i++)
      joined += argv[i];
   // The loop stops only once the limit is reached, so the last text may overshoot it and is cut
   // here.
   if (joined.size() > 4096)
      joined.resize(4096);
   if (level == ConsoleLogEntry::Error)
      Con::errorf("%s -- [%s]", joined.c_str(), argv[1]);
   else if (level == ConsoleLogEntry::Warning)
      Con::warnf("%s -- [%s]", joined.c_str(), argv[1]);
   else
      Con::printf("%s -- [%s]", joined.c_str(), argv[1]);
   // Returning the argument unchanged lets script wrap the call around a value inside a larger
   // expression.
   return argv[1];
}

F32 unitRandom()
{
   // Scales by 2 to the power -31: a draw of 1073741824 gives 0.5. The product is made in double
   // and narrowed last; the narrowing can round a result just below 1 up to 1.
   return F32(double(U32(MRandom::scriptGenerator().randI())) * (1.0 / 2147483648.0));
}
} // namespace

// Finds the object under the ray among the client's objects and moves the cursor highlight to it.
// The previous hit is remembered between calls, so the objects and the connection hear only of
// changes. Gives the hit's id, or -1 for none.
S32 rolloverRayCast(const Point3F& start, const Point3F& end, U32 mask)
{
   GameConnection* connection = GameConnection::getServerConnection();
   SceneObject* self = nullptr;
   // Stays null when the player may target himself or there is no connection, and then nothing is
   // hidden from the ray.
   if (!Zephrane::getPreferences().clickToTargetSelf && connection)
      self = connection->getControlObject();
   // With collision off, the ray passes through the player's own object. The matching enable below
   // must run on every path, so don't return between the two.
   if (self)
      self->disableCollision();
   RayInfo info;
   SceneObject* hit = gClientContainer.castRay(start, end, mask, &info) ? info.object : nullptr;
   if (self)
      self->enableCollision();
   if (hit != sRolloverObject)
   {
      // The old object loses its highlight before the new one gains it, so two are never lit
      // together. The pointer is null if the old object was deleted meanwhile.
      if (SceneObject* old = sRolloverObject)
         old->setUnderCursor(false);
      if (hit)
         hit->setUnderCursor(true);
      sRolloverObject = hit;
      // A null hit is passed on too, which tells the connection that nothing is under the cursor.
      if (connection)
         connection->setRolloverObj(hit);
   }
   return hit ? S32(hit->getId()) : -1;
}

bool freeTargetingRayCast(const Point3F& start, const Point3F& end, U32 mask)
{
   RayInfo info;
   // The flag is set anew by each cast, so a miss withdraws the earlier point from script and from
   // Zephrane::getFreeTargetPosition.
   sFreeTargetValid = gClientContainer.castRay(start, end, mask, &info);
   if (sFreeTargetValid)
      sFreeTargetPosition = info.point;
   return sFreeTargetValid;
}

bool Zephrane::getFreeTargetPosition(Point3F* position)
{
   // Without a valid target the caller's position is left untouched; test the result before using
   // it.
   if (sFreeTargetValid)
      *position = sFreeTargetPosition;
   return sFreeTargetValid;
}

Point3F Zephrane::getListenerPosition()
{
   // Preset to the origin, which is the answer if the audio library writes nothing.
   F32 listener[3] = {0.0f, 0.0f, 0.0f};
   alGetListener3f(AL_POSITION, &listener[0], &listener[1], &listener[2]);
   return Point3F(listener[0], listener[1], listener[2]);
}

ConsoleFunction(zphGetVersion, const char*, 1, 1)
{
   return "2.0";
}

ConsoleFunction(zphGetEngine, const char*, 1, 1)
{
   return "KRX";
}

// Takes the call and its optional argument and does nothing, so scripts that use it still run.
ConsoleFunction(snapAtlasGeometryMorph, void, 1, 2) {}

ConsoleFunction(getRandomF, F32, 1, 3)
{
   // The count includes the function's name, so 2 means one argument: the upper end of a range
   // that starts at 0.
   if (argc == 2)
      return MRandom::scriptGenerator().randF() * F32(Platform::atof(argv[1]));
   if (argc == 3)
   {
      const F32 low = F32(Platform::atof(argv[1]));
      // From 2 to 6 a draw of 0.25 gives 2 + 4 * 0.25 = 3. The ends may also come in reverse
      // order, as the difference is then negative.
      return low + (F32(Platform::atof(argv[2])) - low) * unitRandom();
   }
   return unitRandom();
}

ConsoleFunction(getRandomDir, const char*, 2, 6)
{
   F32 axis[3] = {0, 0, 0};
   readNumbers(argv[1], axis, 3);
   // The angles are in degrees, and the defaults for missing arguments cover the whole sphere
   // around the axis.
   const F32 thetaMin = argc > 2 ? F32(Platform::atof(argv[2])) : 0.0f;
   const F32 thetaMax = argc > 3 ? F32(Platform::atof(argv[3])) : 180.0f;
   const F32 phiMin = argc > 4 ? F32(Platform::atof(argv[4])) : 0.0f;
   const F32 phiMax = argc > 5 ? F32(Platform::atof(argv[5])) : 360.0f;
   const Point3F direction =
      MathUtils::randomDir(Point3F(axis[0], axis[1], axis[2]), thetaMin, thetaMax, phiMin, phiMax);
   char* result = returnText();
   std::snprintf(result, 256, "%g %g %g", direction.x, direction.y, direction.z);
   return result;
}

ConsoleFunction(MatrixInverseMulVector, const char*, 3, 3)
{
   F32 numbers[7] = {0, 0, 0, 0, 0, 0, 0};
   F32 vector[3] = {0, 0, 0};
   readNumbers(argv[1], numbers, 7);
   readNumbers(argv[2], vector, 3);
   // The order matters: rotation first, then position, and the inverse only once both are in. mulV
   // treats its operand as a direction, so the result is rotated but not shifted by the position.
   MatrixF transform(true);
   AngAxisF(Point3F(numbers[3], numbers[4], numbers[5]), numbers[6]).setMatrix(&transform);
   transform.setPosition(Point3F(numbers[0], numbers[1], numbers[2]));
   transform.affineInverse();
   Point3F out(vector[0], vector[1], vector[2]);
   transform.mulV(out);
   char* result = returnText();
   std::snprintf(result, 256, "%g %g %g", out.x, out.y, out.z);
   return result;
}

ConsoleFunction(moveTransformAbs, const char*, 3, 3)
{
   return moveTransform(argv[1], argv[2], false);
}

ConsoleFunction(moveTransformRel, const char*, 3, 3)
{
   return moveTransform(argv[1], argv[2], true);
}

ConsoleFunction(rolloverRayCast, S32, 4, 4)
{
   F32 start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
   readNumbers(argv[1], start, 3);
   readNumbers(argv[2], end, 3);
   // Base 0 takes the notation from the text: "16" and "0x10" are the same mask, while "010" is
   // octal and means 8.
   const U32 mask = U32(std::strtoul(argv[3], nullptr, 0));
   return rolloverRayCast(Point3F(start[0], start[1], start[2]), Point3F(end[0], end[1], end[2]), mask);
}

ConsoleFunction(getFreeTargetPosition, const char*, 1, 1)
{
   // An empty text tells script there is no target, which "0 0 0" could not, being a possible
   // position.
   if (!sFreeTargetValid)
      return "";
   char* result = returnText();
   std::snprintf(result, 256, "%g %g %g", sFreeTargetPosition.x, sFreeTargetPosition.y, sFreeTargetPosition.z);
   return result;
}

ConsoleFunction(markDataBlocks, void, 1, 1)
{
   // Keeps the current modification key; touchDataBlocks later takes the datablocks whose key is
   // greater. A second mark replaces the first.
   sDataBlockMark = Sim::dataBlockModifiedKey();
}

ConsoleFunction(touchDataBlocks, void, 1, 1)
{
   if (sDataBlockMark < 0)
      return;
   // Ids first: re-registering moves the datablock within the group.
   SimSet* group = Sim::getDataBlockGroup();
   Vector<SimObjectId> touched;
   // Counts down with the test before the decrement, so index 0 is visited and an empty group is
   // skipped although the index is unsigned.
   for (U32 i = group->size(); i-- > 0;)
      if (SimDataBlock* data = dynamic_cast<SimDataBlock*>(group->at(i)))
         if (data->getModifiedKey() > sDataBlockMark)
            touched.push_back(data->getId());
   for (SimObjectId id : touched)
   {
      SimDataBlock* data = nullptr;
      // Looked up again by id, as an earlier round may have removed the object.
      if (!Sim::findObject(id, data))
         continue;
      // Read before unregistering, so the name can be given back. The id is given back too, and
      // references by id or name still find the datablock afterwards.
      const StringTableEntry name = data->getName();
      data->unregisterObject();
      if (name)
         data->registerObject(name, id);
      else
         data->registerObject(id);
   }
   // The mark is used up: another touch does nothing until markDataBlocks runs again.
   sDataBlockMark = -1;
}

ConsoleFunction(wasSyntaxError, bool, 1, 1)
{
   return Compiler::hasSyntaxError();
}

ConsoleFunction(getColorFromHSV, const char*, 4, 5)
{
   // Hue is in degrees; saturation, value and alpha are taken as given, without clamping to 0..1.
   const F32 hue = F32(Platform::atof(argv[1]));
   const F32 saturation = F32(Platform::atof(argv[2]));
   const F32 value = F32(Platform::atof(argv[3]));
   const F32 alpha = argc > 4 ? F32(Platform::atof(argv[4])) : 1.0f;
   F32 red = 0, green = 0, blue = 0;
   // Black and grey don't depend on the hue, so they skip the sector arithmetic; alpha is still
   // printed.
   if (value == 0.0f)
      ;
   else if (saturation == 0.0f)
      red = green = blue = value;
   else
   {
      // Splits the circle into six sectors of 60 degrees. Hue 90 with saturation and value 1 gives
      // h = 1.5, i = 1, f = 0.5, so p = 0 and q = 0.5, and case 1 yields "0.5 1 0 1". Hue 360
      // wraps round to 0.
      const F32 h = std::fmod(hue, 360.0f) / 60.0f;
      const F32 i = std::floor(h);
      const F32 f = h - i;
      const F32 p = value * (1 - saturation);
      const F32 q = value * (1 - saturation * f);
      const F32 t = value * (1 - saturation * (1 - f));
      switch (S32(i))
      {
      case 0: red = value, green = t, blue = p; break;
      case 1: red = q, green = value, blue = p; break;
      case 2: red = p, green = value, blue = t; break;
      case 3: red = p, green = q, blue = value; break;
      case 4: red = t, green = p, blue = value; break;
      case 5: red = value, green = p, blue = q; break;
      default: break;
      }
   }
   char* result = returnText();
   std::snprintf(result, 256, "%g %g %g %g", red, green, blue, alpha);
   return result;
}

ConsoleFunction(ColorScale, const char*, 3, 3)
{
   // Alpha defaults to 1 and is scaled with the rest: "0.2 0.4 0.6" by 0.5 gives "0.1 0.2 0.3
   // 0.5". Nothing is clamped, so larger scales can pass 1.
   F32 color[4] = {0, 0, 0, 1};
   readNumbers(argv[1], color, 4);
   const F32 scale = F32(Platform::atof(argv[2]));
   char* result = returnText();
   std::snprintf(result, 256, "%g %g %g %g", color[0] * scale, color[1] * scale, color[2] * scale, color[3] * scale);
   return result;
}

ConsoleFunction(mLerp, F32, 4, 4)
{
   // The factor is the first argument: 0.25 between 2 and 6 gives 3. It isn't limited to 0..1, so
   // 1.5 runs on to 8.
   const F32 a = F32(Platform::atof(argv[2]));
   return a + (F32(Platform::atof(argv[3])) - a) * F32(Platform::atof(argv[1]));
}

ConsoleFunction(mClamp, F32, 4, 4)
{
   const F32 value = F32(Platform::atof(argv[1]));
   const F32 low = F32(Platform::atof(argv[2]));
   const F32 high = F32(Platform::atof(argv[3]));
   // The upper limit is applied first and the lower last, so the lower wins if they cross: 5 with
   // low 8 and high 3 goes to 3, then to 8.
   const F32 below = value < high ? value : high;
   return low > below ? low : below;
}

ConsoleFunction(getMinF, F32, 3, 3)
{
   const F32 a = F32(Platform::atof(argv[1])), b = F32(Platform::atof(argv[2]));
   return a < b ? a : b;
}

ConsoleFunction(getMaxF, F32, 3, 3)
{
   const F32 a = F32(Platform::atof(argv[1])), b = F32(Platform::atof(argv[2]));
   return a > b ? a : b;
}

// Compares and returns whole numbers; getMinF is the one that keeps fractions.
ConsoleFunction(getMin, S32, 3, 3)
{
   const S32 a = Platform::atoi(argv[1]), b = Platform::atoi(argv[2]);
   return a < b ? a : b;
}

ConsoleFunction(getMax, S32, 3, 3)
{
   const S32 a = Platform::atoi(argv[1]), b = Platform::atoi(argv[2]);
   return a > b ? a : b;
}

// A maximum of 0 means no upper limit, so any number of texts can follow the value.
ConsoleFunction(echoThru, const char*, 2, 0)
{
   return passThrough(argc, argv, ConsoleLogEntry::Normal);
}

ConsoleFunction(warnThru, const char*, 2, 0)
{
   return passThrough(argc, argv, ConsoleLogEntry::Warning);
}

ConsoleFunction(errorThru, const char*, 2, 0)
{
   return passThrough(argc, argv, ConsoleLogEntry::Error);
}

ConsoleMethod(SceneObject, getSpeed, F32, 2, 2)
{
   return object->getVelocity().len();
}

ConsoleMethod(NetConnection, GetGhostIndex, S32, 3, 3)
{
   // An unknown id and an object that isn't a network object both end as null and answer 0.
   NetObject* target = dynamic_cast<NetObject*>(Sim::findObject(argv[2]));
   return target ? object->getGhostIndex(target) : 0;
}

ConsoleMethod(NetConnection, ResolveGhost, S32, 3, 3)
{
   const S32 index = Platform::atoi(argv[2]);
   // Handled before any look-up, so -1 never reaches the ghost tables as an index.
   if (index == -1)
      return 0;
   NetObject* found = nullptr;
   // The connection's ghosting direction decides which table the index belongs to. A connection
   // that ghosts neither way leaves the result null, and the answer is 0, as for an index that
   // resolves to nothing.
   if (object->doesGhostTo())
      found = object->resolveGhost(index);
   else if (object->doesGhostFrom())
      found = object->resolveObjectFromGhostIndex(index);
   return found ? S32(found->getId()) : 0;
}
