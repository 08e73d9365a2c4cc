// ZipVolumeWriter: writes a zip volume that ZipAggregate (and any zip reader) can read: each
// member stored or deflated (raw deflate through ZipSubWStream), then the central directory
// and the end record. Sizes and CRC go into the local header, which is rewritten once the
// member's compressed size is known, so no data descriptors are needed.
#pragma once

#include "core/fileStream.h"
#include "core/vector.h"
#include "core/zipHeaders.h"

class ZipVolumeWriter
{
public:
   ZipVolumeWriter() {}
   ~ZipVolumeWriter();
   ZipVolumeWriter(const ZipVolumeWriter&) = delete;
   ZipVolumeWriter& operator=(const ZipVolumeWriter&) = delete;

   /// Creates (truncates) the volume file.
   bool open(const char* fileName);
   /// Appends one member. The name is the member's path inside the volume ('/' separators,
   /// at most Zip::MaxCentralNameLength bytes) and must stay inside it.
   bool addMember(const char* name, const void* data, U32 size, Zip::Method method);
   /// Writes the central directory and the end record and closes the file; false when any
   /// write of the volume failed.
   bool close();

private:
   /// Writes the member's data in its method; out: the bytes written.
   bool writeData(const void* data, U32 size, Zip::Method method, U32& written);

   FileStream mFile;
   Vector<Zip::CentralDirEntry> mEntries;
   bool mFailed = false;
};
