// FindMatch: wildcard matching of file names for the file searches. '*' matches any run of
// characters and '?' any one; other characters must be equal (ASCII letters without regard
// to case unless asked). A '*' that meets the end of the text does not match: "ab*" needs at
// least one character after "ab".
//
// An instance collects the names that match one expression, up to a maximum; it keeps the
// caller's pointers, not copies.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class FindMatch
{
public:
   enum
   {
      MaxNameLength = 511, // longer names are matched on their first 511 characters
   };

   explicit FindMatch(U32 maxMatches = 256);
   FindMatch(const char* expression, U32 maxMatches = 256);
   ~FindMatch();

   /// Replaces the expression (kept upper-cased).
   void setExpression(const char* expression);
   /// Appends name and gives true when it matches; false when it does not or the list is full.
   bool findMatch(const char* name, bool caseSensitive = false);

   static bool isMatch(const char* expression, const char* text, bool caseSensitive = false);
   /// True when any of the blank- or tab-separated expressions matches.
   static bool isMatchMultipleExprs(const char* expressions, const char* text, bool caseSensitive = false);

   U32 numMatches() const { return matchList.size(); }
   bool isFull() const { return matchList.size() >= maxMatches; }

   Vector<char*> matchList;

private:
   FindMatch(const FindMatch&) = delete;
   FindMatch& operator=(const FindMatch&) = delete;

   char* expression;
   U32 maxMatches;
};
