// The three records of a zip volume that the engine reads and writes: the local file header
// in front of each member's data, the central directory entry that describes each member,
// and the end-of-central-directory record that closes the volume. Numbers are little-endian
// at fixed offsets; each record is a fixed part followed by variable-length name, extra field
// and (central entry only) comment.
//
// A reader leaves the stream after the record's variable part on success; on a wrong
// signature, a short read or a name beyond the reader's limit it puts the stream back where
// the record began and fails.
#pragma once

#include "platform/types.h"

class Stream;

namespace Zip
{
/// Compression methods that the engine reads and writes.
enum Method : U16
{
   Stored = 0,
   Deflated = 8,
};

/// General-purpose flag bits.
enum Flags : U16
{
   FlagDataDescriptor = BIT(3), // sizes and CRC follow the data (local header holds zeros)
   FlagUTF8Names = BIT(11),
};

/// Longest member name, in bytes, accepted from a central entry and from a local header.
const U32 MaxCentralNameLength = 213;
const U32 MaxLocalNameLength = 225;

/// What a local header and a central entry both say of a member, stored in both records in
/// this order (from the local header's byte 4, the central entry's byte 6), with the name
/// length between uncompressedSize and extraLength.
struct MemberFields
{
   U16 versionNeeded = 20;
   U16 flags = 0;
   U16 method = Stored;
   U16 modTime = 0;
   U16 modDate = 0x21; // 1 January 1980, the first day a volume can name
   U32 crc = 0;
   U32 compressedSize = 0;
   U32 uncompressedSize = 0;
   U16 extraLength = 0;
};

struct LocalFileHeader : MemberFields
{
   static constexpr U32 Signature = 0x04034b50;
   static constexpr U32 FixedSize = 30;

   char name[MaxLocalNameLength + 1] = {};

   bool read(Stream& stream);
   bool write(Stream& stream) const;
};

struct CentralDirEntry : MemberFields
{
   static constexpr U32 Signature = 0x02014b50;
   static constexpr U32 FixedSize = 46;

   U16 versionMadeBy = 20;
   U16 commentLength = 0;
   U16 diskStart = 0;
   U16 internalAttributes = 0;
   U32 externalAttributes = 0;
   U32 localHeaderOffset = 0;
   char name[MaxCentralNameLength + 1] = {};

   /// Reads the entry. A name beyond MaxCentralNameLength still reads the whole entry (the
   /// stream ends after it) but sets nameTooLong and leaves name empty.
   bool read(Stream& stream);
   bool write(Stream& stream) const;

   bool nameTooLong = false;
};

struct EndOfCentralDir
{
   static constexpr U32 Signature = 0x06054b50;
   static constexpr U32 FixedSize = 22;

   U16 diskNumber = 0;
   U16 centralDirDisk = 0;
   U16 entriesOnDisk = 0;
   U16 totalEntries = 0;
   U32 centralDirSize = 0;
   U32 centralDirOffset = 0;
   U16 commentLength = 0;

   bool read(Stream& stream);
   bool write(Stream& stream) const;
};

/// The CRC that a zip volume stores for a member: the inverted CRC-32 of its bytes. Pass the
/// previous result as running to continue over more bytes.
U32 memberCrc(const void* data, U32 size, U32 running = 0);
} // namespace Zip
