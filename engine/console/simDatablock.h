// SimDataBlock: a shared, script-declared description (a vehicle's mass, a sound's file) that
// the server sends once to every client. Datablocks take the ids 3 to 8194 in declaration
// order and live in the group "DataBlockGroup". A field value beginning with "$$" is not stored
// but kept as a substitution statement: an expression evaluated later, for each object that
// uses the datablock, into a temporary copy of it ("%%" stands for the object's id, "##" for an
// index). Statements travel with the datablock's packed data. A statement read from the network
// form carries the peer mark: it came from a server, a demo or the datablock cache, and runs
// only in the restricted mode (console/restrictedEval.h); the server's own statements, and a
// local game's that pass through the network form in place, run as any script does.
#pragma once

#include "console/simObject.h"
#include "core/vector.h"

class BitStream;

class SimDataBlock : public SimObject
{
   typedef SimObject Parent;

public:
   struct SubstitutionStatement
   {
      SubstitutionStatement(StringTableEntry slot, S32 index, const char* value, bool fromPeer = false);
      ~SubstitutionStatement();
      SubstitutionStatement(const SubstitutionStatement&) = delete;
      SubstitutionStatement& operator=(const SubstitutionStatement&) = delete;
      void replaceValue(const char* value);

      StringTableEntry slot;
      S32 index;
      char* value; // heap copy of the expression
      bool fromPeer; // read from the network form: evaluated only in the restricted mode
   };

   enum
   {
      MaxExpandedExpression = 1024, // expression after "%%" and "##" expansion, terminator included
   };

   SimDataBlock();
   /// A temporary copy: the SimObject part and the modified key, no statements.
   SimDataBlock(const SimDataBlock& source, bool clone);
   ~SimDataBlock() override;

   DECLARE_CONOBJECT(SimDataBlock);

   bool onAdd() override;
   void onFieldModified(const char* slotName) override;
   const char* getWriteKeyword() const override { return "datablock"; }
   void dumpSubstitutions() override;

   virtual void packData(BitStream* stream);
   virtual void unpackData(BitStream* stream);
   /// Prepares the datablock for use; false with a message in errorBuffer (256 bytes). Here: a
   /// client's datablock with a float field that is not finite is refused, naming the field.
   virtual bool preload(bool server, char errorBuffer[256]);
   /// The name of the first field of floats holding a value that is not finite, or null.
   const char* findNonFiniteField();
   virtual void onAddSubstitution(StringTableEntry slot, S32 index, const char* expression) {}
   virtual void onRemoveSubstitution(StringTableEntry slot, S32 index) {}
   virtual void onPerformSubstitutions() {}

   /// Takes the next datablock id unless the id already lies in 3 .. 8194.
   void assignId();
   /// A script declaration ("datablock" or "new") runs from the datablock's creation to its
   /// preload. Meanwhile a field that the class's own validation repairs (marked by
   /// ConsoleObject::repairNonFiniteInValidation) keeps a non-finite value for that validation,
   /// and every other float field refuses one as always. endDeclaration, after onAdd and
   /// preload, gives each kept element that is still not finite its value from before (the
   /// class's default, or the parent's) with the field's refusal.
   void beginDeclaration() { mDeclaring = true; }
   void endDeclaration();
   /// The first registered object that holds a pointer to this datablock (see
   /// SimObject::visitDataBlocks), or null.
   SimObject* findUser();
   /// Deletes the datablock unless an object still uses it; then a console error names it and
   /// its first user, the datablock stays and the answer is false. Script deletes datablocks
   /// through this: a datablock deleted under its users leaves them pointing at freed memory.
   bool deleteUnlessUsed();
   /// Numbered up from one counter: at registration and at every later change of a declared
   /// field, so a connection resends exactly the datablocks newer than what it sent last.
   S32 getModifiedKey() const { return mModifiedKey; }

   /// Set while a client preloads a datablock after files arrived from its server, so that
   /// preload code looks again for files it did not find before.
   static bool isLoadingAfterDownload() { return smLoadingAfterDownload; }
   static void setLoadingAfterDownload(bool on) { smLoadingAfterDownload = on; }

   void addSubstitution(StringTableEntry slot, S32 index, const char* value);
   void copySubstitutionsFrom(SimDataBlock* source);
   void clearSubstitutions();
   /// The statements become the program's own again: a local game's in-place transfer.
   virtual void clearPeerMarks();
   /// Evaluates every statement for the object and index into the target copy.
   void performSubstitutions(SimDataBlock* target, const SimObject* object, S32 index = 0);
   /// The statements in order; removed ones are null.
   const Vector<SubstitutionStatement*>& getSubstitutions() const { return mSubstitutions; }
   U32 getSubstitutionCount() const;

protected:
   /// The statement's value for the expanded text: unrestricted for the program's own
   /// statements, in the restricted mode for a peer's. False, with the refusal printed, when a
   /// peer's statement does more than reading.
   bool evaluateStatement(const SubstitutionStatement& statement, const char* expanded, const SimObject* object,
                          const char*& result) const;
   bool setSubstitution(const AbstractClassRep::Field& field, S32 index, const char* value) override;
   bool keepNonFiniteForValidation(const AbstractClassRep::Field& field, S32 index, const void* old,
                                   const char* text) override;

   /// An element given a non-finite value in the declaration, with its bytes from before.
   struct KeptNonFinite
   {
      enum
      {
         MaxFloats = 16, // a matrix, the largest record of floats
      };
      const AbstractClassRep::Field* field;
      S32 index;
      StringTableEntry text;
      F32 old[MaxFloats];
   };

   S32 mModifiedKey = 0;
   bool mDeclaring = false;
   Vector<KeptNonFinite> mKeptNonFinite;
   Vector<SubstitutionStatement*> mSubstitutions;
   static bool smLoadingAfterDownload;
};
