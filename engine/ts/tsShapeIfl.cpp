// Frame-list (".ifl") set-up: each frame-list material of the shape reads its list file once
// and appends one material per frame with the time at which the frame ends.
//
// A list file holds one frame a line: a texture name and an optional hold count in frames of
// 1/30 s (missing or 0: 1; held between 1 and 108000). Tabs count as spaces, leading spaces are
// skipped, the name is cut at its first '.', empty lines add nothing. Lines are taken in pieces
// of at most 511 characters, as a line reader with a 512-byte buffer gives them.
#include "ts/tsShape.h"

#include "console/console.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "ts/tsMaterialList.h"

namespace
{
const U32 LineBufferSize = 512;
const U32 MaxPathLength = 255;
const S64 MaxHold = 108000;

/// The frame name and hold count of one line; false for a line without a name.
bool parseFrameLine(char* line, const char*& name, S64& hold)
{
   for (char* c = line; *c; c++)
      if (*c == '\t')
         *c = ' ';
   char* at = line;
   while (*at == ' ')
      at++;
   if (!*at)
      return false;
   name = at;
   while (*at && *at != ' ')
      at++;
   hold = 1;
   if (*at)
   {
      *at++ = 0;
      while (*at == ' ')
         at++;
      const S64 count = Platform::atoi(at);
      hold = count < 1 ? 1 : count > MaxHold ? MaxHold : count;
   }
   // The frame's material is the texture name without its extension.
   if (char* dot = Platform::strchr(const_cast<char*>(name), '.'))
      *dot = 0;
   return name[0] != 0;
}

/// The whole stream, or false.
bool readWhole(Stream& stream, Vector<char>& text)
{
   const U32 size = stream.getStreamSize() > stream.getPosition() ? stream.getStreamSize() - stream.getPosition() : 0;
   text.setSize(size);
   return !size || stream.read(size, text.address());
}
} // namespace

void TSShape::loadIflFrames(const char* path)
{
   if (flags & IflInit)
      return;
   flags |= IflInit;
   if (!materialList || !ResourceManager)
      return;
   for (IflMaterial& ifl : iflMaterials)
   {
      char name[MaxPathLength + 1];
      const S32 nameLength = Platform::sprintf(name, sizeof(name), "%s", getName(ifl.nameIndex));
      for (char* c = name; *c; c++)
         if (*c == '\\')
            *c = '/';
      char fileName[MaxPathLength + 1];
      const S32 length = path && path[0] ? Platform::sprintf(fileName, sizeof(fileName), "%s/%s", path, name)
                                         : Platform::sprintf(fileName, sizeof(fileName), "%s", name);
      Stream* stream = nullptr;
      if (nameLength < 0 || U32(nameLength) > MaxPathLength || length < 0 || U32(length) > MaxPathLength)
         Con::errorf("TSShape::loadIflFrames - frame list path too long: %s/%s", path ? path : "",
                     getName(ifl.nameIndex));
      else if (!Platform::isSafePath(fileName))
         Con::errorf("TSShape::loadIflFrames - refused frame list %s: %s", fileName,
                     Platform::unsafePathReason(fileName));
      else
         stream = ResourceManager->openStream(fileName);
      Vector<char> text;
      const bool read = stream && readWhole(*stream, text);
      if (stream)
         ResourceManager->closeStream(stream);
      if (!read)
      {
         // A missing list leaves the material showing its own slot.
         ifl.firstFrame = ifl.materialSlot;
         ifl.firstFrameOffTimeIndex = S32(iflFrameOffTimes.size());
         ifl.numFrames = 0;
         continue;
      }

      readIflFrames(ifl, text.address(), text.size(), fileName);
   }
   initTranslucency();
}

void TSShape::readIflFrames(IflMaterial& ifl, const char* text, U32 size, const char* fileName)
{
   ifl.firstFrame = S32(materialList->size());
   ifl.firstFrameOffTimeIndex = S32(iflFrameOffTimes.size());
   ifl.numFrames = 0;
   S64 total = 0;
   U32 at = 0;
   while (at < size)
   {
      char line[LineBufferSize];
      U32 used = 0;
      while (at < size && text[at] != '\n' && used < LineBufferSize - 1)
      {
         if (text[at] != '\r')
            line[used++] = text[at];
         at++;
      }
      if (at < size && text[at] == '\n')
         at++;
      line[used] = 0;
      const char* frame = nullptr;
      S64 hold = 1;
      if (!parseFrameLine(line, frame, hold))
         continue;
      if (!Platform::isSafePath(frame))
      {
         Con::errorf("TSShape::loadIflFrames - refused frame %s in %s: %s", frame, fileName,
                     Platform::unsafePathReason(frame));
         continue;
      }
      materialList->pushMaterial(frame, TSMaterialList::IflFrame);
      total += hold;
      iflFrameOffTimes.push_back(F32(total) * 0.033333335f);
      ifl.numFrames++;
   }
}
