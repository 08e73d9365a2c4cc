#include "core/zipAggregate.h"
#include "core/fileStream.h"
#include "console/console.h"
#include "platform/platform.h"

namespace
{
/// Longest full member name (volume directory, '/', member name), terminator included; the
/// resource manager splits and joins names in buffers of this size.
const U32 MaxFullName = 1024;
/// The most bytes deflate can make of one compressed byte.
const U64 MaxDeflateRatio = 1032;

/// Interns the first n characters of text (n may exceed the string table's insertn limit).
StringTableEntry internPart(const char* text, U32 n)
{
   char buf[MaxFullName];
   Platform::memcpy(buf, text, n);
   buf[n] = 0;
   return StringTable->insert(buf);
}
} // namespace

ZipAggregate::~ZipAggregate()
{
   Memory::free(mName);
}

void ZipAggregate::setName(const char* fileName)
{
   Memory::free(mName);
   mName = fileName ? Platform::strdup(fileName) : nullptr;
}

bool ZipAggregate::openAggregate(const char* fileName)
{
   setName(fileName);
   mMembers.clear();
   FileStream stream;
   const bool ok = fileName && stream.open(fileName, FileStream::Read) && readCentralDirectory(stream);
   stream.close();
   if (!ok)
      setName(nullptr);
   return ok;
}

bool ZipAggregate::isSafeMemberName(const char* name)
{
   if (!name || !*name || *name == '/' || Platform::strchr(name, ':'))
      return false;
   const char* part = name;
   for (;;)
   {
      const char* slash = Platform::strchr(part, '/');
      const size_t length = slash ? size_t(slash - part) : Platform::strlen(part);
      if (length == 0)
         return false;
      if (part[0] == '.' && (length == 1 || (length == 2 && part[1] == '.')))
         return false;
      if (!slash)
         return true;
      part = slash + 1;
   }
}

bool ZipAggregate::readCentralDirectory(Stream& stream)
{
   const U32 start = stream.getPosition();
   const U32 size = stream.getStreamSize();
   mMembers.clear();

   // The volume must end with its end record: an archive comment is not supported.
   Zip::EndOfCentralDir end;
   if (size < Zip::EndOfCentralDir::FixedSize || !stream.setPosition(size - Zip::EndOfCentralDir::FixedSize) ||
       !end.read(stream))
   {
      stream.setPosition(start);
      return false;
   }
   const U32 endOffset = size - Zip::EndOfCentralDir::FixedSize;
   const bool singleDisk = end.diskNumber == end.centralDirDisk && end.entriesOnDisk == end.totalEntries;
   const bool fits = U64(end.centralDirOffset) + end.centralDirSize <= endOffset &&
                     U64(end.totalEntries) * Zip::CentralDirEntry::FixedSize <= end.centralDirSize;
   if (!singleDisk || !fits || !stream.setPosition(end.centralDirOffset))
   {
      if (singleDisk && !fits)
         Con::errorf("ZipAggregate::readCentralDirectory: the central directory of '%s' lies outside the file.",
                     mName ? mName : "");
      stream.setPosition(start);
      return false;
   }

   const U64 directoryEnd = U64(end.centralDirOffset) + end.centralDirSize;
   for (U32 i = 0; i < end.totalEntries; i++)
   {
      Zip::CentralDirEntry entry;
      if (!entry.read(stream) || stream.getPosition() > directoryEnd)
      {
         mMembers.clear();
         stream.setPosition(start);
         return false;
      }
      enterMember(entry, end.centralDirOffset);
   }
   stream.setPosition(U32(directoryEnd));
   return true;
}

void ZipAggregate::enterMember(Zip::CentralDirEntry& entry, U32 centralDirOffset)
{
   const char* volume = mName ? mName : "";
   if (entry.nameTooLong)
   {
      Con::errorf("ZipAggregate::readCentralDirectory: refused a member of '%s': its name is longer than %u bytes.",
                  volume, Zip::MaxCentralNameLength);
      return;
   }
   const size_t nameLength = Platform::strlen(entry.name);
   if (nameLength && entry.name[nameLength - 1] == '/' && entry.compressedSize == 0 && entry.uncompressedSize == 0)
      return; // a directory

   for (char* c = entry.name; *c; c++)
      if (*c == '\\')
         *c = '/';
   if (!isSafeMemberName(entry.name))
   {
      Con::errorf("ZipAggregate::readCentralDirectory: refused member '%s' of '%s': its name leaves the volume's "
                  "directory.",
                  entry.name, volume);
      return;
   }
   if (entry.method != Zip::Deflated && entry.method != Zip::Stored)
      return;
   // Member data lies between its local header and the central directory.
   if (U64(entry.localHeaderOffset) + Zip::LocalFileHeader::FixedSize + entry.compressedSize > centralDirOffset)
   {
      Con::errorf("ZipAggregate::readCentralDirectory: refused member '%s' of '%s': its data lies outside the volume.",
                  entry.name, volume);
      return;
   }

   // A stored member holds its bytes, and deflate makes at most MaxDeflateRatio bytes of one
   // compressed byte (a 258-byte match in two bits): a larger size is corrupt, and readers size
   // their buffers by it.
   const U64 mostBytes = entry.method == Zip::Stored ? U64(entry.compressedSize)
                                                     : U64(entry.compressedSize) * MaxDeflateRatio + MaxDeflateRatio;
   if (entry.uncompressedSize > mostBytes)
   {
      Con::errorf("ZipAggregate::readCentralDirectory: refused member '%s' of '%s': %u bytes cannot hold %u.",
                  entry.name, volume, entry.compressedSize, entry.uncompressedSize);
      return;
   }

   // Full name: the volume name without its extension, '/', the member name.
   const char* volumeFile = Platform::strrchr(volume, '/');
   const char* dot = Platform::strrchr(volumeFile ? volumeFile : volume, '.');
   const size_t baseLength = dot ? size_t(dot - volume) : Platform::strlen(volume);
   if (baseLength + 1 + nameLength >= MaxFullName)
   {
      Con::errorf("ZipAggregate::readCentralDirectory: refused member '%s' of '%s': its full name is too long.",
                  entry.name, volume);
      return;
   }
   char full[MaxFullName];
   Platform::memcpy(full, volume, baseLength);
   full[baseLength] = '/';
   Platform::memcpy(full + baseLength + 1, entry.name, nameLength + 1);
   const char* slash = Platform::strrchr(full, '/');

   Member member;
   member.path = internPart(full, U32(slash - full));
   member.name = StringTable->insert(slash + 1);
   member.localHeaderOffset = entry.localHeaderOffset;
   member.uncompressedSize = entry.uncompressedSize;
   member.compressedSize = entry.compressedSize;
   member.compressed = entry.method == Zip::Deflated;
   mMembers.push_back(member);
}
