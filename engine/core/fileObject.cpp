/*
 * Gives scripts line-based access to text files along two separate paths: reading works on a
 * zero-terminated copy of the whole file in memory, writing goes to a FileStream. Both opens
 * expand the name, close whatever was open and only then open the new file, so a failed open does
 * not bring the earlier file back. The script methods at the end pass their arguments on, and
 * writeObject first looks its target up.
 */
#include "core/fileObject.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

IMPLEMENT_CONOBJECT(FileObject);

FileObject::FileObject() : mFileBuffer(nullptr), mBufferSize(0), mCurPos(0)
{
}

FileObject::~FileObject()
{
   close();
}

bool FileObject::expandName(char* expanded, const char* fileName)
{
   return Con::expandScriptFilename(expanded, Platform::MaxPathLength, fileName) && expanded[0];
}

bool FileObject::openForRead(const char* fileName)
{
   char expanded[Platform::MaxPathLength];
   const bool named = expandName(expanded, fileName);
   // Must follow the expansion: fileName may be a line from readLine, which points into the buffer
   // that close() deletes.
   close();
   if (!named)
      return false;

   Stream* stream = ResourceManager->openStream(expanded);
   if (!stream)
      return false;
   // The size of the file that was opened: the expanded name, never the script's own form.
   const U32 size = ResourceManager->getSize(expanded);
   // The extra zero byte ends a last line that has no line end, and gives an empty file a valid
   // buffer.
   char* buffer = new char[size_t(size) + 1];
   Platform::memset(buffer, 0, size_t(size) + 1);
   const bool read = size == 0 || stream->read(size, buffer);
   ResourceManager->closeStream(stream);
   if (!read)
   {
      delete[] buffer;
      Con::errorf("FileObject::openForRead - could not read '%s'.", expanded);
      return false;
   }
   mFileBuffer = buffer;
   mBufferSize = size;
   mCurPos = 0;
   return true;
}

bool FileObject::openForWrite(const char* fileName, bool append)
{
   char expanded[Platform::MaxPathLength];
   const bool named = expandName(expanded, fileName);
   close();
   if (!named)
      return false;
   if (const char* reason = Platform::unsafePathReason(expanded))
   {
      Con::errorf("FileObject::openForWrite - refused the path '%s': %s.", expanded, reason);
      return false;
   }

   if (!append)
      return ResourceManager->openFileForWrite(mStream, expanded, FileStream::Write);
   if (!ResourceManager->openFileForWrite(mStream, expanded, FileStream::WriteAppend))
      return false;
   mStream.setPosition(mStream.getStreamSize());
   return true;
}

void FileObject::close()
{
   mStream.close();
   delete[] mFileBuffer;
   mFileBuffer = nullptr;
   // Equal size and position make isEOF() true while idle.
   mBufferSize = 0;
   mCurPos = 0;
}

const char* FileObject::readLine()
{
   if (!mFileBuffer)
      return "";
   const U32 start = mCurPos;
   while (mCurPos < mBufferSize && mFileBuffer[mCurPos] != '\r' && mFileBuffer[mCurPos] != '\n')
      mCurPos++;
   if (mCurPos < mBufferSize)
   {
      // Noted before the zero overwrites it. In "a\r\nb" the CR at 1 becomes the zero, the LF at 2
      // is skipped, and the next line starts at 3.
      const bool carriageReturn = mFileBuffer[mCurPos] == '\r';
      mFileBuffer[mCurPos++] = 0;
      if (carriageReturn && mCurPos < mBufferSize && mFileBuffer[mCurPos] == '\n')
         mCurPos++;
   }
   // At the end of the data start equals mBufferSize, so this points at the terminating zero.
   return mFileBuffer + start;
}

void FileObject::writeLine(const char* text)
{
   mStream.writeLine(reinterpret_cast<const U8*>(text));
}

void FileObject::writeObject(SimObject* object, const char* prefix)
{
   if (prefix)
      mStream.write(U32(Platform::strlen(prefix)), prefix);
   else
      mStream.write(2, "\r\n");
   object->write(mStream, 0, 0);
   mStream.write(2, "\r\n");
}

// ---------------------------------------------------------------------------------------------
// Script methods

ConsoleMethod(FileObject, openForRead, bool, 3, 3)
{
   return object->openForRead(argv[2]);
}

ConsoleMethod(FileObject, openForWrite, bool, 3, 3)
{
   return object->openForWrite(argv[2], false);
}

ConsoleMethod(FileObject, openForAppend, bool, 3, 3)
{
   return object->openForWrite(argv[2], true);
}

ConsoleMethod(FileObject, isEOF, bool, 2, 2)
{
   return object->isEOF();
}

ConsoleMethod(FileObject, readLine, const char*, 2, 2)
{
   return object->readLine();
}

ConsoleMethod(FileObject, writeLine, void, 3, 3)
{
   object->writeLine(argv[2]);
}

ConsoleMethod(FileObject, close, void, 2, 2)
{
   object->close();
}

ConsoleMethod(FileObject, writeObject, void, 3, 4)
{
   SimObject* target = Sim::findObject(argv[2]);
   if (!target)
   {
      Con::printf("FileObject::writeObject - Invalid Object!");
      return;
   }
   // argv[2] is the object and argv[3] the optional prefix; without it, null selects the leading
   // line break.
   object->writeObject(target, argc == 4 ? argv[3] : nullptr);
}
