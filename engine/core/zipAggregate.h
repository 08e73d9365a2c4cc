// ZipAggregate: the member list of one zip volume, read from its central directory for the
// resource manager, which registers every member and later opens it through a window stream
// (stored) or a ZipSubRStream (deflated).
//
// Member names are placed under the volume's own name without its extension, so a volume
// Base.zip supplies Base/<member name>, the same names as the files of a directory Base.
// A volume must be a single-disk zip that ends with its end record (no archive comment).
// Members whose names would leave that directory ("../x", "/abs", "a//b") are refused.
#pragma once

#include "core/stringTable.h"
#include "core/vector.h"
#include "core/zipHeaders.h"

class Stream;

class ZipAggregate
{
public:
   struct Member
   {
      StringTableEntry path;  // volume name without extension, '/', the member's directory
      StringTableEntry name;  // member file name
      U32 localHeaderOffset;
      U32 uncompressedSize;
      U32 compressedSize;
      bool compressed;        // deflated, else stored
   };

   ZipAggregate() {}
   ~ZipAggregate();
   ZipAggregate(const ZipAggregate&) = delete;
   ZipAggregate& operator=(const ZipAggregate&) = delete;

   /// Opens the volume file (relative to the working directory) and reads its central
   /// directory. False, with no name kept and no members, when either fails.
   bool openAggregate(const char* fileName);
   /// Reads the central directory of a volume whose name was set by openAggregate (or
   /// setName). On failure the stream is put back and no member is kept.
   bool readCentralDirectory(Stream& stream);

   /// The name that member paths are built from; openAggregate sets it.
   void setName(const char* fileName);
   const char* getName() const { return mName; }
   const Vector<Member>& getMembers() const { return mMembers; }

   /// True when a member name stays inside its volume's directory: not empty, no leading
   /// '/', no ':', and no empty, "." or ".." component. Backslashes must already be '/'.
   static bool isSafeMemberName(const char* name);

private:
   /// Adds the member of one central entry unless it is a directory, of another method,
   /// or refused (unsafe or over-long name, data not before the central directory). The
   /// entry's name is changed in place (backslashes become '/').
   void enterMember(Zip::CentralDirEntry& entry, U32 centralDirOffset);

   char* mName = nullptr;
   Vector<Member> mMembers;
};
