// TestShape: the simplest object a client can drive. Each move turns it by the move's yaw and
// slides it by the move's x (right) and y (forward) in its own heading, at a fixed speed. It is
// ghosted to every client that has it in scope, and its whole state is a position and a heading, so
// the network tests and the demo can watch moves travel, run on the server and come back as
// ghost updates, and watch the client predict its own control object.
//
// Its datablock is a TestShapeData, which adds nothing to the shape-based one; its script
// callbacks on the server are the datablock's "onAdd", "onNewDataBlock" and "onRemove".
//
// With logMoves set, the server prints one line per move it runs: "TestShape ID move N".
//
// On clients it draws as a solid box, its object box, in its "color" (opaque; set on the server,
// it travels with the ghost). The faces are shaded by a fixed light from above so that the box
// reads as a solid: the top in the full colour, the faces along y (front and back) at 80%, along
// x at 65%, the bottom at 50%. The box the camera is inside (the control object seen from its
// own eye) is not drawn, since it would hide everything else.
#pragma once

#include "core/color.h"
#include "game/shapeBase.h"

class TestShapeData : public ShapeBaseData
{
   typedef ShapeBaseData Parent;

public:
   DECLARE_CONOBJECT(TestShapeData);
};

class TestShape : public ShapeBase
{
   typedef ShapeBase Parent;

public:
   enum
   {
      StateMask = Parent::NextFreeMask,      // position and heading
      ColorMask = Parent::NextFreeMask << 1, // the colour
   };

   /// Brightness of the box's faces, in the order +z, -y, +y, -x, +x, -z.
   static constexpr F32 FaceShade[6] = {1.0f, 0.8f, 0.8f, 0.65f, 0.65f, 0.5f};

   /// Units per second at a full move.
   static constexpr F32 Speed = 10.0f;
   /// Positions beyond this many units from the origin are refused as corrupt.
   static constexpr F32 WorldLimit = 1.0e6f;

   TestShape();
   DECLARE_CONOBJECT(TestShape);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   /// Takes only a TestShapeData.
   bool onNewDataBlock(GameBaseData* dataBlock) override;

   void processTick(const Move* move) override;
   void writePacketData(GameConnection* connection, BitStream* stream) override;
   void readPacketData(GameConnection* connection, BitStream* stream) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;

   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   F32 getHeading() const { return mHeading; }
   const ColorI& getColor() const { return mColor; }
   /// Sets the colour and sends it to the ghosts.
   void setColor(const ColorI& color);
   U32 getMovesRun() const { return mMovesRun; }

private:
   /// Writes and reads the position and heading; a read of corrupt values sets the
   /// connection's error and changes nothing.
   void writeState(BitStream* stream) const;
   void readState(BitStream* stream);

   F32 mHeading = 0.0f; // radians, -pi..pi, 0 facing +y
   U32 mMovesRun = 0;
   bool mLogMoves = false;
   ColorI mColor = ColorI(255, 255, 255);
};
