/*
 * Registers a small tree of console classes and checks what the class registry makes of them. Each
 * class describes its fields in registerFields, which calls its parent's first, and the tests then
 * read the resulting class reps: ids, field lists, namespaces and creation by id or name. The reps
 * are shared by all the tests here, so a test must leave them as it found them. Some expectations
 * stand inside RepChild::registerFields itself, because fields are removed and flagged there,
 * while the list is being built.
 */
#include "consoleTestFixture.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "console/namespace.h"
#include "console/typeValidators.h"
#include <cstring>
#include <string>

namespace classreptest
{
// Checks nothing about a value. The tests need only its address, kept in the field, and the
// fieldIndex that registration writes into it.
class NullValidator : public TypeValidator
{
public:
   void validateType(SimObject*, void*) override {}
};

// A small class tree of its own: a root, a child that adds fields, and three datablock classes
// of class group 3 (which no engine class uses) to show the id order: upper-case letters
// sort before lower-case ones.
class RepRoot : public ConsoleObject
{
public:
   typedef ConsoleObject Parent;
   S32 count = 0;
   F32 speeds[3] = {};
   static void registerFields()
   {
      // Has to come first: the order of these calls is the order of the field list, and the tests
      // index into that list.
      Parent::registerFields();
      // The group becomes a marker entry named "Sun_Orbit_begingroup", with the space replaced,
      // while its groupName keeps the text "Sun Orbit".
      addGroup("Sun Orbit", "Where the sun goes.");
      addField("count", TypeS32, Offset(count, RepRoot), "How many.");
      // The element count must match the array's length. No docs are passed, so the field's docs
      // stay null.
      addField("speeds", TypeF32, Offset(speeds, RepRoot), 3);
      endGroup("Sun Orbit");
   }
   DECLARE_CONOBJECT(RepRoot);
};
IMPLEMENT_CONOBJECT(RepRoot);

class RepChild : public RepRoot
{
public:
   typedef RepRoot Parent;
   StringTableEntry label = nullptr;
   S32 scaled = 0;
   static NullValidator sValidator;
   // Set function of "label". Returning false refuses the value, whereas the default set function
   // of a plain field returns true.
   static bool refuseAll(ConsoleObject*, const char*) { return false; }
   static void registerFields()
   {
      Parent::registerFields();
      addProtectedField("label", TypeString, Offset(label, RepChild), refuseAll);
      // Lands at index 5, after the parent's four entries (two of them group markers) and "label"
      // at 4. The validator's fieldIndex is expected to hold the same number.
      addValidatedField("scaled", TypeS32, Offset(scaled, RepChild), &sValidator);
      addDeprecatedField("oldThing");
      // Shares the storage of "scaled", as "kept" does; only the names matter. It is followed by
      // "kept" so that the removal has to close a gap in the middle of the list.
      addField("doomed", TypeS32, Offset(scaled, RepChild));
      addField("kept", TypeS32, Offset(scaled, RepChild));
      // Upper case on purpose: field names match whatever their case. The list goes from nine
      // entries to eight.
      EXPECT_TRUE(removeField("DOOMED"));
      EXPECT_FALSE(removeField("missing"));
      // "count" comes from the parent, so this flags the child's copy of the field; RepRoot's own
      // list must stay unflagged.
      EXPECT_TRUE(disableFieldSubstitutions("count"));
      EXPECT_TRUE(onlyKeepClearSubstitutions("label"));
      EXPECT_FALSE(disableFieldSubstitutions("missing"));
      EXPECT_FALSE(onlyKeepClearSubstitutions("missing"));
   }
   DECLARE_CONOBJECT(RepChild);
};
NullValidator RepChild::sValidator;
IMPLEMENT_CONOBJECT(RepChild);

// Many fields, one of them named like a field of the parent: the parent's comes first and is
// the one found by name.
class RepWide : public RepRoot
{
public:
   typedef RepRoot Parent;
   static void registerFields()
   {
      Parent::registerFields();
      for (int i = 0; i < 40; i++)
      {
         // This string dies at the end of each pass, so a field cannot rely on its buffer for the
         // name.
         const std::string name = "wide" + std::to_string(i);
         addField(name.c_str(), TypeS32, Offset(count, RepRoot));
      }
      // The same name as the inherited "count" apart from case, but with another type, so a lookup
      // shows by its type which of the two it found.
      addField("COUNT", TypeF32, Offset(count, RepRoot));
   }
   DECLARE_CONOBJECT(RepWide);
};
IMPLEMENT_CONOBJECT(RepWide);

// The mask has one bit per class group: bit 3 here is the group number 3 that the tests pass to
// getClassId and create.
const S32 TestGroupMask = 1 << 3;

#define TEST_DATABLOCK_CLASS(name)                                                                        \
   class name : public ConsoleObject                                                                      \
   {                                                                                                      \
   public:                                                                                                \
      typedef ConsoleObject Parent;                                                                       \
      DECLARE_CONOBJECT(name);                                                                            \
   };                                                                                                     \
   IMPLEMENT_CLASSREP(name, TestGroupMask, AbstractClassRep::ClassTypeDataBlock, 0);

// Declared as B, a, C, while the ids expected are B 0, C 1, a 2. Neither declaration order nor a
// sort that ignores case (a, B, C) would give that.
TEST_DATABLOCK_CLASS(RepB)
TEST_DATABLOCK_CLASS(Repa)
TEST_DATABLOCK_CLASS(RepC)

std::vector<std::string> fieldNames(const AbstractClassRep::FieldList& list)
{
   // Copied into std::string so that the lists compare by text and not by pointer.
   std::vector<std::string> names;
   for (const AbstractClassRep::Field& field : list)
      names.push_back(field.name);
   return names;
}
} // namespace classreptest

using namespace classreptest;

TEST_F(ConsoleTest, ClassIdsFollowNameOrderPerGroupAndType)
{
   ASSERT_TRUE(AbstractClassRep::isInitialized());
   EXPECT_EQ(RepB::getStaticClassRep()->getClassId(3), 0);
   EXPECT_EQ(RepC::getStaticClassRep()->getClassId(3), 1);
   EXPECT_EQ(Repa::getStaticClassRep()->getClassId(3), 2);
   // A class has an id only in the groups of its mask; elsewhere the answer is -1.
   EXPECT_EQ(RepB::getStaticClassRep()->getClassId(0), -1);
   EXPECT_EQ(AbstractClassRep::getClassCount(3, AbstractClassRep::ClassTypeDataBlock), 3u);
   // Three classes plus one spare value make four values, which fit in exactly 2 bits.
   EXPECT_EQ(AbstractClassRep::getClassIdBitSize(3, AbstractClassRep::ClassTypeDataBlock), 2u);
   EXPECT_EQ(RepRoot::getStaticClassRep()->getClassId(3), -1);

   ConsoleObject* made = AbstractClassRep::create(3, AbstractClassRep::ClassTypeDataBlock, 2);
   ASSERT_NE(made, nullptr);
   EXPECT_STREQ(made->getClassName(), "Repa");
   // The caller owns an object made by create.
   delete made;
}

TEST_F(ConsoleTest, CreateByIdReportsIdsOutOfRange)
{
   // With no class of this type in the group, even id 0 is out of range. For the datablocks the
   // ids are 0 to 2, so 3 is the first one refused.
   EXPECT_EQ(AbstractClassRep::getClassCount(3, AbstractClassRep::ClassTypeObject), 0u);
   EXPECT_EQ(AbstractClassRep::create(3, AbstractClassRep::ClassTypeObject, 0), nullptr);
   EXPECT_EQ(logBufferTexts().back(), "AbstractClassRep::create() - Class id out of range.");
   EXPECT_EQ(AbstractClassRep::create(3, AbstractClassRep::ClassTypeDataBlock, 3), nullptr);
   EXPECT_EQ(logBufferTexts().back(), "AbstractClassRep::create() - Class id out of range.");
}

TEST_F(ConsoleTest, ClassBitSizeCoversCountPlusOne)
{
   // Every (group, type) holds count + 1 values in its bits.
   for (U32 group = 0; group < AbstractClassRep::ClassGroupCount; group++)
      for (U32 type = 0; type < AbstractClassRep::ClassTypeCount; type++)
      {
         const U32 count = AbstractClassRep::getClassCount(group, type);
         const U32 bits = AbstractClassRep::getClassIdBitSize(group, type);
         // Without classes there may be no bits at all, and bits - 1 would then wrap round to an
         // invalid shift.
         if (count == 0)
            continue;
         // Together the two checks demand the smallest width that fits: for 4 classes, 5 values
         // need 3 bits, since 8 >= 5 but 4 < 5.
         EXPECT_GE(1u << bits, count + 1);
         EXPECT_LT(1u << (bits - 1), count + 1);
      }
}

TEST_F(ConsoleTest, CreateByNameIsCaseSensitive)
{
   ConsoleObject* child = ConsoleObject::create("RepChild");
   ASSERT_NE(child, nullptr);
   EXPECT_EQ(child->getClassRep(), RepChild::getStaticClassRep());
   EXPECT_STREQ(child->getClassName(), "RepChild");
   delete child;
   EXPECT_EQ(ConsoleObject::create("repchild"), nullptr);
   EXPECT_EQ(ConsoleObject::create("NoSuchClass"), nullptr);
   // Unlike an id out of range, an unknown name gives null without a log line.
   EXPECT_TRUE(logBufferTexts().empty());
}

TEST_F(ConsoleTest, ClassNamespacesAreLinkedToTheParentClass)
{
   Namespace* root = Con::lookupNamespace("RepRoot");
   Namespace* child = Con::lookupNamespace("RepChild");
   EXPECT_EQ(child->mParent, root);
   EXPECT_EQ(child->mClassRep, RepChild::getStaticClassRep());
   EXPECT_EQ(RepChild::getStaticClassRep()->getNameSpace(), child);
   EXPECT_EQ(RepChild::getStaticClassRep()->getParentClass(), RepRoot::getStaticClassRep());
   // RepRoot names ConsoleObject as its Parent, yet its rep is the top of the chain.
   EXPECT_EQ(RepRoot::getStaticClassRep()->getParentClass(), nullptr);
   EXPECT_TRUE(RepChild::getStaticClassRep()->isClass(RepRoot::getStaticClassRep()));
   EXPECT_FALSE(RepRoot::getStaticClassRep()->isClass(RepChild::getStaticClassRep()));
}

TEST_F(ConsoleTest, FieldListsHoldParentsFieldsFirstWithGroupMarkers)
{
   const AbstractClassRep::FieldList& rootFields = RepRoot::getStaticClassRep()->getFieldList();
   EXPECT_EQ(fieldNames(rootFields),
             (std::vector<std::string>{"Sun_Orbit_begingroup", "count", "speeds", "Sun_Orbit_endgroup"}));
   const AbstractClassRep::Field& begin = rootFields[0];
   EXPECT_EQ(begin.type, AbstractClassRep::StartGroupFieldType);
   EXPECT_STREQ(begin.groupName, "Sun Orbit");
   EXPECT_STREQ(begin.docs, "Where the sun goes.");
   EXPECT_FALSE(begin.groupExpand);
   const AbstractClassRep::Field& end = rootFields[3];
   EXPECT_EQ(end.type, AbstractClassRep::EndGroupFieldType);
   EXPECT_STREQ(end.groupName, "Sun Orbit");
   EXPECT_EQ(end.docs, nullptr);

   // Interning "SPEEDS" gives the entry already held for "speeds", which is why the lookup
   // succeeds.
   const AbstractClassRep::Field* speeds = RepRoot::getStaticClassRep()->findField(StringTable->insert("SPEEDS"));
   ASSERT_NE(speeds, nullptr);
   EXPECT_EQ(speeds->type, TypeF32);
   EXPECT_EQ(speeds->elementCount, 3);
   EXPECT_EQ(speeds->offset, S32(offsetof(RepRoot, speeds)));
   EXPECT_EQ(speeds->docs, nullptr);
   EXPECT_EQ(speeds->flag, 0u);
   // The default functions work without an object: one accepts the value, the other hands back the
   // text it was given.
   EXPECT_TRUE(speeds->setDataFn(nullptr, "x"));
   EXPECT_STREQ(speeds->getDataFn(nullptr, "x"), "x");
   EXPECT_EQ(RepRoot::getStaticClassRep()->findField(StringTable->insert("label")), nullptr);

   // The child's list: the parent's fields, then its own, with "doomed" removed in place.
   const AbstractClassRep::FieldList& childFields = RepChild::getStaticClassRep()->getFieldList();
   EXPECT_EQ(fieldNames(childFields),
             (std::vector<std::string>{"Sun_Orbit_begingroup", "count", "speeds", "Sun_Orbit_endgroup", "label",
                                       "scaled", "oldThing", "kept"}));
   EXPECT_TRUE(childFields[1].noSubstitutions);
   EXPECT_FALSE(childFields[1].keepClearSubstitutionsOnly);
   EXPECT_FALSE(childFields[4].noSubstitutions);
   EXPECT_TRUE(childFields[4].keepClearSubstitutionsOnly);
   EXPECT_FALSE(childFields[4].setDataFn(nullptr, "x"));
   EXPECT_EQ(childFields[5].validator, &RepChild::sValidator);
   EXPECT_EQ(RepChild::sValidator.fieldIndex, 5);
   EXPECT_EQ(childFields[6].type, AbstractClassRep::DeprecatedFieldType);
   EXPECT_EQ(childFields[6].elementCount, 0);
   // The parent's own list is not touched by the child's flags.
   EXPECT_FALSE(rootFields[1].noSubstitutions);
}

TEST_F(ConsoleTest, FindFieldGivesTheFirstFieldOfEachName)
{
   // RepWide has a repeated name, RepChild a removed field, and Repa no fields at all, so for it
   // only the absent names are checked.
   for (const AbstractClassRep* rep : {RepWide::getStaticClassRep(), RepChild::getStaticClassRep(),
                                       Repa::getStaticClassRep()})
   {
      const AbstractClassRep::FieldList& fields = rep->getFieldList();
      for (U32 i = 0; i < fields.size(); i++)
      {
         // A plain scan gives the answer to compare with. It stops at i at the latest, and earlier
         // for "COUNT", which shares its interned name with entry 1.
         U32 first = 0;
         while (fields[first].name != fields[i].name)
            first++;
         EXPECT_EQ(rep->findField(fields[i].name), &fields[first]) << rep->getClassName() << " " << fields[i].name;
      }
      // "wide40" is one past the last generated name, and "label2" extends a real one.
      for (const char* absent : {"wide40", "label2", "", "canSaveDynamicFields"})
         EXPECT_EQ(rep->findField(StringTable->insert(absent)), nullptr) << absent;
      EXPECT_EQ(rep->findField(nullptr), nullptr);
   }
   const AbstractClassRep* wide = RepWide::getStaticClassRep();
   // Four entries from RepRoot, forty generated ones and "COUNT".
   ASSERT_EQ(wide->getFieldList().size(), 45u);
   const AbstractClassRep::Field* count = wide->findField(StringTable->insert("count"));
   EXPECT_EQ(count, &wide->getFieldList()[1]);
   EXPECT_EQ(count->type, TypeS32);
}

TEST_F(ConsoleTest, ReinitialisingKeepsIdsAndFields)
{
   const S32 id = RepC::getStaticClassRep()->getClassId(3);
   const U32 fields = RepChild::getStaticClassRep()->getFieldList().size();
   // The registry is already initialised, so a second call must neither renumber the classes nor
   // append their fields again.
   AbstractClassRep::initialize();
   EXPECT_EQ(RepC::getStaticClassRep()->getClassId(3), id);
   EXPECT_EQ(RepChild::getStaticClassRep()->getFieldList().size(), fields);
   EXPECT_TRUE(logBufferTexts().empty());
}
