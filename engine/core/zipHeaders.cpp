#include "core/zipHeaders.h"
#include "core/stream.h"
#include "platform/platform.h"
#include <zlib.h>

namespace
{
U16 getU16(const U8* p) { return U16(p[0] | (p[1] << 8)); }
U32 getU32(const U8* p) { return U32(p[0]) | (U32(p[1]) << 8) | (U32(p[2]) << 16) | (U32(p[3]) << 24); }
void putU16(U8* p, U16 v)
{
   p[0] = U8(v);
   p[1] = U8(v >> 8);
}
void putU32(U8* p, U32 v)
{
   for (U32 i = 0; i < 4; i++)
      p[i] = U8(v >> (8 * i));
}

/// A read that delivered every byte asked for. Streams differ in how a short read shows (a
/// file stream returns true and sets end-of-stream), so both the result and the status count.
bool readExact(Stream& stream, U32 n, void* dst)
{
   return stream.read(n, dst) && stream.getStatus() == StreamOk;
}

/// Skips n bytes by seeking; fails when that would pass the end of the stream.
bool skip(Stream& stream, U32 n)
{
   const U64 target = U64(stream.getPosition()) + n;
   if (target > stream.getStreamSize())
      return false;
   return stream.setPosition(U32(target));
}

/// Reads a fixed part of `size` bytes that starts with `signature`.
bool readFixed(Stream& stream, U32 signature, U8* fixed, U32 size)
{
   return readExact(stream, size, fixed) && getU32(fixed) == signature;
}

/// Reads the fields both member records share, 26 bytes from `p`; returns the name length
/// stored among them.
U16 getMemberFields(const U8* p, Zip::MemberFields& m)
{
   m.versionNeeded = getU16(p);
   m.flags = getU16(p + 2);
   m.method = getU16(p + 4);
   m.modTime = getU16(p + 6);
   m.modDate = getU16(p + 8);
   m.crc = getU32(p + 10);
   m.compressedSize = getU32(p + 14);
   m.uncompressedSize = getU32(p + 18);
   m.extraLength = getU16(p + 24);
   return getU16(p + 22);
}

/// Writes the fields both member records share, 26 bytes at `p`. The extra field length is
/// written as 0: a record is written without its extra field.
void putMemberFields(U8* p, const Zip::MemberFields& m, U16 nameLength)
{
   putU16(p, m.versionNeeded);
   putU16(p + 2, m.flags);
   putU16(p + 4, m.method);
   putU16(p + 6, m.modTime);
   putU16(p + 8, m.modDate);
   putU32(p + 10, m.crc);
   putU32(p + 14, m.compressedSize);
   putU32(p + 18, m.uncompressedSize);
   putU16(p + 22, nameLength);
   putU16(p + 24, 0);
}

/// Puts the stream back at the record's start and reports failure.
bool fail(Stream& stream, U32 start)
{
   stream.setPosition(start);
   return false;
}
} // namespace

namespace Zip
{
bool LocalFileHeader::read(Stream& stream)
{
   const U32 start = stream.getPosition();
   U8 fixed[FixedSize];
   if (!readFixed(stream, Signature, fixed, FixedSize))
      return fail(stream, start);
   const U16 nameLength = getMemberFields(fixed + 4, *this);
   if (nameLength > MaxLocalNameLength || !readExact(stream, nameLength, name) || !skip(stream, extraLength))
      return fail(stream, start);
   name[nameLength] = 0;
   return true;
}

bool LocalFileHeader::write(Stream& stream) const
{
   const U32 nameLength = U32(Platform::strlen(name));
   U8 fixed[FixedSize];
   putU32(fixed, Signature);
   putMemberFields(fixed + 4, *this, U16(nameLength));
   return stream.write(FixedSize, fixed) && stream.write(nameLength, name);
}

bool CentralDirEntry::read(Stream& stream)
{
   const U32 start = stream.getPosition();
   U8 fixed[FixedSize];
   if (!readFixed(stream, Signature, fixed, FixedSize))
      return fail(stream, start);
   versionMadeBy = getU16(fixed + 4);
   const U16 nameLength = getMemberFields(fixed + 6, *this);
   commentLength = getU16(fixed + 32);
   diskStart = getU16(fixed + 34);
   internalAttributes = getU16(fixed + 36);
   externalAttributes = getU32(fixed + 38);
   localHeaderOffset = getU32(fixed + 42);

   nameTooLong = nameLength > MaxCentralNameLength;
   if (nameTooLong)
   {
      name[0] = 0;
      if (!skip(stream, nameLength))
         return fail(stream, start);
   }
   else
   {
      if (!readExact(stream, nameLength, name))
         return fail(stream, start);
      name[nameLength] = 0;
   }
   if (!skip(stream, U32(extraLength) + commentLength))
      return fail(stream, start);
   return true;
}

bool CentralDirEntry::write(Stream& stream) const
{
   const U32 nameLength = U32(Platform::strlen(name));
   U8 fixed[FixedSize];
   putU32(fixed, Signature);
   putU16(fixed + 4, versionMadeBy);
   putMemberFields(fixed + 6, *this, U16(nameLength));
   putU16(fixed + 32, 0);
   putU16(fixed + 34, diskStart);
   putU16(fixed + 36, internalAttributes);
   putU32(fixed + 38, externalAttributes);
   putU32(fixed + 42, localHeaderOffset);
   return stream.write(FixedSize, fixed) && stream.write(nameLength, name);
}

bool EndOfCentralDir::read(Stream& stream)
{
   const U32 start = stream.getPosition();
   U8 fixed[FixedSize];
   if (!readFixed(stream, Signature, fixed, FixedSize))
      return fail(stream, start);
   diskNumber = getU16(fixed + 4);
   centralDirDisk = getU16(fixed + 6);
   entriesOnDisk = getU16(fixed + 8);
   totalEntries = getU16(fixed + 10);
   centralDirSize = getU32(fixed + 12);
   centralDirOffset = getU32(fixed + 16);
   commentLength = getU16(fixed + 20);
   if (!skip(stream, commentLength))
      return fail(stream, start);
   return true;
}

bool EndOfCentralDir::write(Stream& stream) const
{
   U8 fixed[FixedSize];
   putU32(fixed, Signature);
   putU16(fixed + 4, diskNumber);
   putU16(fixed + 6, centralDirDisk);
   putU16(fixed + 8, entriesOnDisk);
   putU16(fixed + 10, totalEntries);
   putU32(fixed + 12, centralDirSize);
   putU32(fixed + 16, centralDirOffset);
   putU16(fixed + 20, 0);
   return stream.write(FixedSize, fixed);
}

U32 memberCrc(const void* data, U32 size, U32 running)
{
   return U32(crc32(running, static_cast<const Bytef*>(data), size));
}
} // namespace Zip
