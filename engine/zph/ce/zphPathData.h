// The path datablock: a path declared in script as its points ("x y z" triples), optionally a
// roll and a time per point, a loop rule and the timing numbers its users read (multiplier,
// delay, lifetime, time offset, and the echo and concentric flags). The text fields are parsed
// into arrays on the server (at add, preload and after substitutions, each only when its field
// changed); clients receive the arrays, not the text. Malformed lists leave the datablock
// without points, or without the rolls or times, and say why on the console.
#pragma once

#include "game/gameBase.h"
#include "math/mPoint.h"

class zphPathData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   zphPathData();
   /// A per-effect copy: every field, the arrays and the dirty flags.
   zphPathData(const zphPathData& source, bool clone);
   DECLARE_CONOBJECT(zphPathData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   void onFieldModified(const char* slotName) override;
   bool onAdd() override;
   void onRemove() override;
   bool preload(bool server, char errorBuffer[256]) override;
   void onPerformSubstitutions() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   /// Parses the fields that changed and looks up the loop rule.
   void resolve();

   U32 getPointCount() const { return mPoints.size(); }
   const Point3F* getPoints() const { return mPoints.address(); }
   /// Null when the path has no rolls (or times).
   const F32* getRolls() const { return mRolls.empty() ? nullptr : mRolls.address(); }
   const F32* getTimes() const { return mTimes.empty() ? nullptr : mTimes.address(); }
   S32 getLoopType() const { return mLoopType; }

   StringTableEntry points;
   StringTableEntry roll;
   StringTableEntry times;
   StringTableEntry loop;
   F32 mult = 1.0f;
   F32 delay = 0.0f;
   F32 lifetime = 0.0f;
   F32 timeOffset = 0.0f;
   bool reverse = false;
   Point3F offset = Point3F(0, 0, 0);
   bool echo = false;
   bool concentric = false;

private:
   void parsePoints();
   /// The point count and the arrays from a packet; false when they are not all there or not
   /// finite.
   bool readArrays(BitStream* stream);
   /// Rolls or times: an array of one value a point, or none.
   void parsePerPoint(const char* text, const char* label, const char* warning, Vector<F32>& values);
   const char* displayName() const;

   Vector<Point3F> mPoints;
   Vector<F32> mRolls;
   Vector<F32> mTimes;
   S32 mLoopType = 0;
   bool mPointsDirty = true;
   bool mRollsDirty = true;
   bool mTimesDirty = true;
   bool mBadPacket = false;
};

DefineConsoleType(TypezphPathDataPtr)
