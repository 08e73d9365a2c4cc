// The choice of a completion for a console input line among a set of names (variables or
// functions). Names are offered one by one; those that begin with the base text (compared
// without case over the base length) compete. Forward: the smallest name greater than the
// current text; backward: the greatest name smaller than it, or the greatest of all while the
// current text is just the base. There is no wrap-around.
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
