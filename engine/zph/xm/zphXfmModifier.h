// Transform modifiers: what bends an effect while it runs. An effect wrapper fills one
// zphXM_Params record every update from its constraints and datablock (position, orientation,
// scale, second position, colour, visibility), passes it through its modifiers in order and
// takes the result back. Each kind is a datablock derived from zphXM_BaseData, whose create
// makes the modifier (a zphXM_Base) for one running effect; the modifier keeps its own state
// between updates and is deleted by the wrapper. The base datablock creates nothing.
#pragma once

#include "core/color.h"
#include "game/gameBase.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"

class zphEffectWrapper;

/// The mask bits of the members a modifier acts on, published as "$zphXfmMod::" constants.
class zphXM_Defs
{
public:
   enum ModifierMask : U32
   {
      POS = 1,
      ORI = 2,
      POS2 = 4,
      SCALE = 8,
      ALL_BUT_SCALE = 7,
      ALL = 15,
   };
};

/// The record a modifier changes in place.
struct zphXM_Params
{
   Point3F position = Point3F(0, 0, 0); ///< world space
   MatrixF orientation = MatrixF(true);
   Point3F scale = Point3F(1, 1, 1);
   Point3F position2 = Point3F(0, 0, 0);
   ColorF color = ColorF(0, 0, 0, 0);
   F32 visibility = 0.0f;
};

class zphXM_Base;

class zphXM_BaseData : public GameBaseData, public zphXM_Defs
{
   typedef GameBaseData Parent;

public:
   zphXM_BaseData() = default;
   /// A per-effect copy: every field.
   zphXM_BaseData(const zphXM_BaseData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_BaseData);
   /// Declares the field and sets the "$zphXfmMod::" constants.
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   /// The modifier for one running effect; none in the base.
   virtual zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer);

   bool ignoreTimeFactor = false; ///< the modifier runs at time factor 1, not the wrapper's
};

DefineConsoleType(TypezphXM_BaseDataPtr)

class zphXM_Base : public zphXM_Defs
{
public:
   /// The time factor is 1 when the datablock ignores it, else the wrapper's now.
   zphXM_Base(zphXM_BaseData* dataBlock, zphEffectWrapper* wrapper);
   /// A per-effect copy of the datablock goes with the modifier.
   virtual ~zphXM_Base();
   zphXM_Base(const zphXM_Base&) = delete;
   zphXM_Base& operator=(const zphXM_Base&) = delete;

   /// Once, when the effect starts.
   virtual void start(F32 startTime);
   /// Every update: changes the record; the base hands its position, orientation, second
   /// position and scale to update.
   virtual void updateParams(F32 step, F32 elapsed, zphXM_Params& params);
   virtual void update(F32 step, F32 elapsed, Point3F& position, MatrixF& orientation, Point3F& position2,
                       Point3F& scale);

   F32 getTimeFactor() const { return mTimeFactor; }

protected:
   zphEffectWrapper* mWrapper;
   zphXM_BaseData* mDataBlock;
   F32 mTimeFactor;
};
