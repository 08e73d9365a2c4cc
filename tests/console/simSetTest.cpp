// Sets, groups and datablocks at the C++ level: membership, ownership, ordering, deletion
// order, walks, and datablock numbering, packing and substitutions.
#include "simTestFixture.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include <algorithm>
#include <random>

namespace
{
// Points at the running test's list and is null between tests, when members log nothing.
std::vector<std::string>* gEvents = nullptr;

/// Logs its group changes and its destruction.
class SimTestMember : public SimObject
{
   typedef SimObject Parent;

public:
   DECLARE_CONOBJECT(SimTestMember);
   static void registerFields() { Parent::registerFields(); }
   ~SimTestMember() override { log("destroy"); }
   void onGroupAdd() override { log("add"); }
   void onGroupRemove() override { log("remove"); }

private:
   // An entry is the event and the object's id, such as "add 8212". The id is read in the
   // destructor too, where it still has its value.
   void log(const char* what)
   {
      if (gEvents)
         gEvents->push_back(std::string(what) + " " + std::to_string(getId()));
   }
};
IMPLEMENT_CONOBJECT(SimTestMember);

/// A datablock that takes substitutions, with one field that refuses them and one that takes
/// only keep and clear.
class SimTestData : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   S32 mLevel = 0;
   StringTableEntry mLabel = nullptr;
   S32 mFixed = 0;
   S32 mClearable = 0;
   // Counts the substitution passes that ran to their end. The copying constructor leaves it out,
   // so a copy starts at 0 whatever its source has seen.
   S32 mSubstitutionsDone = 0;

   SimTestData() = default;
   // Builds the working copy that performSubstitutions writes into, and takes over the current
   // field values, so a field without a substitution keeps its source's value.
   SimTestData(const SimTestData& source, bool clone)
      : SimDataBlock(source, clone), mLevel(source.mLevel), mLabel(source.mLabel), mFixed(source.mFixed),
        mClearable(source.mClearable)
   {
   }

   DECLARE_CONOBJECT(SimTestData);
   static void registerFields()
   {
      Parent::registerFields();
      addField("level", TypeS32, Offset(mLevel, SimTestData), 2);
      addField("label", TypeString, Offset(mLabel, SimTestData));
      addField("fixed", TypeS32, Offset(mFixed, SimTestData));
      addField("clearable", TypeS32, Offset(mClearable, SimTestData));
      // The two restrictions act at different times. A substitution for "fixed" is refused when it
      // is set and never recorded, while one for "clearable" is recorded and its result judged
      // only when substitutions are performed.
      disableFieldSubstitutions("fixed");
      onlyKeepClearSubstitutions("clearable");
   }
   // Without this, setting a field to a "$$" text is refused with an error, as the plain
   // SimDataBlock in SubstitutionFailures shows.
   bool allowSubstitutions() const override { return true; }
   void onPerformSubstitutions() override { mSubstitutionsDone++; }
};
IMPLEMENT_CO_DATABLOCK(SimTestData);

// Field names are passed and compared as string table entries, that is by pointer, so a plain
// literal would not do in their place.
StringTableEntry st(const char* text)
{
   return StringTable->insert(text);
}

// Registration gives the member the id that its log entries carry.
SimTestMember* makeMember()
{
   SimTestMember* member = new SimTestMember;
   member->registerObject();
   return member;
}

class SimSetTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      gEvents = &mEvents;
   }
   // The log is detached before the base class cleans up, so members destroyed from then on do not
   // write to it.
   void TearDown() override
   {
      gEvents = nullptr;
      SimTest::TearDown();
   }
   std::vector<std::string> mEvents;
};

// Gives the ids in member order, separated by single spaces, so that two orders can be compared as
// text.
std::string idsOf(SimSet* set)
{
   std::string ids;
   for (U32 i = 0; i < set->size(); i++)
      ids += (i ? " " : "") + std::to_string(set->at(i)->getId());
   return ids;
}
} // namespace

TEST_F(SimSetTest, SetMembershipIsUniqueAndEndsWithTheMember)
{
   SimSet* set = new SimSet;
   set->registerObject();
   SimObject* a = makeObject();
   set->addObject(a);
   set->addObject(a);
   EXPECT_EQ(set->size(), 1u);
   set->removeObject(a);
   EXPECT_EQ(set->size(), 0u);
   a->deleteObject(); // the second notification pair is still there: nothing breaks

   SimObject* b = makeObject();
   set->addObject(b);
   b->deleteObject();
   EXPECT_TRUE(set->empty()) << "a deleted member leaves the set by itself";
}

TEST_F(SimSetTest, ReorderPushAndPop)
{
   SimSet* set = new SimSet;
   set->registerObject();
   SimObject* a = makeObject();
   SimObject* b = makeObject();
   SimObject* c = makeObject();
   SimObject* stranger = makeObject();
   set->addObject(a);
   set->addObject(b);
   set->addObject(c);
   const std::string abc = idsOf(set);

   // Moving a member in front of itself counts as success and changes nothing.
   EXPECT_TRUE(set->reorderChild(a, a));
   EXPECT_EQ(idsOf(set), abc);
   EXPECT_TRUE(set->reorderChild(c, nullptr)) << "last already";
   EXPECT_EQ(idsOf(set), abc);
   // Both the object to move and the one it goes in front of must be members; otherwise the call
   // returns false.
   EXPECT_FALSE(set->reorderChild(stranger, a));
   EXPECT_FALSE(set->reorderChild(a, stranger));
   // c goes directly in front of a, giving c a b. The null target further down means the end of
   // the list and restores a b c.
   EXPECT_TRUE(set->reorderChild(c, a));
   EXPECT_EQ(set->at(0), c);
   EXPECT_EQ(set->at(1), a);
   EXPECT_TRUE(set->reorderChild(c, nullptr));
   EXPECT_EQ(set->last(), c);

   // Pushing an object that is already a member moves it to the end instead of adding it twice: b
   // c a. popObject then takes off that last one, leaving b c.
   set->pushObject(a);
   EXPECT_EQ(set->last(), a);
   set->popObject();
   EXPECT_EQ(set->size(), 2u);
   EXPECT_FALSE(set->isMember(a));
   a->deleteObject();
   EXPECT_EQ(set->size(), 2u) << "a popped member is no longer watched";
}

TEST_F(SimSetTest, GroupOwnershipMovesBetweenGroups)
{
   SimGroup* first = new SimGroup;
   first->registerObject();
   SimGroup* second = new SimGroup;
   second->registerObject();
   SimTestMember* member = makeMember();
   member->assignName("Mover");

   first->addObject(member);
   first->addObject(member); // already there: nothing
   EXPECT_EQ(first->size(), 1u);
   // A group finds its members by name as well, and that index has to follow the member: after the
   // move the first group no longer knows "Mover" and the second one does.
   EXPECT_EQ(first->findObject("Mover"), member);
   second->addObject(member);
   EXPECT_EQ(first->size(), 0u);
   EXPECT_EQ(first->findObject("Mover"), nullptr);
   EXPECT_EQ(second->findObject("Mover"), member);
   EXPECT_EQ(member->getGroup(), second);
   const std::string id = std::to_string(member->getId());
   // Three calls with the member give three events. The first adds it, the repeated one is silent,
   // and the move to the second group reports the removal before the new addition.
   EXPECT_EQ(mEvents, (std::vector<std::string>{"add " + id, "remove " + id, "add " + id}));

   Con::clearLogBuffer();
   // A group can't own itself; the call is refused with a log line.
   first->addObject(first);
   EXPECT_TRUE(logContains("SimGroup::addObject - (" + std::to_string(first->getId()) + ") can't add self!"));

   member->deleteObject();
   EXPECT_EQ(second->size(), 0u);
}

TEST_F(SimSetTest, DeletingAGroupDeletesMembersHighestIdFirst)
{
   SimGroup* group = new SimGroup;
   group->registerObject();
   // Ids rise in order of creation, while the members are added as high, low, mid. The list order
   // thus differs from the id order, and the test can tell which one deletion follows.
   SimTestMember* low = makeMember();
   SimTestMember* mid = makeMember();
   SimTestMember* high = makeMember();
   group->addObject(high);
   group->addObject(low);
   group->addObject(mid);
   SimObjectPtr<SimObject> watch(mid);
   // Drops the three "add" entries, so that only the deletion is compared.
   mEvents.clear();
   // Taken as text beforehand, because the members no longer exist once the group is deleted.
   const std::string l = std::to_string(low->getId()), m = std::to_string(mid->getId()),
                     h = std::to_string(high->getId());
   group->deleteObject();
   // Deletion runs in two rounds: every member first leaves the group, and only then is the first
   // one destroyed. A member's onGroupRemove can therefore still count on its siblings being in
   // memory.
   EXPECT_EQ(mEvents, (std::vector<std::string>{"remove " + h, "remove " + m, "remove " + l, "destroy " + h,
                                                "destroy " + m, "destroy " + l}));
   EXPECT_TRUE(watch.isNull()) << "members are unregistered with every effect";
}

TEST_F(SimSetTest, InternalNamesAndWalks)
{
   SimGroup* top = new SimGroup;
   top->registerObject();
   SimGroup* sub = new SimGroup;
   sub->registerObject();
   SimSet* set = new SimSet;
   set->registerObject();
   SimObject* a = makeObject();
   SimObject* b = makeObject();
   SimObject* c = makeObject();
   top->addObject(sub);
   top->addObject(set);
   sub->addObject(a);
   set->addObject(b);
   top->addObject(c);
   b->setInternalName("deep");
   a->setInternalName("deep");

   // The name belongs to no direct member of top, and without the flag the search goes no deeper.
   EXPECT_EQ(top->findObjectByInternalName(st("deep")), nullptr);
   // Both a and b carry the name. The recursive search returns a, whose group was added to top
   // before the set that holds b.
   EXPECT_EQ(top->findObjectByInternalName(st("deep"), true), a);

   std::vector<SimObject*> walk;
   // The iterator yields null at the end, which is what stops the loop. A container comes before
   // its own members, and sets are entered as well as groups.
   for (SimSetIterator it(top); *it; ++it)
      walk.push_back(*it);
   EXPECT_EQ(walk, (std::vector<SimObject*>{sub, a, set, b, c}));
   walk.clear();
   // The group iterator yields the set itself but does not enter it, so b is missing from this
   // walk.
   for (SimGroupIterator it(top); *it; ++it)
      walk.push_back(*it);
   EXPECT_EQ(walk, (std::vector<SimObject*>{sub, a, set, c}));
   top->deleteObject();
   // b is only in a set, which does not own it, so deleting top leaves it alive and it needs its
   // own deletion. The others go with top.
   b->deleteObject();
}

TEST_F(SimSetTest, DatablocksAreNumberedFromThree)
{
   // assignId must come before registerObject: it gives the block its datablock number. The block
   // further down that skips it gets an ordinary id, 8212 or above, when it registers.
   SimDataBlock* first = new SimDataBlock;
   first->assignId();
   ASSERT_TRUE(first->registerObject());
   SimDataBlock* second = new SimDataBlock;
   second->assignId();
   ASSERT_TRUE(second->registerObject());
   EXPECT_EQ(first->getId(), 3u);
   EXPECT_EQ(second->getId(), 4u);
   EXPECT_EQ(first->getGroup(), Sim::getDataBlockGroup());
   // The keys come from one counter shared by all datablocks, so 1 and 2 go to the blocks in turn
   // and the later field change takes 3.
   EXPECT_EQ(first->getModifiedKey(), 1);
   EXPECT_EQ(second->getModifiedKey(), 2);
   second->setDataField(st("internalName"), nullptr, "x");
   EXPECT_EQ(second->getModifiedKey(), 3) << "a change takes a key above every earlier one";

   SimDataBlock* loose = new SimDataBlock;
   ASSERT_TRUE(loose->registerObject());
   EXPECT_GE(loose->getId(), 8212u);
   EXPECT_EQ(loose->getGroup(), nullptr) << "only ids 3 to 8194 join the datablock group";
   loose->deleteObject();
}

TEST_F(SimSetTest, SubstitutionsAreRecordedPackedAndPerformed)
{
   SimTestData* data = new SimTestData;
   data->assignId();
   data->registerObject("Subst");
   data->setDataField(st("label"), nullptr, "plain");
   // A value starting with "$$" is recorded as a statement and leaves the field as it was. Of the
   // four set here three count, since the last has nothing but blanks after the mark.
   data->setDataField(st("label"), nullptr, "$$ %%.getName() @ \"-\" @ ##");
   data->setDataField(st("level"), "1", "$$## * 10");
   data->setDataField(st("clearable"), nullptr, "$$ \"~0\"");
   data->setDataField(st("level"), "0", "$$   ");
   EXPECT_STREQ(data->mLabel, "plain") << "a substitution does not store";
   EXPECT_EQ(data->getSubstitutionCount(), 3u);

   Con::clearLogBuffer();
   data->setDataField(st("fixed"), nullptr, "$$ 1");
   EXPECT_TRUE(logContains("Substitution Error: field \"fixed\" of datablock SimTestData prohibits \"$$\" field "
                           "substitutions. [Subst]"));
   EXPECT_EQ(data->getSubstitutionCount(), 3u);

   // Packing carries the statements in order.
   U8 buffer[1024];
   // Both streams work on the same buffer, and the second starts reading at its beginning.
   BitStream out(buffer, sizeof(buffer));
   data->packData(&out);
   BitStream in(buffer, sizeof(buffer));
   SimTestData unpacked;
   unpacked.unpackData(&in);
   ASSERT_EQ(unpacked.getSubstitutionCount(), 3u);
   // The order of recording survives packing, so the statement for "level" is second again. Its
   // value is stored without the "$$" mark.
   EXPECT_EQ(unpacked.getSubstitutions()[1]->slot, st("level"));
   EXPECT_EQ(unpacked.getSubstitutions()[1]->index, 1);
   EXPECT_STREQ(unpacked.getSubstitutions()[1]->value, "## * 10");

   SimObject* user = makeObject("User");
   data->mClearable = 5;
   // Copied after mClearable is set to 5, so that a 0 found later can only come from the "~0"
   // substitution.
   SimTestData copy(*data, true);
   // In an expression %% stands for the object passed here and ## for the number. The label thus
   // becomes User.getName() @ "-" @ 2, which gives "User-2". Results go into the copy, and the
   // datablock keeps its own label for the next use.
   data->performSubstitutions(&copy, user, 2);
   EXPECT_STREQ(copy.mLabel, "User-2");
   EXPECT_EQ(copy.mLevel, 0);
   EXPECT_EQ(*(&copy.mLevel + 1), 20);
   EXPECT_EQ(copy.mClearable, 0);
   EXPECT_EQ(copy.mSubstitutionsDone, 1);
   EXPECT_STREQ(data->mLabel, "plain");

   // An empty expression removes the statement and leaves its slot empty.
   data->setDataField(st("level"), "1", "$$");
   // The count covers live statements only and is not the length of the list. A removed statement
   // stays behind as a null entry, so code that walks the list has to skip nulls.
   EXPECT_EQ(data->getSubstitutionCount(), 2u);
   EXPECT_EQ(data->getSubstitutions()[1], nullptr);
}

TEST_F(SimSetTest, SubstitutionFailures)
{
   SimTestData* data = new SimTestData;
   data->assignId();
   data->registerObject("Failing");
   // All three statements are accepted here, as a restricted value, an element number or an empty
   // result is checked only when they are performed. The first two failures are logged and the
   // pass goes on; the empty result ends it, so it has to come last for all three messages to
   // appear.
   data->setDataField(st("clearable"), nullptr, "$$ 5");
   data->setDataField(st("level"), "7", "$$ 5"); // no element 7
   data->setDataField(st("label"), nullptr, "$$ \"\"");
   SimTestData copy(*data, true);
   Con::clearLogBuffer();
   data->performSubstitutions(&copy, nullptr, 0);
   EXPECT_TRUE(logContains("Field Substitution Failed: field \"clearable\" of datablock SimTestData only allows "
                           "\"$$ ~~\" (keep) and \"$$ ~0\" (clear) field substitutions. [Failing]"));
   EXPECT_TRUE(logContains("Field Substitution Failed: field \"level\" has no element 7."));
   // The doubled quotes are the message's own pair around the expression, which is itself a pair
   // of quotes.
   EXPECT_TRUE(logContains("Field Substitution Failed: field=\"label\" substitution=\"\"\"\" -- empty result"));
   EXPECT_EQ(copy.mSubstitutionsDone, 0) << "a pass ended by an empty result";

   // Removes the earlier statements, so the next pass runs only the one under test.
   data->clearSubstitutions();
   // Recording does not parse the expression; the syntax error appears when it is performed.
   data->setDataField(st("label"), nullptr, "$$ (((");
   Con::clearLogBuffer();
   data->performSubstitutions(&copy, nullptr, 0);
   EXPECT_TRUE(logContains("Field Substitution Failed: field=\"label\" substitution=\"(((\" -- syntax error"));

   // The expansion is bounded: an id text repeated past the buffer is refused, not cut.
   data->clearSubstitutions();
   // The 600 percent signs form 300 pairs, each replaced by the object's id. With a four-digit id
   // that makes 1200 characters before the "+1".
   data->setDataField(st("level"), "0", ("$$ " + std::string(600, '%') + "+1").c_str());
   Con::clearLogBuffer();
   SimObject* user = makeObject();
   data->performSubstitutions(&copy, user, 0);
   EXPECT_TRUE(logContains("-- expression too long"));

   SimDataBlock* plain = new SimDataBlock;
   plain->assignId();
   plain->registerObject("PlainBlock");
   Con::clearLogBuffer();
   plain->setDataField(st("internalName"), nullptr, "$$ 1");
   EXPECT_TRUE(logContains(
      "Substitution Error: SimDataBlock datablocks do not allow \"$$\" field substitutions. [PlainBlock]"));
   // A refused substitution is not stored as ordinary text either, so the internal name stays
   // unset.
   EXPECT_EQ(plain->getInternalName(), nullptr);
}

TEST_F(SimSetTest, DamagedPackedStatementsAreDropped)
{
   // With all bits set, every flag reads as true and every number as its largest value, and the
   // data ends after 64 bits.
   U8 buffer[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
   BitStream in(buffer, sizeof(buffer));
   SimTestData data;
   data.unpackData(&in);
   EXPECT_EQ(data.getSubstitutionCount(), 0u);
}

// The member list's hash index must agree with its order through every kind of change.
TEST_F(SimSetTest, MemberIndexAgreesWithTheList)
{
   // These are 64 distinct made-up addresses with no objects behind them. The list may compare and
   // hash the pointers but must never follow them.
   std::vector<SimObject*> pool;
   for (int i = 0; i < 64; i++)
      pool.push_back(reinterpret_cast<SimObject*>(uintptr_t(0x1000 + 0x40 * i)));
   SimObjectList list;
   std::vector<SimObject*> reference;
   // A fixed seed makes each run take the same steps, so a failure at a given step can be
   // repeated.
   std::mt19937 random(3);
   for (int step = 0; step < 20000; step++)
   {
      SimObject* object = pool[random() % pool.size()];
      // Worked out from the plain vector before either side changes; it predicts what the list's
      // calls must return.
      const bool present = std::find(reference.begin(), reference.end(), object) != reference.end();
      switch (random() % 4)
      {
      case 0:
         EXPECT_EQ(list.pushBackUnique(object), !present);
         if (!present)
            reference.push_back(object);
         break;
      case 1:
         // The members that stay must keep their order, which the comparison after the switch
         // checks.
         EXPECT_EQ(list.removeStable(object), present);
         reference.erase(std::remove(reference.begin(), reference.end(), object), reference.end());
         break;
      case 2:
         // An object already in the list moves to the end, and a new one is simply appended.
         // Erasing and then pushing gives the same result on the vector.
         list.pushBackForce(object);
         reference.erase(std::remove(reference.begin(), reference.end(), object), reference.end());
         reference.push_back(object);
         break;
      default:
         // popBack is tried only when there is something to take off.
         if (!reference.empty())
         {
            list.popBack();
            reference.pop_back();
         }
      }
      // Stops at the first difference, since every later step would build on it, and prints the
      // step number.
      ASSERT_EQ(std::vector<SimObject*>(list.begin(), list.end()), reference) << step;
      // Asks about all 64 addresses, including those not in the list, so an index entry left
      // behind by a removal is noticed as well as a lost one.
      for (SimObject* candidate : pool)
         ASSERT_EQ(list.contains(candidate),
                   std::find(reference.begin(), reference.end(), candidate) != reference.end());
   }
}
