// The zodiac adapters, client only. zphEA_Zodiac hands one ground zodiac a frame to the zodiac
// manager, for terrain and for interiors, with its current radius (growth, grow-in and
// shrink-out, the live scale), colour (the live colour blend, the fade), angle (rotation,
// optionally the orientation's heading) and the altitude fade; at the end it can leave the last
// state to the residue manager. zphEA_ZodiacPlane makes one zodiac plane and moves, turns,
// sizes and colours it every frame.
#pragma once

#include "zph/ce/zphZodiac.h"
#include "zph/ce/zphZodiacPlane.h"
#include "zph/ea/zphEA_Adapter.h"

class zphEA_Zodiac : public zphEA_Adapter<zphZodiacData>
{
public:
   DECLARE_CONOBJECT(zphEA_Zodiac);
   static void registerFields();
   ~zphEA_Zodiac() override;

   void ea_set_datablock(SimDataBlock* effect) override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   ColorF getBaseColor() override { return mData ? mData->color : ColorF(1, 1, 1, 1); }

   F32 getCurrentRadius() const { return mRadius; }

   ColorF liveColor = ColorF(1, 1, 1, 1); ///< blended into the colour by liveColorFactor
   F32 liveColorFactor = 0.0f;            ///< 0 or less leaves the colour alone

private:
   /// The altitude fade of one surface kind: false when it leaves no record; otherwise the
   /// radius and colour to list.
   bool fadeByAltitude(F32 altitude, F32& radius, ColorF& color) const;

   Point3F mPosition = Point3F(0, 0, 0);
   Point2F mVerticalRange = Point2F(0, 0);
   F32 mRadius = 0.0f;
   ColorF mColor = ColorF(1, 1, 1, 1);
   F32 mBaseAngle = 0.0f; ///< degrees
   F32 mAngle = 0.0f;     ///< degrees
   bool mAltitudeFade = false;
   F32 mAltitudeSpan = 0.0f;
   bool mHandedOver = false;
};

class zphEA_ZodiacPlane : public zphEA_Adapter<zphZodiacPlaneData>
{
public:
   DECLARE_CONOBJECT(zphEA_ZodiacPlane);
   ~zphEA_ZodiacPlane() override;

   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   void ea_set_scope_status(bool inScope) override;
   ColorF getBaseColor() override { return mData ? mData->color : ColorF(1, 1, 1, 1); }
   Point3F getUpdatedPosition() override;
   void onDeleteNotify(SimObject* object) override;

   zphZodiacPlane* getPlane() const { return mPlane; }

private:
   zphZodiacPlane* mPlane = nullptr;
   F32 mBaseAngle = 0.0f; ///< degrees
   Point3F mAxis = Point3F(0, 0, 1);
};

typedef zphEA_Desc<zphZodiacData, zphEA_Zodiac, zphEA_Stop::InfiniteLife, zphEA_Side::Never, zphEA_Side::Always, true>
   zphEA_ZodiacDesc;
typedef zphEA_Desc<zphZodiacPlaneData, zphEA_ZodiacPlane, zphEA_Stop::InfiniteLife, zphEA_Side::Never,
                   zphEA_Side::Always, true>
   zphEA_ZodiacPlaneDesc;
