/*
 * Appends members to the file one after another and keeps a central directory entry for each in
 * memory until close writes them out. The calls go open, addMember for each member, then close. A
 * failed member write sets mFailed, which lasts until the next open and makes close leave out the
 * directory and return false.
 */
#include "core/zipVolumeWriter.h"
#include "core/zipAggregate.h"
#include "core/zipSubStream.h"
#include "console/console.h"
#include "platform/platform.h"

ZipVolumeWriter::~ZipVolumeWriter()
{
   // The result is lost here; a caller that needs to know whether the volume is complete must call
   // close itself.
   if (mFile.getStatus() != StreamClosed)
      close();
}

bool ZipVolumeWriter::open(const char* fileName)
{
   mEntries.clear();
   mFailed = false;
   if (!mFile.open(fileName, FileStream::Write))
   {
      Con::errorf("ZipVolumeWriter::open: could not create '%s'.", fileName);
      return false;
   }
   return true;
}

bool ZipVolumeWriter::writeData(const void* data, U32 size, Zip::Method method, U32& written)
{
   const U32 start = mFile.getPosition();
   if (method == Zip::Stored)
   {
      written = size;
      return mFile.write(size, data);
   }
   ZipSubWStream deflater;
   if (!deflater.attachStream(&mFile) || !deflater.write(size, data))
      return false;
   // Has to come before the position is taken, since finishing writes out the buffered tail.
   deflater.detachStream();
   written = mFile.getPosition() - start;
   // Writing at the end of the file leaves end-of-stream; only an error status is a failure.
   return mFile.getStatus() == StreamOk || mFile.getStatus() == StreamEOS;
}

bool ZipVolumeWriter::addMember(const char* name, const void* data, U32 size, Zip::Method method)
{
   if (mFile.getStatus() == StreamClosed)
      return false;
   if (!name || Platform::strlen(name) > Zip::MaxCentralNameLength || !ZipAggregate::isSafeMemberName(name))
   {
      // A refused name leaves mFailed alone: nothing was written, so the volume can still be
      // completed.
      Con::errorf("ZipVolumeWriter::addMember: invalid member name '%s'.", name ? name : "");
      return false;
   }

   Zip::LocalFileHeader local;
   Platform::strcpy(local.name, name);
   local.method = method;
   local.versionNeeded = method == Zip::Deflated ? 20 : 10;
   local.flags = Zip::FlagUTF8Names;
   local.crc = Zip::memberCrc(data, size);
   local.uncompressedSize = size;
   local.compressedSize = method == Zip::Stored ? size : 0; // deflated: rewritten below

   const U32 offset = mFile.getPosition();
   U32 written = 0;
   bool ok = local.write(mFile) && writeData(data, size, method, written);
   if (ok && method == Zip::Deflated)
   {
      // The compressed size is known only now: rewrite the header in place.
      const U32 end = mFile.getPosition();
      // Only this fixed-width field changes, so the rewritten header covers exactly the old one
      // and leaves the data after it intact. The position then returns to the end for the next
      // member.
      local.compressedSize = written;
      ok = mFile.setPosition(offset) && local.write(mFile) && mFile.setPosition(end);
   }
   if (!ok)
   {
      Con::errorf("ZipVolumeWriter::addMember: could not write member '%s'.", name);
      mFailed = true;
      return false;
   }

   Zip::CentralDirEntry entry;
   static_cast<Zip::MemberFields&>(entry) = local; // the central entry repeats the local header
   Platform::strcpy(entry.name, name);
   entry.compressedSize = written;
   // Readers find the member through this offset, taken before its local header was written.
   entry.localHeaderOffset = offset;
   mEntries.push_back(entry);
   return true;
}

bool ZipVolumeWriter::close()
{
   if (mFile.getStatus() == StreamClosed)
      return false;
   Zip::EndOfCentralDir end;
   end.centralDirOffset = mFile.getPosition();
   // The end record counts entries in 16 bits, so more than 65535 cannot be recorded.
   bool ok = !mFailed && mEntries.size() <= U16_MAX;
   for (U32 i = 0; ok && i < mEntries.size(); i++)
      ok = mEntries[i].write(mFile);
   end.entriesOnDisk = end.totalEntries = U16(mEntries.size());
   // The position now lies just past the last entry, so the difference is the directory's length.
   end.centralDirSize = mFile.getPosition() - end.centralDirOffset;
   ok = ok && end.write(mFile);
   mFile.close();
   mEntries.clear();
   if (!ok)
      Con::errorf("ZipVolumeWriter::close: could not write the central directory.");
   return ok;
}
