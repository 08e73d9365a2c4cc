// The path datablock: parsing its lists, its copies and its network form.
#include "zph/ce/zphPathData.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "math/mathTypes.h"
#include "platform/platform.h"
#include "zph/zphWire.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Turns the text lists of a path datablock into arrays and carries those arrays over the network.
// Field changes mark a list dirty; onAdd, preload and onPerformSubstitutions then call resolve,
// which parses the points first because rolls and times are checked against their count. packData
// sends the parsed arrays, and unpackData reads them in the same order and clears the dirty flags.
// A packet that fails its checks sets mBadPacket, which preload reports as an error.
IMPLEMENT_CO_DATABLOCK(zphPathData);
ConsoleDatablockType(zphPathData)

namespace
{
const char* const InvalidData = "Invalid packet zphPathData::unpackData()";

struct LoopName
{
   const char* name;
   S32 type;
};
const LoopName LoopNames[] = {{"constant", 0}, {"cycle", 1}, {"oscillate", 2}};

/// The numbers of a list separated by blanks and tabs; false when one lies beyond the float
/// range.
bool parseValues(const char* text, Vector<F32>& values)
{
   values.clear();
   char piece[256];
   for (const char* at = text; *at;)
   {
      while (*at == ' ' || *at == '\t')
         at++;
      if (!*at)
         break;
      const char* end = at;
      while (*end && *end != ' ' && *end != '\t')
         end++;
      // A token longer than 255 characters is cut to fit the buffer, but the scan still continues
      // from its real end, so the tail is not taken for another number.
      const size_t length = std::min(size_t(end - at), sizeof(piece) - 1);
      std::memcpy(piece, at, length);
      piece[length] = 0;
      const F32 value = Platform::atof(piece);
      // Values read before the bad one stay in the vector, so a caller may use it only when the
      // result is true.
      if (!std::isfinite(value))
         return false;
      values.push_back(value);
      at = end;
   }
   return true;
}

/// Reads count floats, false on a short stream or a value that is not finite.
bool readFloats(BitStream* stream, U32 count, Vector<F32>& values)
{
   // Checked before setSize, so a count the packet cannot hold allocates nothing. The product
   // needs 64 bits: a count of 2^27 times 32 is 2^32, which would wrap to 0 in 32 bits.
   if (U64(count) * 32 > zphBitsLeft(stream))
      return false;
   values.setSize(count);
   for (U32 i = 0; i < count; i++)
   {
      stream->read(&values[i]);
      if (!std::isfinite(values[i]))
         return false;
   }
   return stream->isValid();
}
} // namespace

zphPathData::zphPathData()
   : points(StringTable->insert("")), roll(StringTable->insert("")), times(StringTable->insert("")),
     loop(StringTable->insert(""))
{
}

zphPathData::zphPathData(const zphPathData& source, bool clone)
   : GameBaseData(source, clone), points(source.points), roll(source.roll), times(source.times), loop(source.loop),
     mult(source.mult), delay(source.delay), lifetime(source.lifetime), timeOffset(source.timeOffset),
     reverse(source.reverse), offset(source.offset), echo(source.echo), concentric(source.concentric),
     mPoints(source.mPoints), mRolls(source.mRolls), mTimes(source.mTimes), mLoopType(source.mLoopType),
     mPointsDirty(source.mPointsDirty), mRollsDirty(source.mRollsDirty), mTimesDirty(source.mTimesDirty),
     mBadPacket(source.mBadPacket)
{
}

void zphPathData::registerFields()
{
   Parent::registerFields();
   typedef zphPathData D;
   addField("points", TypeString, Offset(points, D));
   addField("roll", TypeString, Offset(roll, D));
   addField("times", TypeString, Offset(times, D));
   addField("loop", TypeString, Offset(loop, D));
   addField("mult", TypeF32, Offset(mult, D));
   addField("delay", TypeF32, Offset(delay, D));
   addField("lifetime", TypeF32, Offset(lifetime, D));
   addField("timeOffset", TypeF32, Offset(timeOffset, D));
   addField("reverse", TypeBool, Offset(reverse, D));
   addField("offset", TypePoint3F, Offset(offset, D));
   addField("echo", TypeBool, Offset(echo, D));
   addField("concentric", TypeBool, Offset(concentric, D));
}

const char* zphPathData::displayName() const
{
   return getName() ? getName() : "";
}

void zphPathData::onFieldModified(const char* slotName)
{
   Parent::onFieldModified(slotName);
   static const StringTableEntry pointsName = StringTable->insert("points");
   static const StringTableEntry rollName = StringTable->insert("roll");
   static const StringTableEntry timesName = StringTable->insert("times");
   // The string table returns one pointer for equal strings, so the names can be compared by
   // pointer once slotName is interned too.
   const StringTableEntry name = StringTable->insert(slotName);
   if (name == pointsName)
      mPointsDirty = true;
   else if (name == rollName)
      mRollsDirty = true;
   else if (name == timesName)
      mTimesDirty = true;
}

bool zphPathData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   resolve();
   return true;
}

void zphPathData::onRemove()
{
   mPoints.clear();
   mRolls.clear();
   mTimes.clear();
   // The parsed arrays are gone, so the flags make resolve build them from the text again if the
   // datablock is added once more.
   mPointsDirty = mRollsDirty = mTimesDirty = true;
   mLoopType = 0;
   Parent::onRemove();
}

bool zphPathData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "%s", InvalidData);
      return false;
   }
   resolve();
   return true;
}

void zphPathData::onPerformSubstitutions()
{
   // A statement may have changed any list, and copies carry the fields it changed without a
   // field notification: every list is parsed again.
   mPointsDirty = mRollsDirty = mTimesDirty = true;
   resolve();
}

void zphPathData::resolve()
{
   // Points come first: the two blocks below compare their sizes with mPoints.
   if (mPointsDirty)
   {
      parsePoints();
      mPointsDirty = false;
   }
   // A size mismatch also leads to parsing, because a new point list can change whether the same
   // text fits. A path with points but no roll text comes here on every call and returns at once
   // from parsePerPoint.
   if (mRollsDirty || mRolls.size() != mPoints.size())
   {
      parsePerPoint(roll, "roll", "zphPathData(%s) total roll values is not equal to total points, rolls ignored.",
                    mRolls);
      mRollsDirty = false;
   }
   if (mTimesDirty || mTimes.size() != mPoints.size())
   {
      parsePerPoint(times, "times", "zphPathData(%s) total time values is not equal to total points, times ignored",
                    mTimes);
      mTimesDirty = false;
   }
   // The empty name is replaced in the field itself, so packData sends "constant". Only the name
   // crosses the network; the receiver derives mLoopType from it here.
   if (!loop[0])
   {
      loop = StringTable->insert("constant");
      mLoopType = 0;
      return;
   }
   // The comparison ignores case, so "Cycle" selects type 1. A name that matches no entry leaves
   // mLoopType as it was.
   for (const LoopName& entry : LoopNames)
      if (!strcasecmp(loop, entry.name))
         mLoopType = entry.type;
}

void zphPathData::parsePoints()
{
   // Empty text keeps the current array. Received points have no text behind them, and
   // onPerformSubstitutions marks every list dirty, so clearing here would lose them.
   if (!points[0])
      return;
   // From here on each early return leaves the path without points.
   mPoints.clear();
   Vector<F32> values;
   if (!parseValues(points, values))
   {
      Con::warnf("zphPathData(%s) points value out of range, datablock is invalid.", displayName());
      return;
   }
   if (values.empty())
   {
      Con::warnf("zphPathData(%s) empty points field, datablock is invalid.", displayName());
      return;
   }
   if (values.size() % 3)
   {
      Con::warnf("zphPathData(%s) total points values is not a multiple of 3, datablock is invalid.", displayName());
      return;
   }
   const U32 count = values.size() / 3;
   mPoints.setSize(count);
   for (U32 i = 0; i < count; i++)
   {
      // With reverse and 3 points, output 0 comes from point 2, which is values 6 to 8. The offset
      // is added after the reordering, to each point alike.
      const U32 from = reverse ? count - 1 - i : i;
      mPoints[i].set(values[from * 3], values[from * 3 + 1], values[from * 3 + 2]);
      mPoints[i] += offset;
   }
}

// Expects mPoints to be up to date. The warning text is used as a format string and must hold
// exactly one %s, for the datablock's name.
void zphPathData::parsePerPoint(const char* text, const char* label, const char* warning, Vector<F32>& values)
{
   if (!text[0])
      return;
   Vector<F32> parsed;
   values.clear();
   if (!parseValues(text, parsed))
   {
      Con::warnf("zphPathData(%s) %s value out of range, datablock is invalid.", displayName(), label);
      return;
   }
   // Text of only blanks and tabs counts as no list and gives no warning.
   if (parsed.empty())
      return;
   if (parsed.size() != mPoints.size())
   {
      Con::warnf(warning, displayName());
      return;
   }
   values.setSize(parsed.size());
   // Reversed in the same way as the points, so each value stays with the point it was written
   // for.
   for (U32 i = 0; i < parsed.size(); i++)
      values[i] = parsed[reverse ? parsed.size() - 1 - i : i];
}

void zphPathData::packData(BitStream* stream)
{
   Parent::packData(stream);
   const U32 count = mPoints.size();
   stream->write(count);
   if (count)
   {
      for (const Point3F& point : mPoints)
         stream->write(point);
      // An array without exactly one value per point is sent as absent. The flags exist only when
      // there are points, and readArrays relies on this layout and on rolls coming before times.
      for (const Vector<F32>* values : {&mRolls, &mTimes})
         if (stream->writeFlag(values->size() == count))
            for (const F32 value : *values)
               stream->write(value);
   }
   stream->writeString(loop, 255);
   stream->write(delay);
   stream->write(lifetime);
   stream->write(timeOffset);
   stream->write(mult);
   stream->writeFlag(reverse);
   stream->write(offset.x);
   stream->write(offset.y);
   stream->write(offset.z);
   stream->writeFlag(echo);
   stream->writeFlag(concentric);
}

void zphPathData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // After a failure the stream position no longer matches the layout, so the remaining fields are
   // not read and keep their values.
   mBadPacket = !readArrays(stream);
   if (mBadPacket)
   {
      mPoints.clear();
      mRolls.clear();
      mTimes.clear();
      return;
   }
   loop = stream->readSTString(true);
   stream->read(&delay);
   stream->read(&lifetime);
   stream->read(&timeOffset);
   stream->read(&mult);
   reverse = stream->readFlag();
   stream->read(&offset.x);
   stream->read(&offset.y);
   stream->read(&offset.z);
   echo = stream->readFlag();
   concentric = stream->readFlag();
   // The scalar reads are not checked one by one; a stream that ran out during any of them is
   // caught here.
   mBadPacket = !stream->isValid();
   // The arrays arrived ready: the (unsent) texts are not parsed over them.
   mPointsDirty = mRollsDirty = mTimesDirty = false;
}

// The size check comes before the points are allocated. Two points need 2 * 96 + 2 = 194 bits left
// in the packet. On failure the arrays may be partly filled, and unpackData clears them.
bool zphPathData::readArrays(BitStream* stream)
{
   mPoints.clear();
   mRolls.clear();
   mTimes.clear();
   U32 count = 0;
   stream->read(&count);
   // Three floats a point and the two list flags must still be in the packet.
   if (!stream->isValid() || U64(count) * 96 + 2 > zphBitsLeft(stream))
      return false;
   if (!count)
      return true;
   mPoints.setSize(count);
   for (Point3F& point : mPoints)
   {
      stream->read(&point);
      if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
         return false;
   }
   for (Vector<F32>* values : {&mRolls, &mTimes})
      if (stream->readFlag() && !readFloats(stream, count, *values))
         return false;
   return stream->isValid();
}
