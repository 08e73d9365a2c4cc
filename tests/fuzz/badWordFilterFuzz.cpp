// Feeds arbitrary bytes to the chat word filter: up to the first zero byte a word list (one
// word a line, added to a fresh filter), after it the text, which is tested and filtered with
// the default letters and with a filler made of the list's first line. A text without a listed
// word comes back unchanged, and a text that was UTF-8 stays UTF-8 under an ASCII filler.
#include "game/badWordFilter.h"
#include <cstring>
#include <string>

namespace
{
bool isValidUtf8(const std::string& text)
{
   for (size_t i = 0; i < text.size();)
   {
      const unsigned char lead = (unsigned char)text[i];
      const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
      if (length == 0 || i + length > text.size())
         return false;
      for (size_t k = 1; k < length; k++)
         if (((unsigned char)text[i + k] & 0xC0) != 0x80)
            return false;
      i += length;
   }
   return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   const std::string input(reinterpret_cast<const char*>(data), size);
   const size_t split = input.find('\0');
   const std::string words = input.substr(0, split);
   const std::string text = split == std::string::npos ? std::string() : input.substr(split + 1).c_str();

   BadWordFilter filter;
   std::string first;
   size_t start = 0;
   while (start <= words.size())
   {
      size_t end = words.find('\n', start);
      if (end == std::string::npos)
         end = words.size();
      const std::string word = words.substr(start, end - start);
      if (start == 0)
         first = word;
      filter.addBadWord(word.c_str());
      start = end + 1;
   }

   const bool found = filter.containsBadWords(text.c_str());
   const std::string byDefault(filter.filterString(text.c_str(), nullptr));
   const std::string byFirst(filter.filterString(text.c_str(), first.c_str()));
   if (!found && (byDefault != text || byFirst != text))
      __builtin_trap();
   if (isValidUtf8(text) && !isValidUtf8(std::string(filter.filterString(text.c_str(), "x"))))
      __builtin_trap();
   return 0;
}
