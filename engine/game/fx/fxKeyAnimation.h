// Key-string animation, shared by the animated light and the sun flare: a property moves
// between a minimum and a maximum along a string of letters, "A" the minimum and "Z" the
// maximum in 25 equal steps, one pass through the string per period (seconds), and loops.
// Each property keeps a clock (its time within the period and its rate in keys per second);
// a step advances the clock and gives the key position: the key below, the key above when
// blending, and the fraction between them.
//
// Settings come from servers, so every step is total: the time within the period wraps by
// fmodf (subtracting the period stops advancing once the time is large), a period that is
// not finite or not above 0 holds the property at its first key, and key positions are
// clamped to the string that is read (keyValue), so a short string never reads past its end.
#pragma once

#include "core/color.h"
#include "platform/types.h"

/// Where a step landed: key i, the next key j (i when not blending) and the fraction t.
struct FxKeyPosition
{
   U32 i = 0;
   U32 j = 0;
   F32 t = 0.0f;
};

/// The clock of one animated property.
struct FxKeyClock
{
   F32 elapsed = 0.0f; ///< seconds within the period
   F32 rate = 0.0f;    ///< keys per second

   /// The rate for a string of keyCount keys over the period; a period of 0 leaves the rate
   /// as it was.
   void setRate(U32 keyCount, F32 period);
   /// Advances by dt seconds and wraps into the period (0 to the period; an exact multiple
   /// lands on the period, as subtracting it would).
   void advance(F32 dt, F32 period);
   /// The key position at the current time; blending gives the next key and the fraction.
   FxKeyPosition position(bool blend) const;
};

/// The number of keys of a key string (every character counts; none for a missing string).
U32 fxKeyCount(const char* keys);

/// min + (vi + (vj - vi) t) (max - min) / 25, vi and vj the levels of keys i and j ("A" 0 to
/// "Z" 25; lower case reads as upper case; any other character counts as its code minus 65,
/// as a signed byte). Each index is clamped to the string's last key; min for no keys. A value
/// beyond the F32 range saturates at its end.
F32 fxKeyValue(const char* keys, U32 i, U32 j, F32 min, F32 max, F32 t);

/// The colour's red, green and blue times the brightness, each saturating at the ends of the
/// F32 range as the key values do (a channel and a brightness that are both large would give
/// an infinite light).
void fxScaleColour(ColorF& colour, F32 brightness);

/// One animated scalar property as a step reads it.
struct FxKeyTrack
{
   bool animate;     ///< its Anim switch
   bool blend;       ///< its Lerp switch
   const char* keys;
   U32 keyCount;     ///< as counted at the last reset
   F32 min;          ///< the value of "A"
   F32 max;          ///< the value of "Z"
   F32 period;       ///< seconds
   F32 whenNoKeys;   ///< the value while animated without keys
   F32 whenStill;    ///< the value while not animated
};

/// Advances the clock while the track animates and gives the property's value.
F32 fxStepTrack(FxKeyClock& clock, const FxKeyTrack& track, F32 dt);
