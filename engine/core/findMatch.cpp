/*
 * Matches names against wildcard expressions. findMatch upper-cases a bounded copy of the name, as
 * setExpression does with the expression, and stores the caller's pointer when isMatch accepts it.
 * isMatch walks both strings together and calls itself at a '*'; isMatchMultipleExprs runs it word
 * by word until one matches.
 */
#include "core/findMatch.h"
#include "platform/platform.h"

namespace
{
char upper(char c)
{
   return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
} // namespace

FindMatch::FindMatch(U32 maxMatches) : expression(nullptr), maxMatches(maxMatches)
{
   matchList.reserve(maxMatches);
}

FindMatch::FindMatch(const char* expr, U32 maxMatches) : expression(nullptr), maxMatches(maxMatches)
{
   setExpression(expr);
   matchList.reserve(maxMatches);
}

FindMatch::~FindMatch()
{
   delete[] expression;
}

void FindMatch::setExpression(const char* expr)
{
   delete[] expression;
   expression = nullptr;
   if (!expr)
      return;
   expression = new char[Platform::strlen(expr) + 1];
   Platform::strcpy(expression, expr);
   Platform::strupr(expression);
}

bool FindMatch::findMatch(const char* name, bool caseSensitive)
{
   if (isFull() || !expression || !name)
      return false;
   char nameBuffer[MaxNameLength + 1];
   Platform::strncpy(nameBuffer, name, MaxNameLength);
   // Names of 511 characters or more fill the buffer, so the end is set here.
   nameBuffer[MaxNameLength] = 0;
   Platform::strupr(nameBuffer);
   if (!isMatch(expression, nameBuffer, caseSensitive))
      return false;
   matchList.push_back(const_cast<char*>(name));
   return true;
}

bool FindMatch::isMatch(const char* exp, const char* str, bool caseSensitive)
{
   while (*exp && *str)
   {
      if (*exp == '*')
      {
         // Try the rest of the expression wherever its next character occurs in the text.
         exp++;
         for (const char* p = str;; p++)
         {
            // A failed try moves one character on: "a*c" on "abcc" fails at the first c, where one
            // c is left over, and matches at the second. After a final '*' the scan reaches the
            // terminating zero, which equals the end of the expression.
            if (*p == *exp && isMatch(exp, p, caseSensitive))
               return true;
            if (!*p)
               return false;
         }
      }
      if (*exp == '?')
      {
         exp++;
         str++;
         continue;
      }
      const bool equal = caseSensitive ? *exp == *str : upper(*exp) == upper(*str);
      if (!equal)
         return false;
      exp++;
      str++;
   }
   // Both must end together, so "ab" does not match "abc".
   return *exp == 0 && *str == 0;
}

bool FindMatch::isMatchMultipleExprs(const char* exps, const char* str, bool caseSensitive)
{
   if (!exps || !str)
      return false;
   const size_t len = Platform::strlen(exps);
   // A private copy, because the words are cut apart by writing zeros into it.
   char* copy = new char[len + 1];
   Platform::strcpy(copy, exps);
   for (char* p = copy; *p; p++)
      if (*p == '\t')
         *p = ' ';
   bool matched = false;
   for (char* tok = copy; *tok && !matched;)
   {
      while (*tok == ' ')
         tok++;
      if (!*tok)
         break;
      char* end = tok;
      while (*end && *end != ' ')
         end++;
      // Noted before the zero is written; otherwise the last word would also step to end + 1, past
      // the copy.
      const bool last = *end == 0;
      *end = 0;
      matched = isMatch(tok, str, caseSensitive);
      tok = last ? end : end + 1;
   }
   delete[] copy;
   return matched;
}
