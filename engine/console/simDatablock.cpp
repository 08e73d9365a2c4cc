/*
 * Carries a datablock through registration, validation, substitution and deletion. Statements
 * gather in mSubstitutions from script, another datablock or the network form, and
 * performSubstitutions expands, evaluates and writes them into a target copy. A removed statement
 * leaves a null in that vector, so code that reads a statement tests for null first. In a script
 * declaration, values that are not finite wait in mKeptNonFinite until endDeclaration, which must
 * run after onAdd and preload. Registration and later field changes draw on one shared counter for
 * mModifiedKey.
 */
#include "console/simDatablock.h"

#include "console/compiler.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/finiteArgs.h"
#include "console/restrictedEval.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "platform/platform.h"
#include <cmath>

IMPLEMENT_CO_DATABLOCK(SimDataBlock);

bool SimDataBlock::smLoadingAfterDownload = false;

SimDataBlock::SubstitutionStatement::SubstitutionStatement(StringTableEntry slot, S32 index, const char* value,
                                                           bool fromPeer)
   : slot(slot), index(index), value(Platform::strdup(value)), fromPeer(fromPeer)
{
}

SimDataBlock::SubstitutionStatement::~SubstitutionStatement()
{
   Memory::free(value);
}

void SimDataBlock::SubstitutionStatement::replaceValue(const char* newValue)
{
   // The new text is duplicated before the old is freed, so newValue may point into the current
   // value.
   char* const old = value;
   value = Platform::strdup(newValue);
   Memory::free(old);
}

SimDataBlock::SimDataBlock()
{
   mFlags |= FlagStaticFieldAccess | FlagDynamicFieldAccess;
}

// The statement list is left empty rather than shared: each datablock deletes its own statements
// in its destructor, so shared pointers would be freed twice.
SimDataBlock::SimDataBlock(const SimDataBlock& source, bool clone)
   : SimObject(source, clone), mModifiedKey(source.mModifiedKey)
{
}

SimDataBlock::~SimDataBlock()
{
   clearSubstitutions();
}

namespace
{
/// The object's label in a console line: "Class name(id)" or "Class (id)".
void describe(const SimObject* object, char* text, U32 size)
{
   Platform::sprintf(text, size, "%s %s(%d)", object->getClassName(), object->getName() ? object->getName() : "",
                     S32(object->getId()));
}
} // namespace

// Walks the id dictionary and asks each object to report its datablocks. The dictionary's lock is
// held for the whole walk, so the visit must not register or delete anything; deleteUnlessUsed
// deletes only after this has returned.
SimObject* SimDataBlock::findUser()
{
   struct Search
   {
      SimDataBlock* dataBlock;
      bool found;
   };
   Search search = {this, false};
   return Sim::getIdDictionary()->findFirst(
      [](SimObject* object, void* context) {
         Search& search = *static_cast<Search*>(context);
         // A datablock's pointer to itself does not count as a use, or it could never be deleted.
         if (object == search.dataBlock)
            return false;
         search.found = false;
         object->visitDataBlocks(
            [](SimDataBlock* dataBlock, void* inner) {
               Search& s = *static_cast<Search*>(inner);
               // The inner visit has no way to stop early, so a match is kept while the object's
               // remaining datablocks go by.
               s.found = s.found || dataBlock == s.dataBlock;
            },
            &search);
         return search.found;
      },
      &search);
}

bool SimDataBlock::deleteUnlessUsed()
{
   if (SimObject* user = findUser())
   {
      char self[256];
      char other[256];
      describe(this, self, sizeof(self));
      describe(user, other, sizeof(other));
      Con::errorf("SimDataBlock::delete - %s is still used by %s; it is not deleted", self, other);
      return false;
   }
   deleteObject();
   return true;
}

bool SimDataBlock::onAdd()
{
   Parent::onAdd();
   // A reference to the shared counter, so the increment moves it for every datablock: at 7, both
   // the counter and this key become 8.
   S32& key = Sim::dataBlockModifiedKey();
   mModifiedKey = ++key;
   // An object registered under an id outside the datablock range still gets a key but does not
   // join the group.
   if (getId() >= DataBlockObjectIdFirst && getId() <= DataBlockObjectIdLast)
      if (SimGroup* group = Sim::getDataBlockGroup())
         group->addObject(this);
   return true;
}

void SimDataBlock::onFieldModified(const char*)
{
   // A fresh key above every key taken so far: a key equal to the latest registration's would
   // not count as newer than a transfer that already sent that registration.
   mModifiedKey = ++Sim::dataBlockModifiedKey();
}

bool SimDataBlock::preload(bool server, char errorBuffer[256])
{
   // A client's datablock (from its server, a demo or the datablock cache) may carry such a
   // value; script cannot set one (the fields refuse it).
   if (const char* field = server ? nullptr : findNonFiniteField())
   {
      Platform::sprintf(errorBuffer, 256, "%s(%s)::preload: the field %s is not finite", getClassName(),
                        getName() ? getName() : "", field);
      return false;
   }
   return true;
}

const char* SimDataBlock::findNonFiniteField()
{
   AbstractClassRep* rep = getClassRep();
   if (!rep)
      return nullptr;
   // Walks the declared fields in list order and stops at the first bad one. Fields with a
   // negative type, and types that hold anything besides floats, are passed over because their
   // bytes cannot be read as F32.
   for (const AbstractClassRep::Field& field : rep->getFieldList())
   {
      ConsoleBaseType* type = field.type >= 0 ? ConsoleBaseType::getType(field.type) : nullptr;
      if (!type || !type->holdsFloatsOnly())
         continue;
      const F32* values = reinterpret_cast<const F32*>(field.address(this));
      // All elements are read as one flat run of floats: 2 elements of a 12-byte type give 2 * 12
      // / 4 = 6 values.
      const U32 count = U32(field.elementCount) * U32(type->getTypeSize()) / sizeof(F32);
      for (U32 i = 0; i < count; i++)
         if (!std::isfinite(values[i]))
            return field.name;
   }
   return nullptr;
}

bool SimDataBlock::keepNonFiniteForValidation(const AbstractClassRep::Field& field, S32 index, const void* old,
                                              const char* text)
{
   // Keeping a value is only possible between beginDeclaration and registration. Afterwards the
   // answer is false and nothing is recorded.
   if (!mDeclaring || isProperlyAdded())
      return false;
   // Interned because the text is needed again in endDeclaration, when the caller's buffer may be
   // gone.
   const StringTableEntry interned = StringTable->insert(text);
   for (KeptNonFinite& kept : mKeptNonFinite)
      if (kept.field == &field && kept.index == index)
      {
         // Set twice in one declaration: the bytes from before the first stay.
         kept.text = interned;
         return true;
      }
   KeptNonFinite kept{&field, index, interned, {}};
   // Only the type's own size is copied; the rest of the 16 floats stay zero and are not read
   // back.
   Platform::memcpy(kept.old, old, ConsoleBaseType::getType(field.type)->getTypeSize());
   mKeptNonFinite.push_back(kept);
   return true;
}

// Settles each kept element by looking at what the field holds now, not at what was first
// assigned. A value that validation repaired, or that a later assignment replaced with a finite
// one, stands.
void SimDataBlock::endDeclaration()
{
   static_assert(sizeof(KeptNonFinite::old) == ConsoleBaseType::MaxFloatRecordSize,
                 "a kept element holds the largest record of floats");
   // Cleared before the loop, so from here on keepNonFiniteForValidation keeps nothing more and
   // the vector does not change while it is walked.
   mDeclaring = false;
   for (const KeptNonFinite& kept : mKeptNonFinite)
   {
      const U32 size = U32(ConsoleBaseType::getType(kept.field->type)->getTypeSize());
      // The byte offset of the element: index 2 of a 12-byte type lies 24 bytes past the field's
      // start.
      F32* const element = reinterpret_cast<F32*>(kept.field->address(this) + kept.index * S32(size));
      bool finite = true;
      for (U32 i = 0; i < size / sizeof(F32); i++)
         finite = finite && std::isfinite(element[i]);
      if (finite)
         continue;
      // One bad float restores the whole element. A vector set to "1 nan 3" goes back to all three
      // of its old values, not just the second.
      Platform::memcpy(element, kept.old, size);
      FiniteArgs::refuseField(this, kept.field->name, kept.text);
   }
   mKeptNonFinite.clear();
}

void SimDataBlock::assignId()
{
   // An id already in the range returns before the counter is touched, so a repeated call does not
   // use up another id.
   if (getId() >= DataBlockObjectIdFirst && getId() <= DataBlockObjectIdLast)
      return;
   setId(Sim::takeNextDataBlockId());
}

// ---------------------------------------------------------------------------------------------
// Substitution statements

bool SimDataBlock::setSubstitution(const AbstractClassRep::Field& field, S32 index, const char* value)
{
   const char* name = getName() ? getName() : "";
   if (!allowSubstitutions())
      Con::errorf("Substitution Error: %s datablocks do not allow \"$$\" field substitutions. [%s]", getClassName(),
                  name);
   else if (field.noSubstitutions)
      Con::errorf("Substitution Error: field \"%s\" of datablock %s prohibits \"$$\" field substitutions. [%s]",
                  field.name, getClassName(), name);
   else
      addSubstitution(field.name, index, value);
   // True after the two refusals as well: the answer does not tell whether a statement was stored.
   return true;
}

// Adds, replaces or removes the statement of one field element. The "$$" and the spaces after it
// are dropped, so "$$ %% * 2" is stored as "%% * 2", and a bare "$$" leaves an empty expression,
// which means removal. The slot is compared by pointer and so must be an interned name.
void SimDataBlock::addSubstitution(StringTableEntry slot, S32 index, const char* value)
{
   const char* expression = value;
   if (expression[0] == '$' && expression[1] == '$')
      expression += 2;
   while (*expression && Platform::isspace(U8(*expression)))
      expression++;

   for (U32 i = 0; i < mSubstitutions.size(); i++)
   {
      SubstitutionStatement* statement = mSubstitutions[i];
      if (!statement || statement->slot != slot || statement->index != index)
         continue;
      if (*expression)
      {
         statement->replaceValue(expression);
         onAddSubstitution(slot, index, expression);
      }
      else
      {
         delete statement;
         // The entry becomes null instead of being erased, which keeps the positions of the
         // others. A later statement for the same element is appended at the end, not put back
         // here.
         mSubstitutions[i] = nullptr;
         onRemoveSubstitution(slot, index);
      }
      return;
   }
   // Removing a statement that does not exist changes nothing and calls no hook.
   if (!*expression)
      return;
   mSubstitutions.push_back(new SubstitutionStatement(slot, index, expression));
   onAddSubstitution(slot, index, expression);
}

void SimDataBlock::copySubstitutionsFrom(SimDataBlock* source)
{
   // Clearing comes first, so the source must be a different datablock. A null source just leaves
   // this one without statements.
   clearSubstitutions();
   if (!source)
      return;
   // Each copy owns its own text and keeps the peer mark, so a peer's statement stays restricted
   // in the copy. Nulls are skipped and onAddSubstitution is not called.
   for (U32 i = 0; i < source->mSubstitutions.size(); i++)
      if (const SubstitutionStatement* statement = source->mSubstitutions[i])
         mSubstitutions.push_back(
            new SubstitutionStatement(statement->slot, statement->index, statement->value, statement->fromPeer));
}

void SimDataBlock::clearSubstitutions()
{
   for (U32 i = 0; i < mSubstitutions.size(); i++)
      delete mSubstitutions[i];
   mSubstitutions.clear();
}

void SimDataBlock::clearPeerMarks()
{
   // Without the mark evaluateStatement runs the text as ordinary script, so this may only be
   // called for statements that began in this program.
   for (SubstitutionStatement* statement : mSubstitutions)
      if (statement)
         statement->fromPeer = false;
}

U32 SimDataBlock::getSubstitutionCount() const
{
   U32 count = 0;
   for (U32 i = 0; i < mSubstitutions.size(); i++)
      count += mSubstitutions[i] ? 1 : 0;
   return count;
}

void SimDataBlock::dumpSubstitutions()
{
   if (!getSubstitutionCount())
      return;
   Con::printf("Substitution Fields:");
   for (U32 i = 0; i < mSubstitutions.size(); i++)
      if (const SubstitutionStatement* statement = mSubstitutions[i])
         Con::errorf("SubstitutionStatement[%s] = \"%s\" -- %d", statement->slot, statement->value, statement->index);
}

void SimDataBlock::packData(BitStream* stream)
{
   for (U32 i = 0; i < mSubstitutions.size(); i++)
   {
      const SubstitutionStatement* statement = mSubstitutions[i];
      if (!statement)
         continue;
      // A true flag goes before each statement and a false one ends the list: two statements are
      // sent as 1, statement, 1, statement, 0. unpackData must read slot, index and value in this
      // same order.
      stream->writeFlag(true);
      stream->writeString(statement->slot, 255);
      stream->write(statement->index);
      stream->writeString(statement->value, 255);
   }
   stream->writeFlag(false);
}

void SimDataBlock::unpackData(BitStream* stream)
{
   clearSubstitutions();
   // A damaged packet ends the list at the stream's error: every read then answers 0.
   while (stream->readFlag() && stream->isValid())
   {
      char slot[BitStream::StringBufferSize];
      char value[BitStream::StringBufferSize];
      S32 index = 0;
      stream->readString(slot);
      stream->read(&index);
      stream->readString(value);
      // Checked again after the three reads, so a statement cut short by a stream error is not
      // stored.
      if (!stream->isValid())
         break;
      // The slot is interned to make it comparable with field names by pointer, and the last
      // argument sets the peer mark.
      mSubstitutions.push_back(new SubstitutionStatement(StringTable->insert(slot), index, value, true));
   }
}

namespace
{
/// Copies the expression with "%%" replaced by the id text and "##" by the index text. False
/// when the result would not fit the buffer.
bool expandExpression(char* out, U32 size, const char* expression, const char* idText, const char* indexText)
{
   // With id 42 and index 3, "%% + ##" becomes "42 + 3". A single "%" or "#" is copied as it is,
   // and pairs are taken from the left, so "%%%" gives "42%".
   U32 used = 0;
   for (const char* p = expression; *p;)
   {
      const char* piece = p;
      U32 len = 1;
      if ((p[0] == '%' && p[1] == '%') || (p[0] == '#' && p[1] == '#'))
      {
         piece = p[0] == '%' ? idText : indexText;
         len = U32(Platform::strlen(piece));
         p += 2;
      }
      else
         p++;
      // The test uses >= to keep one byte for the terminator: a buffer of 1024 takes at most 1023
      // characters. On failure the text is left without a terminator and must not be used.
      if (used + len >= size)
         return false;
      Platform::memcpy(out + used, piece, len);
      used += len;
   }
   out[used] = 0;
   return true;
}
} // namespace

bool SimDataBlock::evaluateStatement(const SubstitutionStatement& statement, const char* expanded,
                                     const SimObject* object, const char*& result) const
{
   if (!statement.fromPeer)
   {
      result = Con::evaluatef("return %s;", expanded);
      return true;
   }
   // A peer's statement is one expression that only reads; a syntax error reports below.
   if (RestrictedEval::evaluate(expanded, object, result) != RestrictedEval::Refused)
      return true;
   char idText[32];
   Platform::sprintf(idText, sizeof(idText), "%d", S32(getId()));
   Con::errorf("Field Substitution Refused: datablock %s field=\"%s\" substitution=\"%s\" -- only reads, "
               "arithmetic and listed functions run on a client",
               getName() ? getName() : idText, statement.slot, statement.value);
   return false;
}

// Applies the statements in order, so a later one can overwrite an earlier one. A text that is too
// long, an unknown field or a bad element skips that statement alone. A refusal, a syntax error or
// an empty result ends the call: what was already written to the target stays, and
// onPerformSubstitutions is not called.
void SimDataBlock::performSubstitutions(SimDataBlock* target, const SimObject* object, S32 index)
{
   if (!target || !target->getClassRep())
      return;
   char idText[32];
   char indexText[32];
   // Without an object "%%" expands to 0.
   Platform::sprintf(idText, sizeof(idText), "%d", S32(object ? object->getId() : 0));
   Platform::sprintf(indexText, sizeof(indexText), "%d", index);

   char expanded[MaxExpandedExpression];
   for (U32 i = 0; i < mSubstitutions.size(); i++)
   {
      const SubstitutionStatement* statement = mSubstitutions[i];
      if (!statement)
         continue;
      if (!expandExpression(expanded, sizeof(expanded), statement->value, idText, indexText))
      {
         Con::errorf("Field Substitution Failed: field=\"%s\" substitution=\"%s\" -- expression too long",
                     statement->slot, statement->value);
         continue;
      }
      const char* result = "";
      if (!evaluateStatement(*statement, expanded, object, result))
         return;
      if (Compiler::hasSyntaxError())
      {
         Con::errorf("Field Substitution Failed: field=\"%s\" substitution=\"%s\" -- syntax error", statement->slot,
                     statement->value);
         return;
      }
      if (!result || !*result)
      {
         Con::errorf("Field Substitution Failed: field=\"%s\" substitution=\"%s\" -- empty result",
                     statement->slot, statement->value);
         return;
      }
      if (Platform::strcmp(result, "~~") == 0)
         continue;
      // Turned into an empty string only after the empty-result test, so a deliberate clear is not
      // reported as a failure.
      if (Platform::strcmp(result, "~0") == 0)
         result = "";

      const AbstractClassRep::Field* field = target->getClassRep()->findField(statement->slot);
      if (!field)
      {
         Con::errorf("Field Substitution Failed: unknown field, \"%s\".", statement->slot);
         continue;
      }
      // By now "~~" has been skipped and "~0" is empty, so any text left is a real value, which
      // this field does not accept.
      if (field->keepClearSubstitutionsOnly && *result)
      {
         Con::errorf("Field Substitution Failed: field \"%s\" of datablock %s only allows \"$$ ~~\" (keep) and "
                     "\"$$ ~0\" (clear) field substitutions. [%s]",
                     statement->slot, getClassName(), getName() ? getName() : "");
         continue;
      }
      // The index may have come from the network, so it is checked against the field's element
      // count before it is used.
      if (field->type < 0 || statement->index < 0 || statement->index >= field->elementCount)
      {
         Con::errorf("Field Substitution Failed: field \"%s\" has no element %d.", statement->slot, statement->index);
         continue;
      }
      if (target->setFieldElement(*field, statement->index, result))
         target->onFieldModified(statement->slot);
   }
   // Tests the vector and not the live count, so the hook also runs when all the statements have
   // been removed and only nulls remain.
   if (!mSubstitutions.empty())
      target->onPerformSubstitutions();
}
