// zphParamData: the base of the constituent-effect datablocks that carry parameters only (a
// damage amount, a clip name, a shake's frequency) and own no world object. Each kind lists its
// fields once, as rows: the script name, the console type, where the value sits and how it goes
// on the wire. Declaring the fields, sending them and reading them back all walk that one list;
// a kind whose wire form depends on its values (a flag that decides whether more follows) adds
// that part after the rows in its own packData / unpackData.
//
// A value the wire form cannot hold (an enumeration beyond its labels, a count past the bits)
// marks the received datablock bad; its client preload then fails with
// "Invalid packet <Class>::unpackData()" and the connection's datablock transfer ends.
#pragma once

#include "console/consoleTypes.h"
#include "game/gameBase.h"
#include "zph/zphEffectDefs.h"

class BitStream;

/// How one field travels. None: the field stays on the server (or is an alias of another row).
enum class zphParamWire : U8
{
   None,
   Str,    ///< the stream's string form, at most 255 characters; read back interned
   F32,    ///< the 32 bits of the float
   S8,     ///< one byte, read back sign-extended
   Bool8,  ///< one byte, read back as != 0
   U32,    ///< 32 bits
   Flag,   ///< one bit
   Colour, ///< four bytes, channel * 255 + 0.5 truncated (clamped), read back / 255
   Point,  ///< three F32
};

struct zphParamField
{
   enum Flags : U8
   {
      NoSubstitutions = 1, ///< the field refuses "$$" statements
   };
   const char* name;
   const S32* type; ///< the console type id (its global is set at start-up)
   S32 offset;
   zphParamWire wire;
   const EnumTable* table;
   U8 flags;
};

struct zphParamRows
{
   const zphParamField* fields;
   U32 count;
};

class zphParamData : public GameBaseData, public zphEffectDefs
{
   typedef GameBaseData Parent;

public:
   zphParamData() = default;
   /// A temporary copy for substitutions: the bases' part; the kind copies its own fields.
   zphParamData(const zphParamData& source, bool clone) : GameBaseData(source, clone) {}
   DECLARE_CONOBJECT(zphParamData);
   bool allowSubstitutions() const override { return true; }

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;

   /// The kind's field rows, in declaration and wire order (none in the base).
   virtual zphParamRows getRows() const { return zphParamRows{nullptr, 0}; }
   /// A substituted copy's values checked as onAdd checks the declared ones; false refuses the
   /// copy (its effect does not start). Nothing to check in the base.
   virtual bool checkCopy() { return true; }
   bool isBadPacket() const { return mBadPacket; }

protected:
   /// Declares the rows as fields (from a kind's registerFields).
   static void registerRows(const zphParamRows& rows);
   /// Marks a received datablock bad (a value its wire form cannot hold).
   void setBadPacket() { mBadPacket = true; }
   /// Marks it bad when the stream ran out (after a kind's own reads).
   void checkStream(const BitStream* stream);

private:
   bool mBadPacket = false;
};

/// The rows of a kind: a static array of zphParamField.
template <U32 N> zphParamRows zphMakeRows(const zphParamField (&fields)[N])
{
   return zphParamRows{fields, N};
}

/// The common parts of a parameter kind's class: its copy, rows and field declaration.
#define ZPH_PARAM_KIND(className, fieldsStruct)                                                     \
public:                                                                                             \
   className() = default;                                                                           \
   className(const className& source, bool clone) : zphParamData(source, clone), fieldsStruct(source) {} \
   DECLARE_CONOBJECT(className);                                                                    \
   static void registerFields() { GameBaseData::registerFields(); registerRows(rows()); }           \
   static zphParamRows rows();                                                                      \
   zphParamRows getRows() const override { return rows(); }

/// Reads one byte of a received datablock as a boolean (!= 0).
bool zphReadBool8(BitStream* stream);
