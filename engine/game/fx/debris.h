// Debris: DebrisData, the datablock of pieces thrown out of an explosion or a destroyed shape,
// and Debris, the client-side object of one piece. The owner makes a piece with its datablock,
// places it (setTransform) and starts it with a position and a velocity (init). A datablock
// that lists debris pieces but names no debris gets a default DebrisData.
//
// A piece of a broken shape holds one part instance (setPartInstance, before registration): the
// parts of one break share their source shape instance, which counts the pieces that draw it and
// is deleted with the last of them.
#pragma once

#include "game/fx/fxObject.h"
#include "sim/objectTypes.h"

class TSPartInstance;

class DebrisData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   DECLARE_CONOBJECT(DebrisData);
};

DefineConsoleType(TypeDebrisDataPtr)

class Debris : public FxObject
{
   typedef FxObject Parent;

public:

   Debris();
   ~Debris() override;
   DECLARE_CONOBJECT(Debris);

   /// Takes only a DebrisData.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   /// Starts the piece at the position with the velocity.
   void init(const Point3F& position, const Point3F& velocity);
   Point3F getVelocity() const override { return mVelocity; }
   /// The debris owns the part from here on.
   void setPartInstance(TSPartInstance* part) { mPart = part; }
   TSPartInstance* getPartInstance() const { return mPart; }

   /// Lets go of the part and of its share of the source instance.
   void onRemove() override;

private:
   Point3F mVelocity = Point3F(0.0f, 0.0f, 0.0f);
   TSPartInstance* mPart = nullptr;
};
