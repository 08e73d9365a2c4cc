// FileObject: line-oriented text files for scripts. Reading loads the whole file (through the
// resource manager, so mod directories and zip volumes are readable) into one buffer and hands
// it out line by line, splitting in place; writing goes through the resource manager's file
// creation, which makes missing directories, registers the file and refuses paths outside the
// working directory.
//
// An object is reading (buffer present), writing (stream open) or idle; every open first closes
// whatever was open. A line returned by readLine lives in the buffer until the next open or
// close. Lines end at CR LF, at a lone LF or at a lone CR.
#pragma once

#include "console/simObject.h"
#include "core/fileStream.h"

class FileObject : public SimObject
{
   typedef SimObject Parent;

public:
   FileObject();
   ~FileObject() override;
   DECLARE_CONOBJECT(FileObject);

   /// The name is expanded like a script path ("~/", "./").
   bool openForRead(const char* fileName);
   bool openForWrite(const char* fileName, bool append = false);
   void close();

   /// True at the end of the buffer, and so when nothing is open for reading.
   bool isEOF() const { return mCurPos == mBufferSize; }
   /// The next line without its end; "" when idle or at the end.
   const char* readLine();
   /// The text's bytes, then "\r\n".
   void writeLine(const char* text);
   /// The prefix (or "\r\n" without one), the object as script, then "\r\n".
   void writeObject(SimObject* object, const char* prefix = nullptr);

private:
   /// The script-relative name expanded into the buffer; false (an empty name) when it fails.
   static bool expandName(char* expanded, const char* fileName);

   char* mFileBuffer;  ///< the whole file and a terminating zero, or null
   U32 mBufferSize;    ///< the file's size in bytes
   U32 mCurPos;        ///< position of the next line in the buffer
   FileStream mStream; ///< the file being written
};
