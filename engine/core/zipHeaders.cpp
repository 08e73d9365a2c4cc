#include "core/zipHeaders.h"
#include "core/littleEndian.h"
#include "core/stream.h"
#include "platform/platform.h"
#include <zlib.h>

namespace
{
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
   return readExact(stream, size, fixed) && readU32LE(fixed) == signature;
}

/// Reads the fields both member records share, 26 bytes from `p`; returns the name length
/// stored among them.
U16 getMemberFields(const U8* p, Zip::MemberFields& m)
{
   m.versionNeeded = readU16LE(p);
   m.flags = readU16LE(p + 2);
   m.method = readU16LE(p + 4);
   m.modTime = readU16LE(p + 6);
   m.modDate = readU16LE(p + 8);
   m.crc = readU32LE(p + 10);
   m.compressedSize = readU32LE(p + 14);
   m.uncompressedSize = readU32LE(p + 18);
   m.extraLength = readU16LE(p + 24);
   return readU16LE(p + 22);
}

/// Writes the fields both member records share, 26 bytes at `p`. The extra field length is
/// written as 0: a record is written without its extra field.
void putMemberFields(U8* p, const Zip::MemberFields& m, U16 nameLength)
{
   writeU16LE(p, m.versionNeeded);
   writeU16LE(p + 2, m.flags);
   writeU16LE(p + 4, m.method);
   writeU16LE(p + 6, m.modTime);
   writeU16LE(p + 8, m.modDate);
   writeU32LE(p + 10, m.crc);
   writeU32LE(p + 14, m.compressedSize);
   writeU32LE(p + 18, m.uncompressedSize);
   writeU16LE(p + 22, nameLength);
   writeU16LE(p + 24, 0);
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
   writeU32LE(fixed, Signature);
   putMemberFields(fixed + 4, *this, U16(nameLength));
   return stream.write(FixedSize, fixed) && stream.write(nameLength, name);
}

bool CentralDirEntry::read(Stream& stream)
{
   const U32 start = stream.getPosition();
   U8 fixed[FixedSize];
   if (!readFixed(stream, Signature, fixed, FixedSize))
      return fail(stream, start);
   versionMadeBy = readU16LE(fixed + 4);
   const U16 nameLength = getMemberFields(fixed + 6, *this);
   commentLength = readU16LE(fixed + 32);
   diskStart = readU16LE(fixed + 34);
   internalAttributes = readU16LE(fixed + 36);
   externalAttributes = readU32LE(fixed + 38);
   localHeaderOffset = readU32LE(fixed + 42);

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
   writeU32LE(fixed, Signature);
   writeU16LE(fixed + 4, versionMadeBy);
   putMemberFields(fixed + 6, *this, U16(nameLength));
   writeU16LE(fixed + 32, 0);
   writeU16LE(fixed + 34, diskStart);
   writeU16LE(fixed + 36, internalAttributes);
   writeU32LE(fixed + 38, externalAttributes);
   writeU32LE(fixed + 42, localHeaderOffset);
   return stream.write(FixedSize, fixed) && stream.write(nameLength, name);
}

bool EndOfCentralDir::read(Stream& stream)
{
   const U32 start = stream.getPosition();
   U8 fixed[FixedSize];
   if (!readFixed(stream, Signature, fixed, FixedSize))
      return fail(stream, start);
   diskNumber = readU16LE(fixed + 4);
   centralDirDisk = readU16LE(fixed + 6);
   entriesOnDisk = readU16LE(fixed + 8);
   totalEntries = readU16LE(fixed + 10);
   centralDirSize = readU32LE(fixed + 12);
   centralDirOffset = readU32LE(fixed + 16);
   commentLength = readU16LE(fixed + 20);
   if (!skip(stream, commentLength))
      return fail(stream, start);
   return true;
}

bool EndOfCentralDir::write(Stream& stream) const
{
   U8 fixed[FixedSize];
   writeU32LE(fixed, Signature);
   writeU16LE(fixed + 4, diskNumber);
   writeU16LE(fixed + 6, centralDirDisk);
   writeU16LE(fixed + 8, entriesOnDisk);
   writeU16LE(fixed + 10, totalEntries);
   writeU32LE(fixed + 12, centralDirSize);
   writeU32LE(fixed + 16, centralDirOffset);
   writeU16LE(fixed + 20, 0);
   return stream.write(FixedSize, fixed);
}

U32 memberCrc(const void* data, U32 size, U32 running)
{
   return U32(crc32(running, static_cast<const Bytef*>(data), size));
}
} // namespace Zip
