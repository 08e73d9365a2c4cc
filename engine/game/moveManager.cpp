// Move quantisation and bit form, and the script variables a client's moves are built from.
#include "game/moveManager.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "platform/platform.h"

const Move NullMove;

namespace
{
/// Quantised rotation units per radian (65536 / 2pi) and radians per unit (2pi / 65536).
const F64 RotationToUnits = 10430.378350470453;
const F64 UnitsToRotation = 9.587379924285257e-05;
const U32 RotationMask = 0xFFFF;

/// Truncates toward zero into the S32 range; NaN gives 0 (no float conversion may trap).
S32 truncateToS32(F64 value)
{
   // NaN must be caught first: it fails both range tests below and would reach the cast, which is
   // undefined for it.
   if (!(value == value))
      return 0;
   if (value >= 2147483647.0)
      return 2147483647;
   if (value <= -2147483648.0)
      return S32(-2147483647 - 1);
   return S32(value);
}

// The mask drops whole turns, and negative angles wrap: -1 unit becomes 0xFFFF, which
// rotationFromUnits reads back as -1.
U32 quantiseRotation(F32 angle)
{
   return U32(truncateToS32(F64(angle) * RotationToUnits)) & RotationMask;
}

F32 rotationFromUnits(U32 units)
{
   // Through S16 the upper half turns negative, so angles come back from -pi up to just under pi:
   // 0xC000 gives -16384 units, about -1.57 radians.
   return F32(F64(S16(U16(units))) * UnitsToRotation);
}

/// -1..1 to 0..32, rounded to the nearest step (halves up); outside the range (and NaN) to an end
/// or the middle.
S32 quantiseAxis(F32 value)
{
   if (value < -1.0f)
      return 0;
   if (value > 1.0f)
      return Move::AxisSteps;
   if (!(value == value))
      return Move::AxisSteps / 2;
   // 1.03125 is 1 plus half a step of 1/16, so the cast rounds to the nearest step: 0 gives 16.5
   // and then 16, 1 gives 32.5 and then 32.
   return S32((value + 1.03125f) * 16.0f);
}

F32 axisFromSteps(S32 steps)
{
   // Dividing by 16 is exact in a float, so quantising again gives the same step: 24 becomes 0.5,
   // and 0.5 becomes 24.
   return F32(steps - Move::AxisSteps / 2) / F32(Move::AxisSteps / 2);
}

void packRotation(BitStream* stream, U32 value)
{
   if (stream->writeFlag(value != 0))
      stream->writeInt(value, Move::RotationBits);
}

U32 unpackRotation(BitStream* stream)
{
   return stream->readFlag() ? stream->readInt(Move::RotationBits) : 0;
}

/// A peer's 6-bit axis held to the range a move can have.
S32 unpackAxis(BitStream* stream)
{
   const S32 steps = S32(stream->readInt(Move::AxisBits));
   // Six bits can carry up to 63; without the limit a received 40 would become 1.5 on the axis.
   return steps > Move::AxisSteps ? Move::AxisSteps : steps;
}
} // namespace

void Move::clamp()
{
   pyaw = quantiseRotation(yaw);
   ppitch = quantiseRotation(pitch);
   proll = quantiseRotation(roll);
   px = quantiseAxis(x);
   py = quantiseAxis(y);
   pz = quantiseAxis(z);
   // The caller's floats change here too: a yaw of 1.0 becomes 10430 units and comes back as about
   // 0.99996.
   unclamp();
}

void Move::unclamp()
{
   yaw = rotationFromUnits(pyaw);
   pitch = rotationFromUnits(ppitch);
   roll = rotationFromUnits(proll);
   x = axisFromSteps(px);
   y = axisFromSteps(py);
   z = axisFromSteps(pz);
}

// Needs clamp or unpack to have filled the quantised fields, as the floats are not looked at. A
// move takes 28 bits without rotation and 76 with all three.
void Move::pack(BitStream* stream) const
{
   packRotation(stream, pyaw);
   packRotation(stream, ppitch);
   packRotation(stream, proll);
   stream->writeInt(U32(px), AxisBits);
   stream->writeInt(U32(py), AxisBits);
   stream->writeInt(U32(pz), AxisBits);
   stream->writeFlag(freeLook);
   for (bool held : trigger)
      stream->writeFlag(held);
}

void Move::unpack(BitStream* stream)
{
   pyaw = unpackRotation(stream);
   ppitch = unpackRotation(stream);
   proll = unpackRotation(stream);
   px = unpackAxis(stream);
   py = unpackAxis(stream);
   pz = unpackAxis(stream);
   freeLook = stream->readFlag();
   for (bool& held : trigger)
      held = stream->readFlag();
   unclamp();
}

bool MoveManager::smFreeLook = false;
F32 MoveManager::smForwardAction = 0.0f;
F32 MoveManager::smBackwardAction = 0.0f;
F32 MoveManager::smUpAction = 0.0f;
F32 MoveManager::smDownAction = 0.0f;
F32 MoveManager::smLeftAction = 0.0f;
F32 MoveManager::smRightAction = 0.0f;
F32 MoveManager::smPitch = 0.0f;
F32 MoveManager::smYaw = 0.0f;
F32 MoveManager::smRoll = 0.0f;
F32 MoveManager::smPitchUpSpeed = 0.0f;
F32 MoveManager::smPitchDownSpeed = 0.0f;
F32 MoveManager::smYawLeftSpeed = 0.0f;
F32 MoveManager::smYawRightSpeed = 0.0f;
F32 MoveManager::smRollLeftSpeed = 0.0f;
F32 MoveManager::smRollRightSpeed = 0.0f;
S32 MoveManager::smTriggerCount[Move::MaxTriggerKeys] = {};
// Counters as the last buildMove saw them; init leaves these unbound, so scripts change only
// smTriggerCount.
S32 MoveManager::smPrevTriggerCount[Move::MaxTriggerKeys] = {};

namespace
{
/// The F32 move variables and their script names, in one table for binding and clearing.
struct MoveVariable
{
   const char* name;
   F32* value;
};
// A variable added here is both bound by init and zeroed by stopAll. Free look and the trigger
// counters have other types and are handled outside the table.
const MoveVariable sMoveVariables[] = {
   {"mvForwardAction", &MoveManager::smForwardAction},   {"mvBackwardAction", &MoveManager::smBackwardAction},
   {"mvUpAction", &MoveManager::smUpAction},             {"mvDownAction", &MoveManager::smDownAction},
   {"mvLeftAction", &MoveManager::smLeftAction},         {"mvRightAction", &MoveManager::smRightAction},
   {"mvPitch", &MoveManager::smPitch},                   {"mvYaw", &MoveManager::smYaw},
   {"mvRoll", &MoveManager::smRoll},                     {"mvPitchUpSpeed", &MoveManager::smPitchUpSpeed},
   {"mvPitchDownSpeed", &MoveManager::smPitchDownSpeed}, {"mvYawLeftSpeed", &MoveManager::smYawLeftSpeed},
   {"mvYawRightSpeed", &MoveManager::smYawRightSpeed},   {"mvRollLeftSpeed", &MoveManager::smRollLeftSpeed},
   {"mvRollRightSpeed", &MoveManager::smRollRightSpeed},
};
} // namespace

void MoveManager::init()
{
   for (const MoveVariable& variable : sMoveVariables)
      Con::addVariable(variable.name, TypeF32, variable.value);
   Con::addVariable("mvFreeLook", TypeBool, &smFreeLook);
   for (U32 i = 0; i < Move::MaxTriggerKeys; i++)
      Con::addVariable(Platform::formatTemp("mvTriggerCount%d", S32(i)), TypeS32, &smTriggerCount[i]);
}

// Consumes input as it reads it: a second call in the same tick would find the one-tick rotations
// gone and a quick press already counted.
Move MoveManager::buildMove()
{
   Move move;
   move.pitch = (smPitchUpSpeed - smPitchDownSpeed) + smPitch;
   move.yaw = smYaw + (smYawLeftSpeed - smYawRightSpeed);
   move.roll = smRoll + (smRollRightSpeed - smRollLeftSpeed);
   // The speeds are not cleared, so they turn the player again in each move until script changes
   // them.
   smPitch = smYaw = smRoll = 0.0f;

   move.x = smRightAction - smLeftAction;
   move.y = smForwardAction - smBackwardAction;
   move.z = smUpAction - smDownAction;
   move.freeLook = smFreeLook;

   for (U32 i = 0; i < Move::MaxTriggerKeys; i++)
   {
      // Held while the counter is odd; a press and release within one tick still counts once.
      const S32 count = smTriggerCount[i];
      const S32 previous = smPrevTriggerCount[i];
      // From 2 to 4 (press and release) the trigger is on for this move and off in the next, where
      // both are 4. From 3 to 4 (release only) it is off.
      move.trigger[i] = (count & 1) != 0 || ((previous & 1) == 0 && previous != count);
      smPrevTriggerCount[i] = count;
   }
   move.clamp();
   return move;
}

void MoveManager::stopAll()
{
   for (const MoveVariable& variable : sMoveVariables)
      *variable.value = 0.0f;
   // A trigger held now keeps its odd count and so stays on in the next move.
   smFreeLook = false;
}
