// The weather objects' shared render image, sound references and strike timer.
#include "game/fx/weatherCommon.h"
#include "console/simManager.h"
#include "game/gameBase.h"
#include <algorithm>

void submitWeatherImage(SceneObject* object, SceneState* state, U32 traversalKey, SceneState*& lastState,
                        U32& lastKey)
{
   if (lastState == state && lastKey == traversalKey)
      return;
   // Recorded before the visibility test, so an object out of view is also tested just once for
   // this state and key.
   lastState = state;
   lastKey = traversalKey;
   if (!state->isObjectRendered(object))
      return;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = object;
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortLast;
   state->insertRenderImage(image);
}

void writeProfileRef(BitStream* stream, const AudioProfile* profile)
{
   if (stream->writeFlag(profile != nullptr))
      stream->writeInt(profile->getId() - DataBlockObjectIdFirst, GameBase::DataBlockIdBits);
}

S32 readProfileRef(BitStream* stream)
{
   return stream->readFlag() ? S32(stream->readInt(GameBase::DataBlockIdBits) + DataBlockObjectIdFirst) : -1;
}

bool resolveProfileRef(AudioProfile*& profile, S32 id)
{
   // A profile already set wins over the id, so no lookup is made for it; -1 means no sound and
   // counts as success.
   if (profile || id == -1)
      return true;
   return Sim::findObject(SimObjectId(id), profile);
}

U32 packThunders(AudioProfile** profiles, U32 count)
{
   std::stable_partition(profiles, profiles + count, [](const AudioProfile* p) { return p != nullptr; });
   U32 set = 0;
   while (set < count && profiles[set])
      set++;
   return set;
}

U32 strikeInterval(S32 strikesPerMinute)
{
   // The fraction is cut off: 9 strikes a minute give 6666 ms. The rate must be above 0, which
   // tickStrikeTimer checks first.
   return U32(60.0f / F32(U32(strikesPerMinute)) * 1000.0f);
}

bool tickStrikeTimer(U32& timer, S32 strikesPerMinute)
{
   if (strikesPerMinute <= 0)
      return false;
   const U32 interval = strikeInterval(strikesPerMinute);
   timer += 32;
   if (!(interval < timer))
      return false;
   // Subtracting instead of clearing carries the excess over and keeps the average rate. At 9 a
   // minute the first strike falls on tick 209 (6688 > 6666) and leaves 22 ms, so the next takes
   // 208 ticks.
   timer -= interval;
   return true;
}

void loadWeatherTexture(TextureHandle& handle, StringTableEntry name)
{
   if (!name || !*name)
   {
      handle.unlock();
      return;
   }
   handle.set(name, TexMesh, false);
   handle.setClamp(false);
}
