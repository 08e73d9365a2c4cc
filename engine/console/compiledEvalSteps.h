// The dispatch loop's steps that several opcodes share, written over the loop's own locals
// (the stacks and their tops, the string stack ss, the slot cache, the selected variable var).
// Included once, inside CodeBlock::dispatch, which undefines them where it ends.

#define SAVE_TOPS() (gReg.intTop = itop, gReg.floatTop = ftop)
#define LOAD_TOPS() (itop = gReg.intTop, ftop = gReg.floatTop)
// A call out of the loop: gReg holds the tops during it, which it may move.
#define CALL_OUT(call) (SAVE_TOPS(), (call), LOAD_TOPS())
#define INT_BINARY(expr)                                             \
   {                                                                 \
      const S64 left = istack[itop];                                 \
      const S64 right = istack[itop - 1];                            \
      istack[--itop] = (expr);                                       \
      NEXT();                                                        \
   }
// A comparison that a conditional jump takes at once (a loop's or an if's test) jumps here;
// a breakpoint put over the jump is another opcode there, which then runs by itself.
#define FLOAT_COMPARE(op)                                            \
   {                                                                 \
      const F64 left = fstack[ftop];                                 \
      const F64 right = fstack[ftop - 1];                            \
      ftop -= 2;                                                     \
      if (words[ip] == Opcode::JUMP_IF_INT_ZERO)                     \
      {                                                              \
         ip = left op right ? ip + 2 : words[ip + 1];                \
         CHECKPOINT();                                               \
         NEXT();                                                     \
      }                                                              \
      if (words[ip] == Opcode::JUMP_IF_INT_NONZERO)                  \
      {                                                              \
         ip = left op right ? words[ip + 1] : ip + 2;                \
         CHECKPOINT();                                               \
         NEXT();                                                     \
      }                                                              \
      istack[++itop] = left op right;                                \
      NEXT();                                                        \
   }
// A variable's value pushed as a call argument: a number goes without its text, which is
// written only if the callee reads it as text.
#define PUSH_ARGUMENT_OF(entry)                                                                     \
   do {                                                                                                \
      VariableDictionary::Entry* const arg = (entry);                                               \
      S32 number;                                                                                   \
      if (integerTextOf(arg, &number))                                                              \
         ss.advanceNumber(number);                                                                  \
      else if (arg->type == VariableDictionary::Entry::TypeInternalFloat)                           \
         ss.advanceFloat(F64(arg->fval));                                                           \
      else                                                                                          \
      {                                                                                             \
         loadTextOf(arg);                                                                           \
         ss.advance();                                                                              \
      }                                                                                             \
   } while (0)
// A float pushed as a call argument goes without its text.
#define PUSH_FLOAT_ARGUMENT(expression)                                                             \
   do {                                                                                                \
      const F64 pushed = (expression);                                                              \
      if (StringStack::printsAsInteger(pushed))                                                     \
         ss.advanceNumber(S32(pushed));                                                             \
      else                                                                                          \
         ss.advanceFloat(pushed);                                                                   \
   } while (0)
// The string stack's current text into a variable; a script call's result left unwritten,
// as storeUnwrittenResult stores it. A text known as a non-negative integer goes into a local
// as that integer, as an argument of it binds; the numbers the string stack knows of any
// other text go in with it (keepTextNumbers).
#define STORE_TEXT_IN(entry)                                                                        \
   do {                                                                                                \
      VariableDictionary::Entry* const to = (entry);                                                \
      if (ss.hasUnwrittenResult() && storeUnwrittenResult(to))                                 \
         break;                                                                                     \
      if (ss.mNumberAt == ss.mStart && ss.mNumber >= 0 && to->name[0] != '$' &&                     \
          to->setIntValueQuickly(U32(ss.mNumber)))                                                  \
         break;                                                                                     \
      if (ss.mLen < VariableDictionary::Entry::InlineSize &&                                        \
          ss.holds(ss.getStringValue(), VariableDictionary::Entry::InlineSize))                     \
         to->setShortText(ss.getStringValue(), ss.mLen);                                            \
      else                                                                                          \
         to->setStringValue(ss.getStringValue(), ss.mLen);                                          \
      if (ss.mNumberAt != StringStack::NoNumber)                                                    \
         keepTextNumbers(to);                                                                       \
   } while (0)
// Selects the field named by the identifier operand at word, without an array index.
#define SELECT_NAMED_FIELD(word) (gReg.curField = names[words[word] - 1], gReg.curFieldArray[0] = 0)
// The reference that a selection's operand at word names, and the entry of its local when this
// run's slot cache holds it, read by the slot number the decoded word holds (one without reads
// the null place); else the fused instruction runs its sequence's first opcode instead. A fused
// sequence selects locals of the lower slots only, so no word there marks a global.
#define REF_INDEX(word) (CodeBlock::VariableRef::wordIndex(words[word]))
#define CACHED_LOCAL(word) (CodeBlock::VariableRef::slotOf(slots, words[word]))
// The selected field's value read through its entry (null: through getField) onto a stack.
#define LOAD_FIELD_FLOAT_FROM(entryExpr)                                                              \
   {                                                                                                 \
      const char* text;                                                                              \
      if (SimFieldDictionary::Entry* const entry = (entryExpr))                                      \
      {                                                                                              \
         if (entry->numberKnown)                                                                     \
         {                                                                                           \
            fstack[++ftop] = entry->number;                                                          \
            NEXT();                                                                                  \
         }                                                                                           \
         /* A pending integer's number is known; a pending float's is worked out now. */            \
         if (entry->pending == SimFieldDictionary::PendingFloat)                                     \
         {                                                                                           \
            fstack[++ftop] = readPendingFloat(*entry);                                               \
            NEXT();                                                                                  \
         }                                                                                           \
         /* The text is written: every value's buffer holds at least one short-text block. */        \
         S32 digits;                                                                                 \
         if (StringStack::readDigitWord(entry->rawValue, entry->rawLen, &digits))                    \
         {                                                                                           \
            entry->number = digits;                                                                  \
            entry->numberKnown = true;                                                               \
            fstack[++ftop] = F64(digits);                                                            \
            NEXT();                                                                                  \
         }                                                                                           \
         /* Any other text is read once: what it reads as is kept beside it. */                     \
         entry->number = StringStack::textToFloat(entry->rawValue);                                  \
         entry->numberKnown = true;                                                                  \
         fstack[++ftop] = entry->number;                                                             \
         NEXT();                                                                                     \
      }                                                                                              \
      else                                                                                           \
         CALL_OUT(text = getField());                                                                \
      fstack[++ftop] = text ? StringStack::textToFloat(text) : 0.0;                                  \
      NEXT();                                                                                        \
   }
#define LOAD_FIELD_STRING_FROM(entryExpr)                                                             \
   {                                                                                                 \
      if (const SimFieldDictionary::Entry* const entry = (entryExpr))                                \
      {                                                                                              \
         /* Every value's buffer holds at least one short-text block. */                             \
         if (__builtin_expect(entry->textPending(), false))                                         \
            SimFieldDictionary::writePendingText(*entry);                                            \
         if (entry->rawLen < StringStack::ShortText)                                                 \
            ss.setShortText(entry->rawValue, entry->rawLen);                                         \
         else                                                                                        \
            ss.setStringValue(entry->rawValue, entry->rawLen);                                       \
         NEXT();                                                                                     \
      }                                                                                              \
      const char* text;                                                                              \
      CALL_OUT(text = getField());                                                                   \
      ss.setStringValue(text ? text : "");                                                           \
      NEXT();                                                                                        \
   }
// The selected local's text onto the string stack through the number text of its reference
// operand at word.
#define LOAD_LOCAL_TEXT(word) loadLocalText(numberTexts[REF_INDEX(word)], var)
// The field site of the named field whose identifier operand is at word.
#define FIELD_SITE(word) (fieldSites[words[word] - 1])
// The object that the local var's value names, selected through the object site of its
// reference operand at word; on a miss, after loadText puts the value's text current unless
// it is already, the text finds it.
#define SELECT_OBJECT_OF_LOCAL(word, loadText)                                                        \
   {                                                                                                 \
      CodeBlock::ObjectSite& objectSite = objectSites[REF_INDEX(word)];                               \
      if (!(gReg.curObject = siteObject(objectSite, var)))                                            \
      {                                                                                              \
         if (objectIdOf(var) >= 0)                                                                   \
            CALL_OUT(gReg.curObject = findSiteObjectById(objectSite, var));                          \
         else                                                                                        \
         {                                                                                           \
            loadText;                                                                                \
            CALL_OUT(gReg.curObject = findSiteObject(objectSite, var, ss.getStringValue(), ss.mLen)); \
         }                                                                                           \
      }                                                                                              \
   }
#define FLOAT_BINARY(op)                                             \
   {                                                                 \
      const F64 left = fstack[ftop];                                 \
      const F64 right = fstack[ftop - 1];                            \
      fstack[--ftop] = left op right;                                \
      NEXT();                                                        \
   }
