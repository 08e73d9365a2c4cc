// The parameter-only effect datablocks' shared part: declaring, sending and reading the rows.
#include "zph/ce/zphParamData.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "core/color.h"
#include "core/stringTable.h"
#include "math/mPoint.h"
#include "zph/zphWire.h"

#include <cstdio>

// Moves the fields of parameter datablocks between script, memory and the network by walking one
// table of rows that each kind supplies. packData and unpackData visit the same rows in the same
// order, so their two switches must agree on every wire form. Read failures are remembered in a
// flag, because unpackData has no return value, and client preload turns that flag into an error.
IMPLEMENT_CO_DATABLOCK(zphParamData);

bool zphReadBool8(BitStream* stream)
{
   // Starting at 0 makes a read that stores nothing give false. Comparing with 0 turns a byte such
   // as 2 into a proper true, where copying it into a bool would not be valid.
   U8 value = 0;
   stream->read(&value);
   return value != 0;
}

void zphParamData::registerRows(const zphParamRows& rows)
{
   for (U32 i = 0; i < rows.count; i++)
   {
      const zphParamField& row = rows.fields[i];
      // The type is reached through a pointer and read only now, because a row table may be built
      // before the console type ids are assigned.
      addField(row.name, *row.type, row.offset, 1, row.table);
      if (row.flags & zphParamField::NoSubstitutions)
         disableFieldSubstitutions(row.name);
   }
}

void zphParamData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // getRows is virtual, so this base method sees the concrete kind's rows.
   const zphParamRows rows = getRows();
   // Row offsets count from the start of the whole object, so the base address is taken from the
   // ConsoleObject part; unpackData must compute it the same way.
   U8* base = reinterpret_cast<U8*>(static_cast<ConsoleObject*>(this));
   for (U32 i = 0; i < rows.count; i++)
   {
      void* value = base + rows.fields[i].offset;
      switch (rows.fields[i].wire)
      {
         case zphParamWire::None:
            break;
         case zphParamWire::Str:
            stream->writeString(*static_cast<StringTableEntry*>(value), 255);
            break;
         case zphParamWire::F32:
            stream->write(*static_cast<F32*>(value));
            break;
         case zphParamWire::S8:
            // The raw byte is sent: -1 travels as 255, and the cast to S8 in unpackData makes it
            // -1 again.
            stream->write(*static_cast<U8*>(value));
            break;
         case zphParamWire::Bool8:
            stream->write(U8(*static_cast<bool*>(value) ? 1 : 0));
            break;
         case zphParamWire::U32:
            stream->write(U32(*static_cast<S32*>(value)));
            break;
         case zphParamWire::Flag:
            stream->writeFlag(*static_cast<bool*>(value));
            break;
         case zphParamWire::Colour:
            zphWriteColour(stream, *static_cast<ColorF*>(value));
            break;
         case zphParamWire::Point:
         {
            const Point3F& point = *static_cast<Point3F*>(value);
            stream->write(point.x);
            stream->write(point.y);
            stream->write(point.z);
            break;
         }
      }
   }
}

void zphParamData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   const zphParamRows rows = getRows();
   U8* base = reinterpret_cast<U8*>(static_cast<ConsoleObject*>(this));
   for (U32 i = 0; i < rows.count; i++)
   {
      void* value = base + rows.fields[i].offset;
      switch (rows.fields[i].wire)
      {
         case zphParamWire::None:
            break;
         case zphParamWire::Str:
            *static_cast<StringTableEntry*>(value) = stream->readSTString(true);
            break;
         case zphParamWire::F32:
            stream->read(static_cast<F32*>(value));
            break;
         case zphParamWire::S8:
         {
            U8 byte = 0;
            stream->read(&byte);
            *static_cast<S8*>(value) = S8(byte);
            break;
         }
         case zphParamWire::Bool8:
            *static_cast<bool*>(value) = zphReadBool8(stream);
            break;
         case zphParamWire::U32:
         {
            U32 word = 0;
            stream->read(&word);
            *static_cast<S32*>(value) = S32(word);
            break;
         }
         case zphParamWire::Flag:
            *static_cast<bool*>(value) = stream->readFlag();
            break;
         case zphParamWire::Colour:
            *static_cast<ColorF*>(value) = zphReadColour(stream);
            break;
         case zphParamWire::Point:
         {
            Point3F& point = *static_cast<Point3F*>(value);
            stream->read(&point.x);
            stream->read(&point.y);
            stream->read(&point.z);
            break;
         }
      }
   }
   // Tested once after all rows: a stream that ran out leaves some fields without real values, so
   // the whole datablock is marked.
   if (!stream->isValid())
      mBadPacket = true;
}

// Only ever sets the flag, so a kind can call this after its own reads without hiding an earlier
// failure.
void zphParamData::checkStream(const BitStream* stream)
{
   if (!stream->isValid())
      mBadPacket = true;
}

bool zphParamData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // The flag describes received data, so the server does not test it. getClassName puts the
   // concrete kind into the message.
   if (!server && mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet %s::unpackData()", getClassName());
      return false;
   }
   return true;
}
