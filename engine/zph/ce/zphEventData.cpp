// The event datablocks: their field rows and the collision event's trigger bit on the wire.
#include "zph/ce/zphEventData.h"

#include "core/bitStream.h"

// Registers five event datablocks with the console and describes their fields as tables. Each
// rows() pairs a script field name with its console type, its offset in the class and the form it
// takes on the wire, and builds its table once, on the first call. The collision event goes beyond
// its table: its packData and unpackData run the parent's part first and then handle the trigger
// bit, which depends on a flag from that part.
IMPLEMENT_CO_DATABLOCK(zphConsoleMessageData);
ConsoleDatablockType(zphConsoleMessageData)
IMPLEMENT_CO_DATABLOCK(zphScriptEventData);
ConsoleDatablockType(zphScriptEventData)
IMPLEMENT_CO_DATABLOCK(zphDamageData);
ConsoleDatablockType(zphDamageData)
IMPLEMENT_CO_DATABLOCK(zphAreaDamageData);
ConsoleDatablockType(zphAreaDamageData)
IMPLEMENT_CO_DATABLOCK(zphCollisionEventData);
ConsoleDatablockType(zphCollisionEventData)

zphParamRows zphConsoleMessageData::rows()
{
   typedef zphConsoleMessageData D;
   static const zphParamField fields[] = {
      {"message", &TypeString, Offset(message, D), zphParamWire::Str, nullptr, 0},
   };
   return zphMakeRows(fields);
}

zphParamRows zphScriptEventData::rows()
{
   typedef zphScriptEventData D;
   static const zphParamField fields[] = {
      {"methodName", &TypeString, Offset(methodName, D), zphParamWire::Str, nullptr, 0},
      {"scriptData", &TypeString, Offset(scriptData, D), zphParamWire::Str, nullptr, 0},
   };
   return zphMakeRows(fields);
}

zphParamRows zphDamageData::rows()
{
   typedef zphDamageData D;
   // Each wire form has to agree with the member's C++ type as well as the console type, since the
   // row reaches the member only through its offset.
   static const zphParamField fields[] = {
      {"label", &TypeString, Offset(label, D), zphParamWire::Str, nullptr, 0},
      {"flavor", &TypeString, Offset(flavor, D), zphParamWire::Str, nullptr, 0},
      {"directDamage", &TypeF32, Offset(directDamage, D), zphParamWire::F32, nullptr, 0},
      {"directDamageRepeats", &TypeS8, Offset(directDamageRepeats, D), zphParamWire::S8, nullptr, 0},
      {"areaDamage", &TypeF32, Offset(areaDamage, D), zphParamWire::F32, nullptr, 0},
      {"areaDamageRadius", &TypeF32, Offset(areaDamageRadius, D), zphParamWire::F32, nullptr, 0},
      {"areaDamageImpulse", &TypeF32, Offset(areaDamageImpulse, D), zphParamWire::F32, nullptr, 0},
   };
   return zphMakeRows(fields);
}

zphParamRows zphAreaDamageData::rows()
{
   typedef zphAreaDamageData D;
   // Every row is None because this damage is dealt on the server; a field that a client comes to
   // need must be given a wire form here.
   static const zphParamField fields[] = {
      {"flavor", &TypeString, Offset(flavor, D), zphParamWire::None, nullptr, 0},
      {"damage", &TypeF32, Offset(damage, D), zphParamWire::None, nullptr, 0},
      {"radius", &TypeF32, Offset(radius, D), zphParamWire::None, nullptr, 0},
      {"impulse", &TypeF32, Offset(impulse, D), zphParamWire::None, nullptr, 0},
      {"notifyDamageSource", &TypeBool, Offset(notifyDamageSource, D), zphParamWire::None, nullptr, 0},
      {"excludeConstraintObject", &TypeBool, Offset(excludeConstraintObject, D), zphParamWire::None, nullptr, 0},
   };
   return zphMakeRows(fields);
}

zphParamRows zphCollisionEventData::rows()
{
   typedef zphCollisionEventData D;
   // triggerBit is None because packData writes it by hand, and only when generateTrigger is set;
   // giving it a form here as well would send it twice.
   static const zphParamField fields[] = {
      {"methodName", &TypeString, Offset(methodName, D), zphParamWire::Str, nullptr, 0},
      {"scriptData", &TypeString, Offset(scriptData, D), zphParamWire::Str, nullptr, 0},
      {"generateTrigger", &TypeBool, Offset(generateTrigger, D), zphParamWire::Flag, nullptr, 0},
      {"triggerBit", &TypeS8, Offset(triggerBit, D), zphParamWire::None, nullptr, 0},
   };
   return zphMakeRows(fields);
}

void zphCollisionEventData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // The byte is left out when no trigger is wanted, so the reader must test the same flag to stay
   // in step with the stream.
   if (generateTrigger)
      stream->write(U8(triggerBit));
}

void zphCollisionEventData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   U8 bit = 0;
   // generateTrigger already holds the received value, since the parent's call has read it. Moving
   // this read above that call would test a stale flag.
   if (generateTrigger)
      stream->read(&bit);
   // The trip through U8 keeps the sign: -1 travels as 255 and comes back as -1. Without a trigger
   // the bit becomes 0, whatever the sender had set.
   triggerBit = S8(bit);
   checkStream(stream);
}
