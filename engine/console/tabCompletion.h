// The choice of a completion for a console input line among a set of names (variables or
// functions). Names are offered one by one; those that begin with the base text (compared
// without case over the base length) compete. Forward: the smallest name greater than the
// current text; backward: the greatest name smaller than it, or the greatest of all while the
// current text is just the base. There is no wrap-around.
// Con::tabComplete (defined here) completes the name before the cursor in an input line: a
// variable after '$', a method after "object.", a global function otherwise. It remembers the
// line it last produced, so a repeated call on that line moves on to the next candidate.
#pragma once

#include "platform/types.h"

class TabCompletion
{
public:
   TabCompletion(const char* currentText, S32 baseLen, bool forward);
   void offer(const char* name);
   /// The chosen name, or null when none qualifies.
   const char* best() const { return mBest; }

private:
   const char* mCurrent;
   S32 mBaseLen;
   bool mForward;
   bool mAtBase; // backward from the bare base: take the greatest name
   const char* mBest = nullptr;
};
