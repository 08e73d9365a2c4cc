// Move: the player's input for one 32 ms tick (translation and rotation requests, a free-look
// flag and six triggers), and MoveManager: the script variables a client builds each move from.
//
// A move is quantised (clamp) before anything uses it, so that the client's prediction and the
// server's simulation compute with exactly the same values: translations become 0..32 (16 is
// none) and rotations 16-bit fractions of a turn, and the float fields are rebuilt from those.
// Only the quantised values travel (pack/unpack); a zero rotation costs one bit.
#pragma once

#include "platform/types.h"

class BitStream;

struct Move
{
   enum
   {
      AxisSteps = 32,   // a translation axis quantises to 0..AxisSteps; AxisSteps / 2 is none
      AxisBits = 6,
      RotationBits = 16,
      MaxTriggerKeys = 6,
   };

   S32 px = 16, py = 16, pz = 16;     // quantised translation: x right, y forward, z up
   U32 pyaw = 0, ppitch = 0, proll = 0; // quantised rotations, 16 significant bits
   F32 x = 0, y = 0, z = 0;           // translation, -1..1
   F32 yaw = 0, pitch = 0, roll = 0;  // rotation this tick, radians
   U32 id = 0;                        // move index on its connection
   U32 sendCount = 0;                 // packets the client has put it in
   bool freeLook = false;
   bool trigger[MaxTriggerKeys] = {};

   /// Quantises the float fields, then rebuilds them from the quantised values.
   void clamp();
   /// Rebuilds the float fields from the quantised values.
   void unclamp();
   /// The quantised fields in their bit form (id and sendCount do not travel).
   void pack(BitStream* stream) const;
   /// Reads what pack wrote and rebuilds the float fields.
   void unpack(BitStream* stream);
};

/// The move every connection starts from: no translation, no rotation, nothing pressed.
extern const Move NullMove;

/// The script globals a client's next move is built from (mvForwardAction and the rest), bound
/// at start-up by init().
class MoveManager
{
public:
   static bool smFreeLook;
   static F32 smForwardAction, smBackwardAction;
   static F32 smUpAction, smDownAction;
   static F32 smLeftAction, smRightAction;
   static F32 smPitch, smYaw, smRoll; // one-tick rotations, cleared after every move
   static F32 smPitchUpSpeed, smPitchDownSpeed;
   static F32 smYawLeftSpeed, smYawRightSpeed;
   static F32 smRollLeftSpeed, smRollRightSpeed;
   static S32 smTriggerCount[Move::MaxTriggerKeys]; // press counters: odd while held
   static S32 smPrevTriggerCount[Move::MaxTriggerKeys];

   static void init();
   /// Builds the next move from the variables: clears the one-tick rotations and remembers the
   /// trigger counters for the next move.
   static Move buildMove();
   /// Every action, rotation and speed variable to 0 and free look off (not the triggers).
   static void stopAll();
};
