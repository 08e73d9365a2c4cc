// The path conform modifier and its datablock.
#include "zph/xm/zphXM_PathConform.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "math/mQuat.h"
#include "math/mathUtils.h"
#include "zph/ce/zphPathData.h"
#include "zph/zphEffectWrapper.h"
#include "zph/zphWire.h"
#include <cmath>
#include <cstdio>
#include <cstring>

// Moves an effect along the weighted sum of one or more paths and can turn it to face along the
// first. The datablock resolves path names to pointers and ids when added, sends the ids, and
// turns ids back into pointers in preload. The runtime object builds its own timed copies of the
// paths in start, which must run before updateParams has anything to evaluate. Those entries hold
// the scaled timing, the multiplier and an optional roll curve, while the weight and the
// orientToPath switch are read on each update.
IMPLEMENT_CO_DATABLOCK(zphXM_PathConformData);

namespace
{
const char* const InvalidData = "Invalid packet zphXM_PathConformData::unpackData()";
const F32 RadiansPerDegree = 3.1415927f / 180.0f;
} // namespace

zphXM_PathConformData::zphXM_PathConformData() : paths(StringTable->insert("")) {}

zphXM_PathConformData::zphXM_PathConformData(const zphXM_PathConformData& source, bool clone)
   : zphXM_WeightedBaseData(source, clone), paths(source.paths), pathMult(source.pathMult),
     pathTimeOffset(source.pathTimeOffset), orientToPath(source.orientToPath), mPaths(source.mPaths),
     mPathIds(source.mPathIds), mBadPacket(source.mBadPacket)
{
}

void zphXM_PathConformData::registerFields()
{
   Parent::registerFields();
   typedef zphXM_PathConformData D;
   addField("paths", TypeString, Offset(paths, D));
   // Only onAdd turns this text into the path list, so replacing the text for a single effect
   // would not by itself change the paths used.
   disableFieldSubstitutions("paths");
   addField("pathMult", TypeF32, Offset(pathMult, D));
   addField("pathTimeOffset", TypeF32, Offset(pathTimeOffset, D));
   addField("orientToPath", TypeBool, Offset(orientToPath, D));
}

bool zphXM_PathConformData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   const char* name = getName() ? getName() : "";
   mPaths.clear();
   mPathIds.clear();
   if (!paths[0])
      return true;
   // The length is checked before the copy below, so a long list is refused instead of being cut
   // in the middle of a name.
   if (std::strlen(paths) > MaxPathsText)
   {
      Con::errorf("zphEffectWrapperData(%s) paths string too long [> 255 chars]", name);
      return false;
   }
   // strtok_r writes terminators into its input, so it works on a local copy and the string
   // table's text stays intact.
   char text[MaxPathsText + 1];
   std::snprintf(text, sizeof(text), "%s", paths);
   bool named = false;
   char* save = nullptr;
   for (char* word = strtok_r(text, " \t", &save); word; word = strtok_r(nullptr, " \t", &save))
   {
      named = true;
      // An object of another type under that name counts as not found. In a list of three names
      // with one unknown, a warning is logged and the other two are used.
      zphPathData* path = dynamic_cast<zphPathData*>(Sim::findObject(word));
      if (!path)
      {
         Con::warnf("zphEffectWrapperData(%s) unable to find path datablock: %s", name, word);
         continue;
      }
      mPaths.push_back(path);
      mPathIds.push_back(path->getId());
   }
   // Separates text made only of blanks from names that all failed to resolve, so that each case
   // gets its own message.
   if (!named)
   {
      Con::errorf("zphEffectWrapperData(%s) invalid paths string.  No datablocks found", name);
      return false;
   }
   if (mPaths.empty())
   {
      Con::errorf("zphEffectWrapperData(%s) unable to find any path datablocks", name);
      return false;
   }
   return true;
}

bool zphXM_PathConformData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // unpackData has no return value to report a damaged packet, so it leaves this mark and the
   // refusal happens here.
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "%s", InvalidData);
      return false;
   }
   mPaths.clear();
   // An id that does not resolve is warned about and skipped; unlike onAdd, this succeeds even
   // when no path is left.
   for (const SimObjectId id : mPathIds)
   {
      zphPathData* path = nullptr;
      if (!Sim::findObject(id, path))
      {
         Con::warnf("zphEffectWrapperData(%s) unable to find path datablock: %d", getName() ? getName() : "", S32(id));
         continue;
      }
      mPaths.push_back(path);
   }
   return true;
}

void zphXM_PathConformData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // The count precedes the ids, each sent as 32 bits, which is the size unpackData relies on for
   // its check.
   stream->write(U32(mPathIds.size()));
   for (const SimObjectId id : mPathIds)
      stream->write(U32(id));
   stream->write(pathMult);
   stream->write(pathTimeOffset);
   stream->write(U8(orientToPath ? 1 : 0));
}

void zphXM_PathConformData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   mPaths.clear();
   mPathIds.clear();
   U32 count = 0;
   stream->read(&count);
   // The count is checked against the bits left before anything is allocated from it. The 64-bit
   // product matters: 134217728 ids times 32 is 4294967296, which would wrap to 0 in 32 bits and
   // pass.
   mBadPacket = !stream->isValid() || U64(count) * 32 > zphBitsLeft(stream);
   if (mBadPacket)
      return;
   mPathIds.setSize(count);
   for (SimObjectId& id : mPathIds)
   {
      U32 value = 0;
      stream->read(&value);
      id = value;
   }
   stream->read(&pathMult);
   stream->read(&pathTimeOffset);
   U8 flag = 0;
   stream->read(&flag);
   orientToPath = flag != 0;
   // The second check catches a packet that ends after the count was accepted, within the ids or
   // the fields behind them.
   mBadPacket = !stream->isValid();
}

zphXM_Base* zphXM_PathConformData::create(zphEffectWrapper* wrapper, bool)
{
   return new zphXM_PathConform(dataForEffect(this, wrapper), wrapper);
}

zphXM_PathConform::zphXM_PathConform(zphXM_PathConformData* data, zphEffectWrapper* wrapper)
   : zphXM_WeightedBase(data, wrapper), mData(data)
{
}

// Builds the entries afresh, replacing those of an earlier start. The array has room for each
// listed path, but mPathCount counts only the ones actually built.
void zphXM_PathConform::start(F32)
{
   const Vector<zphPathData*>& paths = mData->getPaths();
   mPaths.reset(paths.size() ? new Entry[paths.size()] : nullptr);
   mPathCount = 0;
   F32 defaultLifetime = 0.0f;
   // A path without a lifetime of its own spans the effect's life including its fade-out: 2
   // seconds plus 0.5 gives 2.5.
   if (mWrapper)
      defaultLifetime = mWrapper->getTiming().lifetime + mWrapper->getTiming().fadeOutTime;
   for (U32 i = 0; i < paths.size(); i++)
   {
      zphPathData* path = zphXM_BaseData::dataForEffect(paths[i], mWrapper);
      buildPath(path, S32(i), defaultLifetime);
      // dataForEffect may hand back a separate object for this effect. It is deleted once the path
      // is built, while the shared datablock must never be.
      if (path != paths[i])
         delete path;
   }
}

void zphXM_PathConform::buildPath(zphPathData* data, S32 index, F32 defaultLifetime)
{
   const U32 count = data->getPointCount();
   // An empty path returns before an entry is taken, so the entries in use stay contiguous from
   // index 0.
   if (!count)
   {
      Con::warnf("zphXM_PathConform::init_paths() -- paths datablock (%d) has no points.", index);
      return;
   }
   // The shared datablock keeps its own lifetime: the default goes into this build only.
   const F32 lifetime = data->lifetime == 0.0f && defaultLifetime > 0.0f ? defaultLifetime : data->lifetime;
   const F32 factor = mTimeFactor;
   const F32 delay = data->delay * factor;
   Entry& entry = mPaths[mPathCount++];
   if (const F32* times = data->getTimes())
      entry.path.buildWithTimes(count, data->getPoints(), times, data->delay, factor);
   else
      entry.path.buildByLength(count, data->getPoints(), delay, delay + lifetime * factor);
   entry.path.setLoopType(data->getLoopType());
   entry.factor = data->mult * mData->pathMult;
   entry.timeOffset = mData->pathTimeOffset + data->timeOffset * factor;
   // Roll keys use the times of the built path's points, so this has to follow the build; each
   // roll value then falls due when its point is reached.
   if (const F32* rolls = data->getRolls())
   {
      entry.roll.reset(new zphAnimCurve);
      for (U32 i = 0; i < count; i++)
         entry.roll->addKey(entry.path.getPointTime(S32(i)), rolls[i]);
      entry.roll->sort();
   }
}

void zphXM_PathConform::updateParams(F32, F32 elapsed, zphXM_Params& params)
{
   // Besides saving work, this guards the use of the first entry further down.
   if (!mPathCount)
      return;
   for (U32 i = 0; i < mPathCount; i++)
      mPaths[i].path.prefetch();
   const F32 weight = calcWeight(elapsed);
   Point3F sum(0, 0, 0);
   for (U32 i = 0; i < mPathCount; i++)
      sum += mPaths[i].path.evaluate(elapsed + mPaths[i].timeOffset) * (mPaths[i].factor * weight);
   // The sum is turned by the orientation as it was before the path's own turn, which is applied
   // only at the end; swapping the two would bend the offset by the path's direction.
   params.orientation.mulV(sum);
   params.position += sum;
   if (!mData->orientToPath)
      return;
   // Only the first built path steers, and the turn is not scaled by the weight.
   const Entry& first = mPaths[0];
   const F32 at = elapsed + first.timeOffset;
   Point3F direction = first.path.evaluateTangent(at);
   const F32 length = direction.len();
   // Dividing by the length gives a unit direction, (0, 3, 4) becoming (0, 0.6, 0.8). A zero or
   // non-finite length falls back to straight up, so no invalid numbers enter the orientation.
   direction = length > 0.0f && std::isfinite(length) ? direction / length : Point3F(0, 0, 1);
   MatrixF turn(true);
   if (first.roll)
      AngAxisF(direction, first.roll->evaluate(at) * RadiansPerDegree).setMatrix(&turn);
   // The facing matrix is multiplied on the right of the roll, so the effect is first aimed along
   // the path and then rolled about that direction.
   turn.mul(MathUtils::createOrientFromDir(direction));
   params.orientation.mul(turn);
}
