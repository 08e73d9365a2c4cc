// The script methods of ShapeBase. Each parses its text arguments, checks slots (0-3) and
// object arguments, calls the operation and formats the result; a bad slot gives the
// method's failure value and does nothing.
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/finiteArgs.h"
#include "console/simManager.h"
#include "game/gameConnection.h"
#include "game/scriptPoint.h"
#include "game/shapeBase.h"
#include "math/mQuat.h"
#include "ts/tsShape.h"
#include <cstdio>
#include <cstdlib>

// Exposes ShapeBase to the console, turning text arguments into calls on the object and results
// back into text, ids or numbers. Slot numbers pass through slotArg, other ShapeBase objects
// through shapeArg, and object results through idOf, which gives 0 for none. Numbers and points
// that go through FiniteArgs are read before the object is touched, so a rejected argument leaves
// it as it was. Several setters also act on the server's object alone and do nothing on a client.
// Transforms are returned as seven numbers, position then rotation axis and angle, in a console
// return buffer.
const char* transformScriptText(const MatrixF& transform)
{
   const Point3F position = transform.getPosition();
   const AngAxisF rotation(transform);
   char* buffer = Con::getReturnBuffer(200);
   std::snprintf(buffer, 200, "%g %g %g %g %g %g %g", position.x, position.y, position.z, rotation.axis.x,
                 rotation.axis.y, rotation.axis.z, rotation.angle);
   return buffer;
}

namespace
{
/// The slot argument, or -1 outside 0-3.
S32 slotArg(const char* text)
{
   // Parsing stops at the first character that is not part of the number: "2x" gives 2, while text
   // without a number gives 0 and so selects slot 0. "4" and "-1" both end up as -1.
   const S32 slot = S32(std::strtol(text, nullptr, 10));
   return slot >= 0 && slot < 4 ? slot : -1;
}

// Looks an object argument up through Sim::findObject and gives null when the lookup fails, which
// callers must test before use.
ShapeBase* shapeArg(const char* text)
{
   ShapeBase* shape = nullptr;
   return Sim::findObject(text, shape) ? shape : nullptr;
}

// Null becomes 0, so a script can use the result directly as a condition.
S32 idOf(const SimObject* object)
{
   return object ? S32(object->getId()) : 0;
}
} // namespace

// ---- Visibility, sounds, threads ----------------------------------------------------------------------

ConsoleMethod(ShapeBase, setHidden, void, 3, 3)
{
   object->setHidden(Platform::atob(argv[2]));
}

ConsoleMethod(ShapeBase, isHidden, bool, 2, 2)
{
   // The qualified name binds the call to ShapeBase's own isHidden; an override in a derived class
   // would not be consulted here.
   return object->ShapeBase::isHidden();
}

ConsoleMethod(ShapeBase, playAudio, bool, 4, 4)
{
   const S32 slot = slotArg(argv[2]);
   AudioProfile* profile = nullptr;
   // Slot and profile are both checked before the sound in the slot is touched, so an unknown
   // profile does not cut off what is playing there.
   if (slot < 0 || !Sim::findObject(argv[3], profile))
      return false;
   object->playAudio(U32(slot), profile);
   return true;
}

ConsoleMethod(ShapeBase, stopAudio, bool, 3, 3)
{
   const S32 slot = slotArg(argv[2]);
   if (slot < 0)
      return false;
   // The result reports a valid slot, not whether something was playing in it.
   object->stopAudio(U32(slot));
   return true;
}

// Has two forms. With a slot alone it plays what the slot's thread already has; with a sequence
// name it looks the name up in the shape and gives the slot that sequence.
ConsoleMethod(ShapeBase, playThread, bool, 3, 4)
{
   const S32 slot = slotArg(argv[2]);
   if (slot < 0)
      return false;
   // argc counts the method name and the object too, so 3 means that the slot was the last
   // argument.
   if (argc == 3)
      return object->playThread(U32(slot));
   TSShape* shape = object->getShape();
   // An object without a shape gets the same -1 as an unknown name, and the test below turns both
   // into false before setThreadSequence sees them.
   const S32 sequence = shape ? shape->findSequenceByName(argv[3]) : -1;
   return sequence != -1 && object->setThreadSequence(U32(slot), sequence, true);
}

ConsoleMethod(ShapeBase, setThreadDir, bool, 4, 4)
{
   const S32 slot = slotArg(argv[2]);
   // The slot test must come first: -1 cast to U32 would be 4294967295. stopThread and pauseThread
   // rely on the same short circuit.
   return slot >= 0 && object->setThreadDir(U32(slot), Platform::atob(argv[3]));
}

ConsoleMethod(ShapeBase, stopThread, bool, 3, 3)
{
   const S32 slot = slotArg(argv[2]);
   return slot >= 0 && object->stopThread(U32(slot));
}

ConsoleMethod(ShapeBase, pauseThread, bool, 3, 3)
{
   const S32 slot = slotArg(argv[2]);
   return slot >= 0 && object->pauseThread(U32(slot));
}

ConsoleMethod(ShapeBase, getSequenceCount, S32, 2, 2)
{
   TSShape* shape = object->getShape();
   // Without a shape the count is 0, so a loop from 0 to the count asks for no names.
   return shape ? S32(shape->sequences.size()) : 0;
}

ConsoleMethod(ShapeBase, getSequenceName, const char*, 3, 3)
{
   TSShape* shape = object->getShape();
   const S32 index = S32(std::strtol(argv[2], nullptr, 10));
   // The index is compared as a signed number, so negative text is refused here and does not wrap
   // to a huge index.
   if (!shape || index < 0 || index >= S32(shape->sequences.size()))
      return "";
   // A sequence holds an index into the shape's names, not the text itself.
   return shape->getName(shape->sequences[index].nameIndex);
}

ConsoleMethod(ShapeBase, getSequenceNumber, S32, 3, 3)
{
   TSShape* shape = object->getShape();
   // -1 stands for both an unknown name and an object without a shape, since 0 is a valid
   // sequence.
   return shape ? shape->findSequenceByName(argv[2]) : -1;
}

// ---- Follow link and mounting ---------------------------------------------------------------------------

ConsoleMethod(ShapeBase, setFollowObj, bool, 3, 5)
{
   ShapeBase* follow = shapeArg(argv[2]);
   if (!follow)
      return false;
   // The offset is optional and stays 0 when absent; text that is present but rejected fails the
   // call before the follow link changes.
   F32 offset = 0.0f;
   if (argc > 3 && !FiniteArgs::readF32(object, "ShapeBase::setFollowObj", "offset", argv[3], &offset))
      return false;
   // Unlike the object to follow, a look-at object that is not found does not fail the call: it is
   // passed on as null.
   ShapeBase* lookAt = argc > 4 ? shapeArg(argv[4]) : nullptr;
   object->setFollowObject(follow, offset, lookAt);
   return true;
}

ConsoleMethod(ShapeBase, clearFollowObj, void, 2, 2)
{
   object->clearFollowObject();
}

ConsoleMethod(ShapeBase, mountObject, bool, 4, 4)
{
   ShapeBase* target = shapeArg(argv[2]);
   if (!target)
      return false;
   const S32 node = S32(std::strtol(argv[3], nullptr, 10));
   // The range is checked while the node is still signed. A node outside it mounts nothing, and
   // the result still reports that the target was found.
   if (node >= 0 && node < ShapeBaseData::NumMountPoints)
      object->mountObject(target, U32(node));
   return true;
}

ConsoleMethod(ShapeBase, unmountObject, bool, 3, 3)
{
   ShapeBase* target = shapeArg(argv[2]);
   if (!target)
      return false;
   // True means that the target exists, not that it was mounted here.
   object->unmountObject(target);
   return true;
}

ConsoleMethod(ShapeBase, unmount, void, 2, 2)
{
   object->unmount();
}

ConsoleMethod(ShapeBase, isMounted, bool, 2, 2)
{
   return object->isMounted();
}

ConsoleMethod(ShapeBase, getObjectMount, S32, 2, 2)
{
   // 0 when the object is not mounted on anything.
   return idOf(object->getObjectMount());
}

ConsoleMethod(ShapeBase, getMountedObjectCount, S32, 2, 2)
{
   return object->getMountedObjectCount();
}

ConsoleMethod(ShapeBase, getMountedObject, S32, 3, 3)
{
   return idOf(object->getMountedObject(S32(std::strtol(argv[2], nullptr, 10))));
}

ConsoleMethod(ShapeBase, getMountedObjectNode, S32, 3, 3)
{
   return object->getMountedObjectNode(S32(std::strtol(argv[2], nullptr, 10)));
}

ConsoleMethod(ShapeBase, getMountNodeObject, S32, 3, 3)
{
   return idOf(object->getMountNodeObject(S32(std::strtol(argv[2], nullptr, 10))));
}

ConsoleMethod(ShapeBase, getSlotTransform, const char*, 3, 3)
{
   const S32 slot = slotArg(argv[2]);
   // Starts as the identity, which is what a bad slot returns: position 0 0 0 and no rotation.
   MatrixF transform(true);
   if (slot >= 0)
      object->getMountTransform(U32(slot), &transform);
   return transformScriptText(transform);
}

ConsoleMethod(ShapeBase, getAIRepairPoint, const char*, 2, 2)
{
   ShapeBaseData* data = object->getDataBlock();
   // The datablock marks a missing node with a negative index. The text returned then is the same
   // as for a point at the world's origin, so a script can't tell the two apart.
   if (!data || data->mountPointNode[ShapeBaseData::AIRepairNodeSlot] < 0)
      return "0 0 0";
   MatrixF transform;
   object->getMountTransform(ShapeBaseData::AIRepairNodeSlot, &transform);
   return scriptPointText(transform.getPosition());
}

// ---- Motion and the eye -------------------------------------------------------------------------------------

ConsoleMethod(ShapeBase, getVelocity, const char*, 2, 2)
{
   return scriptPointText(object->getVelocity());
}

ConsoleMethod(ShapeBase, setVelocity, bool, 3, 3)
{
   Point3F velocity;
   // A velocity that can't be read leaves the current one in place and returns false.
   if (!FiniteArgs::readPoint(object, "ShapeBase::setVelocity", "velocity", argv[2], &velocity))
      return false;
   object->setVelocity(velocity);
   return true;
}

ConsoleMethod(ShapeBase, applyImpulse, bool, 4, 4)
{
   Point3F position;
   Point3F impulse;
   // Both points are read before the impulse is applied; a bad second argument therefore has no
   // effect on the motion.
   if (!FiniteArgs::readPoint(object, "ShapeBase::applyImpulse", "position", argv[2], &position) ||
       !FiniteArgs::readPoint(object, "ShapeBase::applyImpulse", "impulse", argv[3], &impulse))
      return false;
   object->applyImpulse(position, impulse);
   return true;
}

ConsoleMethod(ShapeBase, getEyeVector, const char*, 2, 2)
{
   MatrixF eye;
   object->getEyeTransform(&eye);
   Point3F forward;
   // Column 1 is the matrix's y axis, the forward direction in this engine.
   eye.getColumn(1, &forward);
   return scriptPointText(forward);
}

ConsoleMethod(ShapeBase, getEyePoint, const char*, 2, 2)
{
   MatrixF eye;
   object->getEyeTransform(&eye);
   return scriptPointText(eye.getPosition());
}

ConsoleMethod(ShapeBase, getEyeTransform, const char*, 2, 2)
{
   MatrixF eye;
   object->getEyeTransform(&eye);
   return transformScriptText(eye);
}

ConsoleMethod(ShapeBase, getNodeTransform, const char*, 3, 3)
{
   MatrixF transform;
   // The node is given by name and passed on as text, unlike getSlotTransform, which takes a
   // number.
   object->getNodeTransform(argv[2], &transform);
   return transformScriptText(transform);
}

/// Script that adapts to a debugging build asks this; every build here is a release build.
ConsoleFunction(isDebugBuild, bool, 1, 1)
{
   return false;
}

// ---- Energy and damage ----------------------------------------------------------------------------------------

ConsoleMethod(ShapeBase, setEnergyLevel, void, 3, 3)
{
   // Left unset on purpose of the pattern used by the number setters here: it is read only after
   // readF32 has succeeded.
   F32 value;
   if (FiniteArgs::readF32(object, "ShapeBase::setEnergyLevel", "energy", argv[2], &value))
      object->setEnergyLevel(value);
}

ConsoleMethod(ShapeBase, getEnergyLevel, F32, 2, 2)
{
   return object->getEnergyLevel();
}

ConsoleMethod(ShapeBase, getEnergyPercent, F32, 2, 2)
{
   return object->getEnergyPercent();
}

ConsoleMethod(ShapeBase, setDamageLevel, void, 3, 3)
{
   F32 value;
   if (FiniteArgs::readF32(object, "ShapeBase::setDamageLevel", "damage", argv[2], &value))
      object->setDamageLevel(value);
}

ConsoleMethod(ShapeBase, getDamageLevel, F32, 2, 2)
{
   return object->getDamageLevel();
}

ConsoleMethod(ShapeBase, getDamagePercent, F32, 2, 2)
{
   return object->getDamagePercent();
}

ConsoleMethod(ShapeBase, setDamageState, bool, 3, 3)
{
   // The state is given by its name; the result is whatever setDamageState reports for that text.
   return object->setDamageState(argv[2]);
}

ConsoleMethod(ShapeBase, getDamageState, const char*, 2, 2)
{
   return object->getDamageStateName();
}

ConsoleMethod(ShapeBase, isDestroyed, bool, 2, 2)
{
   return object->getDamageState() == ShapeBase::Destroyed;
}

ConsoleMethod(ShapeBase, isDisabled, bool, 2, 2)
{
   // True for each state other than Enabled, so a destroyed object answers true to both isDisabled
   // and isDestroyed.
   return object->getDamageState() != ShapeBase::Enabled;
}

ConsoleMethod(ShapeBase, isEnabled, bool, 2, 2)
{
   return object->getDamageState() == ShapeBase::Enabled;
}

ConsoleMethod(ShapeBase, applyDamage, void, 3, 3)
{
   F32 value;
   if (FiniteArgs::readF32(object, "ShapeBase::applyDamage", "damage", argv[2], &value))
      object->applyDamage(value);
}

ConsoleMethod(ShapeBase, applyRepair, void, 3, 3)
{
   F32 value;
   if (FiniteArgs::readF32(object, "ShapeBase::applyRepair", "repair", argv[2], &value))
      object->applyRepair(value);
}

ConsoleMethod(ShapeBase, setRepairRate, void, 3, 3)
{
   F32 value;
   if (FiniteArgs::readF32(object, "ShapeBase::setRepairRate", "rate", argv[2], &value))
      object->setRepairRate(value);
}

ConsoleMethod(ShapeBase, getRepairRate, F32, 2, 2)
{
   return object->getRepairRate();
}

ConsoleMethod(ShapeBase, setRechargeRate, void, 3, 3)
{
   F32 value;
   if (FiniteArgs::readF32(object, "ShapeBase::setRechargeRate", "rate", argv[2], &value))
      object->setRechargeRate(value);
}

ConsoleMethod(ShapeBase, getRechargeRate, F32, 2, 2)
{
   return object->getRechargeRate();
}

ConsoleMethod(ShapeBase, setDamageVector, void, 3, 3)
{
   Point3F direction;
   // The direction is handed over as read, without being normalised here.
   if (FiniteArgs::readPoint(object, "ShapeBase::setDamageVector", "direction", argv[2], &direction))
      object->setDamageDir(direction);
}

ConsoleMethod(ShapeBase, blowUp, void, 2, 2)
{
   object->blowUp();
}

// ---- Control and the view ---------------------------------------------------------------------------------------

ConsoleMethod(ShapeBase, getControllingClient, S32, 2, 2)
{
   // 0 when no client controls the object.
   return idOf(object->getControllingClient());
}

ConsoleMethod(ShapeBase, getControllingObject, S32, 2, 2)
{
   return idOf(object->getControllingObject());
}

ConsoleMethod(ShapeBase, canCloak, bool, 2, 2)
{
   // A constant answer: the object's state and datablock play no part in it.
   return true;
}

ConsoleMethod(ShapeBase, setCloaked, void, 3, 3)
{
   // On a client's ghost the call is silently ignored.
   if (object->isServerObject())
      object->setCloakedState(Platform::atob(argv[2]));
}

ConsoleMethod(ShapeBase, isCloaked, bool, 2, 2)
{
   return object->getCloakedState();
}

ConsoleMethod(ShapeBase, setDamageFlash, void, 3, 3)
{
   F32 value;
   // The server test comes first, so on a client the argument is not even parsed.
   if (object->isServerObject() && FiniteArgs::readF32(object, "ShapeBase::setDamageFlash", "flash", argv[2], &value))
      object->setDamageFlash(value);
}

ConsoleMethod(ShapeBase, getDamageFlash, F32, 2, 2)
{
   return object->getDamageFlash();
}

ConsoleMethod(ShapeBase, setWhiteOut, void, 3, 3)
{
   F32 value;
   if (object->isServerObject() && FiniteArgs::readF32(object, "ShapeBase::setWhiteOut", "white-out", argv[2], &value))
      object->setWhiteOut(value);
}

ConsoleMethod(ShapeBase, getWhiteOut, F32, 2, 2)
{
   return object->getWhiteOut();
}

ConsoleMethod(ShapeBase, getCameraFov, F32, 2, 2)
{
   // A client's object answers 0, which is not a usable angle; scripts need the server's object
   // for the real value.
   return object->isServerObject() ? object->getCameraFov() : 0.0f;
}

ConsoleMethod(ShapeBase, setCameraFov, void, 3, 3)
{
   F32 value;
   if (object->isServerObject() && FiniteArgs::readF32(object, "ShapeBase::setCameraFov", "field of view", argv[2], &value))
      object->setCameraFov(value);
}

ConsoleMethod(ShapeBase, setInvincibleMode, void, 4, 4)
{
   F32 time;
   F32 speed;
   // Time and speed must both be readable, or the mode is not changed at all.
   if (FiniteArgs::readF32(object, "ShapeBase::setInvincibleMode", "time", argv[2], &time) &&
       FiniteArgs::readF32(object, "ShapeBase::setInvincibleMode", "speed", argv[3], &speed))
      object->setInvincibleMode(time, speed);
}

ConsoleMethod(ShapeBase, startFade, void, 5, 5)
{
   // The times are counts of milliseconds.
   const U32 time = U32(std::strtoul(argv[2], nullptr, 10));
   const U32 delay = U32(std::strtoul(argv[3], nullptr, 10));
   // Converts to seconds: arguments of 1500 and 250 give a fade of 1.5 s after a delay of 0.25 s.
   object->startFade(F32(time) / 1000.0f, F32(delay) / 1000.0f, Platform::atob(argv[4]));
}

// ---- Names ------------------------------------------------------------------------------------------------------

ConsoleMethod(ShapeBase, setShapeName, void, 3, 3)
{
   // Names are changed on the server's object only; on a client this does nothing.
   if (object->isServerObject())
      object->setShapeName(argv[2]);
}

ConsoleMethod(ShapeBase, setSkinName, void, 3, 3)
{
   if (object->isServerObject())
      object->setSkinName(argv[2]);
}

ConsoleMethod(ShapeBase, getShapeName, const char*, 2, 2)
{
   const char* name = object->getShapeName();
   // A null name becomes empty text, since the result is returned to the console as a string.
   return name ? name : "";
}

ConsoleMethod(ShapeBase, getSkinName, const char*, 2, 2)
{
   const char* name = object->getSkinName();
   return name ? name : "";
}
