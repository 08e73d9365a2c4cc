// Feeds arbitrary bytes as a text file to the readers that walk one: the stream's line,
// short-string and long-string readers over a buffered file stream (the input's first byte
// chooses the line buffer's size, so lines meet the buffer's end), and the tokenizer of map
// files with its quotes and comments.
#include "core/fileStream.h"
#include "core/tokenizer.h"
#include "fuzzScratch.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzScratchDirectory();
   fuzzWriteFile("fuzz.txt", data, size);
   FileStream file;
   if (!file.open("fuzz.txt", FileStream::Read))
      return 0;

   std::vector<U8> line(size ? data[0] : 1);
   for (U32 lines = 0; lines <= size && file.getStatus() == StreamOk; lines++)
      file.readLine(line.data(), U32(line.size()));

   file.setPosition(0);
   char text[Stream::ShortStringBufferSize];
   for (U32 strings = 0; strings <= size && file.getStatus() == StreamOk; strings++)
      file.readString(text);

   file.setPosition(0);
   std::vector<char> longText(size + 1);
   for (U32 strings = 0; strings <= size && file.getStatus() == StreamOk; strings++)
      file.readLongString(U32(size), longText.data());

   file.setPosition(0);
   Tokenizer tokens;
   if (!tokens.openFile(&file))
      return 0;
   // Each token read moves on by at least one byte or one line break; regressing re-reads one.
   for (U32 steps = 0; steps <= 2 * size + 2 && !tokens.endOfFile(); steps++)
   {
      tokens.advanceToken(true, true);
      if (tokens.getToken()[0] == '#')
         tokens.regressToken();
   }
   return 0;
}
