// The parameter-only effect datablocks: what script reads back from a declaration, their
// pointer types, and their network form read by a fresh datablock of the class (as a client
// receives it), crafted bytes included. Every kind of this family is played by an adapter.
#include "kitTest.h"

#include "console/consoleTypes.h"
#include "zph/ce/zphAnimData.h"
#include "zph/ce/zphEventData.h"
#include "zph/ce/zphGuiData.h"
#include "zph/ce/zphMultiLightData.h"
#include "zph/ce/zphPuppetData.h"
#include "zph/ce/zphWorldParamData.h"
#include "zph/zphEffectWrapper.h"

#include <memory>

namespace
{
// Most tests declare a datablock in script, pack it, and read the bytes into a new object of the
// same class. The crafted cases write the stream by hand and use the same reading path.
class ParamDataTest : public KitTest
{
protected:
   /// The datablock's packed bytes (a stream outside any writer scope).
   static std::vector<U8> packed(SimDataBlock* data, U32* bits = nullptr)
   {
      // The buffer is larger than any datablock declared here needs, and is cut to the used length
      // below.
      std::vector<U8> bytes(4096);
      BitStream out(bytes.data(), S32(bytes.size()));
      data->packData(&out);
      // The bit position is exact, where the byte length is rounded, so tests that count single
      // flags must use this value.
      if (bits)
         *bits = U32(out.getBitPosition());
      bytes.resize(out.getPosition() + 1);
      return bytes;
   }

   /// A fresh datablock of the class, unpacked from the bytes and preloaded as a client does;
   /// the preload's error text in *error.
   template <class T> static std::unique_ptr<T> received(const std::vector<U8>& bytes, std::string* error = nullptr)
   {
      // The object is never registered, so it has no name and cannot be found from script. The
      // caller owns it.
      std::unique_ptr<T> data(new T);
      // The stream takes a writable buffer and the argument is const, so it reads from a private
      // copy.
      std::vector<U8> copy = bytes;
      BitStream in(copy.data(), S32(copy.size()));
      // unpackData returns nothing. A bad packet shows up only when the preload that follows
      // fails, so the two calls must stay in this order.
      data->unpackData(&in);
      // Starting empty means a preload that fails without writing a text yields "" and not stray
      // memory.
      char buffer[256] = "";
      const bool loaded = data->preload(false, buffer);
      if (error)
         *error = loaded ? "" : buffer;
      return data;
   }

   // Null when the name is missing and also when the object is of another class.
   template <class T> static T* declared(const char* name) { return dynamic_cast<T*>(Sim::findObject(name)); }

   /// The bits a datablock of the class with no fields set writes beyond its base's.
   template <class T> static U32 ownBits(T* data)
   {
      // Subtracting a default base's size leaves the bits of the class itself. This holds only
      // while the datablock passed in sets no base field such as category, since that could change
      // the base's share.
      GameBaseData base;
      U32 baseBits = 0, bits = 0;
      packed(&base, &baseBits);
      packed(data, &bits);
      return bits - baseBits;
   }
};

// One script expression and the text it must evaluate to.
struct Readback
{
   const char* expression;
   const char* expected;
};

TEST_F(ParamDataTest, DeclarationsReadBackAsScriptWroteThem)
{
   // Blocks that set only category leave the fields of their own class alone, so their rows below
   // show defaults.
   run(R"(
datablock zphAnimClipData(Clip) { ignoreCorpse = true; };
datablock zphAnimClipData(Living) { ignoreLiving = 1; };
datablock zphPlayerMovementData(MoveUnset) { category = "kit"; };
datablock zphPlayerMovementData(MoveMult) { movementOp = "mult"; };
datablock zphPhysicalZoneData(Zone) { forceType = "cylinder"; };
datablock zphCameraShakeData(Shake) { category = "kit"; };
datablock zphPlayerPuppetData(PlayerPup) { category = "kit"; };
datablock zphCameraPuppetData(CameraPup) { category = "kit"; };
datablock zphMachineGunData(Gun) { category = "kit"; };
datablock zphDamageData(Hit) { category = "kit"; };
datablock zphGuiTextData(Text) { color = "0.5 0.25 0.1 1"; };
)");
   // Some fields have two names for one value: setting ignoreCorpse is read through
   // ignoreDisabled, and ignoreLiving through ignoreEnabled. Enum texts may be written in a second
   // form but read back in one, so "mult" gives "multiply" and "cylinder" gives "cylindrical". An
   // unset movement reads as the largest F32 in each component.
   const Readback rows[] = {
      {"Clip.ignoreDisabled SPC Clip.ignoreLiving SPC Clip.transitionTime", "1 0 0.12"},
      {"Living.ignoreEnabled SPC Living.ignoreCorpse", "1 0"},
      {"MoveUnset.movement", "3.40282e+38 3.40282e+38 3.40282e+38"},
      {"MoveUnset.movementOp", "multiply"},
      {"MoveMult.movementOp", "multiply"},
      {"Zone.forceType", "cylindrical"},
      {"Shake.frequency SPC Shake.amplitude SPC Shake.radius SPC Shake.falloff", "10 10 10 1 1 1 10 10"},
      {"CameraPup.networking", "16"},
      {"PlayerPup.networking", "1"},
      {"Gun.roundsPerMinute", "60"},
      {"Hit.directDamageRepeats SPC Hit.label", "1 "},
      {"Text.color", "0.5 0.25 0.1 1"},
   };
   for (const Readback& row : rows)
      EXPECT_EQ(eval(row.expression), row.expected) << row.expression;
}

TEST_F(ParamDataTest, TheClipsByteFollowsEveryBooleanAndTheAliases)
{
   run("datablock zphAnimClipData(Clip) { ignoreCorpse = true; lockAnimation = true; };");
   zphAnimClipData* clip = declared<zphAnimClipData>("Clip");
   ASSERT_NE(clip, nullptr);
   // The corpse name sets the same bit as ignoreDisabled, and no other bit than the two declared
   // may appear.
   EXPECT_EQ(clip->flags, zphAnimClipData::IgnoreDisabled | zphAnimClipData::LockAnimation);
   // Writing fields after the declaration must update the flags at once. Clearing ignoreDisabled
   // removes the bit that was set through ignoreCorpse.
   run("Clip.ignoreDisabled = false; Clip.ignoreThirdPerson = true;");
   EXPECT_EQ(clip->flags, zphAnimClipData::LockAnimation | zphAnimClipData::IgnoreThirdPerson);
   // The separate booleans must be rebuilt on arrival, not only the packed byte.
   std::unique_ptr<zphAnimClipData> arrived = received<zphAnimClipData>(packed(clip));
   EXPECT_FALSE(arrived->ignoreDisabled);
   EXPECT_TRUE(arrived->lockAnimation);
   EXPECT_TRUE(arrived->ignoreThirdPerson);
   // The second argument asks for a temporary clone, which must carry the booleans over as well.
   zphAnimClipData copy(*clip, true);
   EXPECT_TRUE(copy.isTempClone());
   EXPECT_TRUE(copy.lockAnimation && copy.ignoreThirdPerson && !copy.ignoreDisabled);
}

TEST_F(ParamDataTest, PointerTypesTakeOneDatablockOfTheirClass)
{
   run("datablock zphDamageData(Hit) { category = \"kit\"; }; datablock zphCameraShakeData(Shake) { category = \"kit\"; };");
   // The console type is called directly, so the pointer can be a local variable and need not be a
   // registered field.
   ConsoleBaseType* type = ConsoleBaseType::getType(TypezphDamageDataPtr);
   ASSERT_NE(type, nullptr);
   zphDamageData* pointer = nullptr;
   const char* hit[] = {"Hit"};
   type->setData(&pointer, 1, hit, nullptr, 0);
   EXPECT_EQ(pointer, declared<zphDamageData>("Hit"));
   EXPECT_STREQ(type->getData(&pointer, nullptr, 0), "Hit");

   const char* shake[] = {"Shake"};
   zphDamageData* other = nullptr;
   // The object exists but is of the wrong class, so the refusal comes from the type check and not
   // from a failed lookup.
   type->setData(&other, 1, shake, nullptr, 0);
   EXPECT_EQ(other, nullptr);
   EXPECT_TRUE(printed("Object 'Shake' is not a member of the 'zphDamageData' data block class"));
   // Both names are valid for this type, so only the number of arguments can cause the refusal.
   const char* two[] = {"Hit", "Hit"};
   type->setData(&other, 2, two, nullptr, 0);
   EXPECT_TRUE(printed("Cannot set multiple args to a single pointer."));
   EXPECT_EQ(other, nullptr);
}

TEST_F(ParamDataTest, TheWireCarriesWhatTheFormSaysAndNoMore)
{
   run(R"(
datablock zphGuiTextData(Text) { text = "x"; color = "0.5 0.25 0.1 1"; };
datablock zphCollisionEventData(NoTrigger) { triggerBit = 7; };
datablock zphCollisionEventData(Trigger) { generateTrigger = true; triggerBit = -3; };
datablock zphPlayerMovementData(AddOnly) { movementOp = "add"; speedBias = 2; };
datablock zphPlayerMovementData(Moved) { movement = "1 2 3"; movementOp = "replace"; };
datablock zphAreaDamageData(Area) { damage = 5; radius = 3; flavor = "fire"; notifyDamageSource = true; };
datablock zphFootSwitchData(All) { overrideAll = true; overrideDecals = true; };
datablock zphFootSwitchData(Some) { overrideSounds = true; };
datablock zphDamageData(Hit) { directDamageRepeats = -2; directDamage = 1.5; };
)");
   std::unique_ptr<zphGuiTextData> text = received<zphGuiTextData>(packed(declared<zphGuiTextData>("Text")));
   // Each channel is rounded to the nearest of 255 steps: 0.5 becomes 128, 0.25 is 63.75 and
   // becomes 64, and 0.1 is about 25.5 and becomes 26.
   EXPECT_FLOAT_EQ(text->color.red, 128 / 255.0f);
   EXPECT_FLOAT_EQ(text->color.green, 64 / 255.0f);
   EXPECT_FLOAT_EQ(text->color.blue, 26 / 255.0f);
   EXPECT_FLOAT_EQ(text->color.alpha, 1.0f);

   // The bit number is sent only with generateTrigger, so the 7 is lost and the reader has 0. When
   // sent it keeps its sign, as -3 shows.
   EXPECT_EQ(received<zphCollisionEventData>(packed(declared<zphCollisionEventData>("NoTrigger")))->triggerBit, 0);
   EXPECT_EQ(received<zphCollisionEventData>(packed(declared<zphCollisionEventData>("Trigger")))->triggerBit, -3);

   std::unique_ptr<zphPlayerMovementData> add = received<zphPlayerMovementData>(packed(declared<zphPlayerMovementData>("AddOnly")));
   // The operation travels with the movement. With no movement set, "add" is not sent and the
   // reader keeps its default of multiply, while speedBias arrives regardless.
   EXPECT_EQ(add->movementOp, zphPlayerMovementFields::OpMultiply);
   EXPECT_FALSE(add->hasMovement());
   EXPECT_EQ(add->speedBias, 2.0f);
   std::unique_ptr<zphPlayerMovementData> moved = received<zphPlayerMovementData>(packed(declared<zphPlayerMovementData>("Moved")));
   EXPECT_EQ(moved->movementOp, zphPlayerMovementFields::OpReplace);
   EXPECT_EQ(moved->movement, Point3F(1, 2, 3));

   std::unique_ptr<zphAreaDamageData> area = received<zphAreaDamageData>(packed(declared<zphAreaDamageData>("Area")));
   // None of the area damage fields cross the wire, so a client has defaults for all four although
   // the server's are set. The zero bit count below confirms that nothing is written.
   EXPECT_EQ(area->damage, 0.0f);
   EXPECT_EQ(area->radius, 0.0f);
   EXPECT_STREQ(area->flavor, "");
   EXPECT_FALSE(area->notifyDamageSource);
   EXPECT_EQ(ownBits(declared<zphAreaDamageData>("Area")), 0u);

   // With overrideAll set, one bit is the whole form, and the decal flag behind it is dropped.
   // Without it, that bit is followed by three more, which makes four.
   EXPECT_EQ(ownBits(declared<zphFootSwitchData>("All")), 1u);
   EXPECT_EQ(ownBits(declared<zphFootSwitchData>("Some")), 4u);
   std::unique_ptr<zphFootSwitchData> all = received<zphFootSwitchData>(packed(declared<zphFootSwitchData>("All")));
   EXPECT_TRUE(all->overrideAll);
   EXPECT_FALSE(all->overrideDecals);

   std::unique_ptr<zphDamageData> hit = received<zphDamageData>(packed(declared<zphDamageData>("Hit")));
   EXPECT_EQ(hit->directDamageRepeats, -2);
   EXPECT_EQ(hit->directDamage, 1.5f);
}

TEST_F(ParamDataTest, CraftedBytesMarkTheDatablockBad)
{
   // movementOp 3 after the movement flag and point.
   GameBaseData base;
   // The packet is built by hand in the order the reader expects, on top of a genuine base form,
   // so that only the last value is out of place.
   std::vector<U8> bytes(256);
   BitStream out(bytes.data(), S32(bytes.size()));
   base.packData(&out);
   out.write(1.0f);
   out.writeFlag(true);
   for (int i = 0; i < 3; i++)
      out.write(0.0f);
   // Two bits can hold 0 to 3, so the reader itself must refuse a value that fits the field but
   // names no operation.
   out.writeInt(3, 2);
   bytes.resize(out.getPosition() + 1);
   std::string error;
   received<zphPlayerMovementData>(bytes, &error);
   EXPECT_EQ(error, "Invalid packet zphPlayerMovementData::unpackData()");

   // A camera shake cut short.
   run("datablock zphCameraShakeData(Shake) { category = \"kit\"; };");
   std::vector<U8> shake = packed(declared<zphCameraShakeData>("Shake"));
   // Half the bytes leaves the reader without data partway through. It must report this instead of
   // keeping the fields it had already read.
   shake.resize(shake.size() / 2);
   received<zphCameraShakeData>(shake, &error);
   EXPECT_EQ(error, "Invalid packet zphCameraShakeData::unpackData()");
}

TEST_F(ParamDataTest, TheMachineGunKeepsOnlyANetworkedProjectile)
{
   run("datablock ProjectileData(Shot) { category = \"kit\"; }; datablock zphMachineGunData(Gun) { projectile = Shot; roundsPerMinute = 120; };");
   zphMachineGunData* gun = declared<zphMachineGunData>("Gun");
   ASSERT_NE(gun, nullptr);
   std::unique_ptr<zphMachineGunData> arrived = received<zphMachineGunData>(packed(gun));
   // Both sides live in one simulation, so the id that was sent resolves to the very same object.
   EXPECT_EQ(arrived->projectile, gun->projectile);
   EXPECT_EQ(arrived->roundsPerMinute, 120);

   // An id naming a datablock of another class leaves null.
   run("datablock zphDamageData(Hit) { category = \"kit\"; };");
   GameBaseData base;
   std::vector<U8> bytes(256);
   BitStream out(bytes.data(), S32(bytes.size()));
   base.packData(&out);
   out.writeFlag(true);
   // Ids are sent as 13-bit offsets from the first datablock id. This one is valid and resolves,
   // but to a zphDamageData, so the class check has to drop it.
   out.writeInt(declared<zphDamageData>("Hit")->getId() - DataBlockObjectIdFirst, 13);
   out.write(U32(60));
   bytes.resize(out.getPosition() + 1);
   EXPECT_EQ(received<zphMachineGunData>(bytes)->projectile, nullptr);
}

TEST_F(ParamDataTest, EveryKindIsPlayedAndAnotherDatablockIsNot)
{
   const char* kinds[] = {"zphAnimClipData",     "zphAnimLockData",        "zphAreaDamageData", "zphCameraPuppetData",
                          "zphCameraShakeData",  "zphCollisionEventData",  "zphConsoleMessageData",
                          "zphDamageData",       "zphFootSwitchData",      "zphPlayerMovementData",
                          "zphPlayerPuppetData", "zphScriptEventData",     "zphGuiControllerData",
                          "zphGuiTextData",      "zphPhraseEffectData"};
   // The kind is part of both names, so the declarations of all rounds can exist side by side.
   for (const char* kind : kinds)
   {
      run(std::string("datablock ") + kind + "(E_" + kind + ") { category = \"kit\"; };");
      run(std::string("datablock zphEffectWrapperData(W_") + kind + ") { effect = E_" + kind + "; };");
      zphEffectWrapperData* wrapper = declared<zphEffectWrapperData>((std::string("W_") + kind).c_str());
      // A failed assertion ends the whole test, so the kinds after it go unchecked; the
      // expectation below lets the loop go on.
      ASSERT_NE(wrapper, nullptr) << kind;
      EXPECT_NE(wrapper->getDescriptor(), nullptr) << kind;
   }
   run("datablock AudioDescription(QuarryDesc) { volume = 1; };"
       "datablock zphEffectWrapperData(WA) { effect = QuarryDesc; };");
   // The message ends with the number of registered adapters. Reading it from the registry keeps
   // the expected text right when an adapter is added.
   const S32 count = S32(zphEffectAdapterDesc::getRegistry()->size());
   EXPECT_TRUE(printed("zphEffectAdapterDesc::identifyEffect() -- effect QuarryDesc has an undefined type. -- " +
                       std::to_string(count)));
}
} // namespace

namespace
{
TEST_F(ParamDataTest, MultiLightSlotsArriveUpToTheLastLightSet)
{
   run(R"(
datablock zphDamageData(LightA) { category = "kit"; };
datablock zphDamageData(LightC) { category = "kit"; };
datablock zphMultiLightData(Lights) { lights[0] = LightA; lights[2] = LightC; };
)");
   zphMultiLightData* lights = declared<zphMultiLightData>("Lights");
   ASSERT_NE(lights, nullptr);
   std::unique_ptr<zphMultiLightData> arrived = received<zphMultiLightData>(packed(lights));
   // The gap at index 1 must stay a gap: the light at index 2 keeps its slot and does not move
   // down.
   EXPECT_EQ(arrived->lights[0], lights->lights[0]);
   EXPECT_EQ(arrived->lights[1], nullptr);
   EXPECT_EQ(arrived->lights[2], lights->lights[2]);
   EXPECT_EQ(arrived->lights[3], nullptr);
   // Three bits hold the count of 3, then slots 0 and 2 take a flag and a 13-bit id each, and the
   // empty slot 1 takes only its flag, 32 bits in all. Slot 3 lies past the count and costs
   // nothing.
   EXPECT_EQ(ownBits(lights), 3u + 1 + 13 + 1 + 1 + 13);

   // A count of five slots is refused.
   GameBaseData base;
   std::vector<U8> bytes(256);
   BitStream out(bytes.data(), S32(bytes.size()));
   base.packData(&out);
   // Three bits can carry counts up to 7, so the reader must check the count before it fills slots
   // by index.
   out.writeInt(5, 3);
   bytes.resize(out.getPosition() + 1);
   std::string error;
   received<zphMultiLightData>(bytes, &error);
   EXPECT_EQ(error, "Invalid packet zphMultiLightData::unpackData()");
}
} // namespace
