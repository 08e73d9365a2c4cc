// Key-string clocks: the time within a period, wrapped, and the key position it gives.
#include "game/fx/fxKeyAnimation.h"

#include "platform/platform.h"
#include <cmath>
#include <initializer_list>
#include <limits>

namespace
{
/// Key positions beyond this are held there: far past any string's end, well inside U32.
constexpr F32 MaxKeyPosition = 1.0e9f;
} // namespace

void FxKeyClock::setRate(U32 keyCount, F32 period)
{
   // A string of n keys has n - 1 gaps: "AZA" over 5 s gives (3 - 1) / 5 = 0.4 keys a second. One
   // key gives rate 0, for which position() stays on key 0.
   if (period != 0.0f)
      rate = (F32(keyCount) - 1.0f) / period;
}

void FxKeyClock::advance(F32 dt, F32 period)
{
   // The negated test also catches a NaN period, which would pass a plain "<= 0" check.
   if (!(period > 0.0f) || !std::isfinite(period))
   {
      elapsed = 0.0f;
      return;
   }
   elapsed += dt;
   if (elapsed > period)
   {
      elapsed = std::fmod(elapsed, period);
      // A remainder of 0 would jump back to the first key; the full period gives the last one.
      if (elapsed == 0.0f)
         elapsed = period;
   }
   if (!std::isfinite(elapsed))
      elapsed = 0.0f;
}

FxKeyPosition FxKeyClock::position(bool blend) const
{
   FxKeyPosition at;
   const F32 p = rate * elapsed;
   if (!(p > 0.0f))
      return at;
   // Held before the casts, since converting a float too large for U32 is undefined. At rate 0.4
   // and 3.75 s, p is 1.5: keys 1 and 2 with t 0.5 when blending, key 1 alone otherwise.
   const F32 held = p < MaxKeyPosition ? p : MaxKeyPosition;
   const F32 below = std::floor(held);
   at.i = U32(below);
   at.j = blend ? U32(std::ceil(held)) : at.i;
   at.t = blend ? held - below : 0.0f;
   return at;
}

U32 fxKeyCount(const char* keys)
{
   return keys ? U32(Platform::strlen(keys)) : 0;
}

F32 fxKeyValue(const char* keys, U32 i, U32 j, F32 min, F32 max, F32 t)
{
   const U32 count = fxKeyCount(keys);
   if (count == 0)
      return min;
   const auto level = [keys, count](U32 index) {
      // count is above 0 here, so count - 1 cannot wrap.
      U8 c = U8(keys[index < count ? index : count - 1]);
      if (c >= 'a' && c <= 'z')
         c = U8(c - 'a' + 'A');
      // The signed byte lets codes below 'A' go negative: '0' (48) gives -17, which extrapolates
      // past min.
      return F32(S8(U8(c - 'A')));
   };
   const F32 vi = level(i);
   const F32 vj = level(j);
   const F32 value = min + (vi + (vj - vi) * t) * (max - min) / 25.0f;
   if (std::isfinite(value))
      return value;
   // Extents near the ends of the float range overflow in F32: the value saturates instead.
   const F64 wide = F64(min) + (F64(vi) + (F64(vj) - F64(vi)) * F64(t)) * (F64(max) - F64(min)) / 25.0;
   const F64 limit = F64(std::numeric_limits<F32>::max());
   return std::isfinite(wide) ? F32(wide < -limit ? -limit : (wide > limit ? limit : wide)) : min;
}

void fxScaleColour(ColorF& colour, F32 brightness)
{
   const F64 limit = F64(std::numeric_limits<F32>::max());
   for (F32* channel : {&colour.red, &colour.green, &colour.blue})
   {
      // F64 holds the product of any two finite F32 values, so a product that is not finite comes
      // from an input that was not; that channel goes to 0.
      const F64 product = F64(*channel) * F64(brightness);
      *channel = std::isfinite(product) ? F32(product < -limit ? -limit : (product > limit ? limit : product)) : 0.0f;
   }
}

F32 fxStepTrack(FxKeyClock& clock, const FxKeyTrack& track, F32 dt)
{
   if (!track.animate)
      return track.whenStill;
   // The clock runs even for a track without keys; only animate stops it.
   clock.advance(dt, track.period);
   if (track.keyCount == 0)
      return track.whenNoKeys;
   const FxKeyPosition at = clock.position(track.blend);
   return fxKeyValue(track.keys, at.i, at.j, track.min, track.max, at.t);
}
