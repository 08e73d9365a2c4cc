/*
 * Checks which definition of a console function a lookup finds when namespaces are linked to
 * parents and packages are laid over them. Tests add entries under interned names, change the
 * links or the active packages, then look the names up again; most callbacks return a text that
 * tells which definition answered. The list of active packages is shared by all tests through
 * static functions, so the fixture empties it after each one. Order matters throughout: links are
 * counted, and packages form a stack in which the last one activated answers first.
 */
#include "consoleTestFixture.h"
#include "console/namespace.h"


namespace
{
// Interned names are compared as pointers below, as with mPackage and getActivePackage, so
// expected names must come from here too.
StringTableEntry name(const char* text)
{
   return StringTable->insert(text);
}

// Callbacks that say which definition ran.
const char* baseFn(SimObject*, S32, const char**) { return "base"; }
const char* packageOneFn(SimObject*, S32, const char**) { return "package one"; }
const char* packageTwoFn(SimObject*, S32, const char**) { return "package two"; }
// The return type picks the addCommand overload, which records the entry as IntCallbackType. Its
// entries must not be given to run, which calls the string callback.
S32 intFn(SimObject*, S32, const char**) { return 0; }

// Calls the string callback without looking at mType or the argument limits: the parent's "shared"
// asks for at least 2 arguments and still runs here with none. The null arguments are fine because
// the callbacks above ignore them.
const char* run(Namespace::Entry* entry)
{
   return entry ? entry->cb.mStringCallbackFunc(nullptr, 0, nullptr) : "none";
}

struct NamespaceTest : ConsoleTest
{
   void TearDown() override
   {
      // Taking out a package takes out those activated after it, so the list is read afresh each
      // time and index 0 is asked for until nothing is left.
      while (Namespace::getActivePackagesCount())
         Namespace::deactivatePackage(Namespace::getActivePackage(0));
      ConsoleTest::TearDown();
   }
};
} // namespace

TEST_F(NamespaceTest, CommandsAreFoundThroughParentsNearestFirst)
{
   Namespace* parent = Con::lookupNamespace("NsTestParent");
   Namespace* child = Con::lookupNamespace("NsTestChild");
   // Found although the namespace was made as "NsTestChild": case does not count.
   EXPECT_EQ(Namespace::find(name("nstestchild")), child);
   ASSERT_TRUE(Con::classLinkNamespaces("NsTestParent", "NsTestChild"));
   parent->addCommand(name("shared"), baseFn, "", 2, 3);
   parent->addCommand(name("parentOnly"), intFn, "", 0, 0);
   child->addCommand(name("shared"), packageOneFn, "usage", 0, 0);

   EXPECT_STREQ(run(child->lookup(name("shared"))), "package one");
   EXPECT_STREQ(run(parent->lookup(name("shared"))), "base");
   Namespace::Entry* inherited = child->lookup(name("parentOnly"));
   ASSERT_NE(inherited, nullptr);
   // An inherited entry still names the namespace that defined it, not the one it was looked up
   // through.
   EXPECT_EQ(inherited->mNamespace, parent);
   EXPECT_EQ(inherited->mType, Namespace::Entry::IntCallbackType);
   EXPECT_EQ(child->lookup(name("missing")), nullptr);
   EXPECT_EQ(child->lookupRecursive(name("shared"))->mNamespace, child);

   Vector<Namespace::Entry*> entries;
   child->getEntryList(&entries);
   // Three entries were added but two are listed, because the child's "shared" hides the parent's.
   // The inherited one is listed as well.
   ASSERT_EQ(entries.size(), 2u);
   EXPECT_STREQ(entries[0]->mFunctionName, "parentOnly");
   EXPECT_STREQ(entries[1]->mFunctionName, "shared");

   // Redefining replaces the entry in place and is seen at the next lookup.
   Namespace::Entry* first = parent->lookup(name("shared"));
   parent->addCommand(name("shared"), packageTwoFn, "", 0, 0);
   EXPECT_EQ(parent->lookup(name("shared")), first);
   EXPECT_STREQ(run(parent->lookup(name("shared"))), "package two");
   // The minimum was 2 when first added. Reading 0 through the old pointer shows that the entry
   // itself was rewritten, so pointers to it stay good.
   EXPECT_EQ(first->mMinArgs, 0);
}

TEST_F(NamespaceTest, NamespaceWithoutFunctionsSharesItsParentsTable)
{
   Namespace* parent = Con::lookupNamespace("NsShareParent");
   Namespace* child = Con::lookupNamespace("NsShareChild");
   Con::classLinkNamespaces(parent, child);
   parent->addCommand(name("sharedFn"), baseFn, "", 0, 0);
   EXPECT_STREQ(run(child->lookup(name("sharedFn"))), "base");
   // The child has no function of its own, so it needs no table and points at its parent's. Code
   // that changes or frees a table must allow for two namespaces holding it.
   EXPECT_EQ(child->mHashTable, parent->mHashTable);
   EXPECT_EQ(child->mHashSize, parent->mHashSize);
   EXPECT_EQ(child->mHashSize % 2, 1u);
}

TEST_F(NamespaceTest, LinkingToASecondParentFailsAndKeepsTheFirst)
{
   // Links are counted. This call and the next make two; the refused link and the refused unlink
   // below leave the count at two; the two good unlinks take it to one and then none, and only
   // then is the parent cleared.
   Con::classLinkNamespaces("NsLinkFirst", "NsLinkChild");
   EXPECT_TRUE(Con::classLinkNamespaces("NsLinkFirst", "NsLinkChild")); // same parent again
   EXPECT_FALSE(Con::classLinkNamespaces("NsLinkSecond", "NsLinkChild"));
   EXPECT_EQ(logBufferTexts().back(),
             "Error: cannot change namespace parent linkage for NsLinkChild from NsLinkFirst to NsLinkSecond.");
   Namespace* child = Con::lookupNamespace("NsLinkChild");
   EXPECT_EQ(child->mParent, Con::lookupNamespace("NsLinkFirst"));

   EXPECT_FALSE(Con::unlinkNamespaces("NsLinkSecond", "NsLinkChild"));
   // The text names the parent the child really has, not the NsLinkSecond that was asked for.
   EXPECT_EQ(logBufferTexts().back(), "Error, cannot unlink namespace parent linkage for NsLinkChild for NsLinkFirst.");
   // Two links hold the parent: the first unlink keeps it.
   EXPECT_TRUE(Con::unlinkNamespaces("NsLinkFirst", "NsLinkChild"));
   EXPECT_EQ(child->mParent, Con::lookupNamespace("NsLinkFirst"));
   EXPECT_TRUE(Con::unlinkNamespaces("NsLinkFirst", "NsLinkChild"));
   EXPECT_EQ(child->mParent, nullptr);
}

TEST_F(NamespaceTest, PackagesStackAndUnstackInOrder)
{
   Namespace* base = Namespace::global();
   base->addCommand(name("pkgTestFn"), baseFn, "", 0, 0);
   base->addCommand(name("pkgUntouched"), baseFn, "", 0, 0);
   // A null name with a package name gives the package's layer over the global namespace. What is
   // added there does not show in global lookups until the package is activated.
   Namespace::find(nullptr, name("PkgOne"))->addCommand(name("pkgTestFn"), packageOneFn, "", 0, 0);
   Namespace::find(nullptr, name("PkgTwo"))->addCommand(name("pkgTestFn"), packageTwoFn, "", 0, 0);
   EXPECT_TRUE(Namespace::isPackage(name("PkgOne")));
   EXPECT_FALSE(Namespace::isPackage(name("NoSuchPackage")));
   EXPECT_TRUE(Con::isFunction("pkgUntouched"));

   Namespace::activatePackage(name("PkgOne"));
   Namespace::activatePackage(name("PkgTwo"));
   // Callers may hold on to the global namespace: activation keeps the same object in front and
   // moves the definitions behind it, so the entry found next reports base as its namespace and
   // PkgTwo as its package.
   EXPECT_EQ(Namespace::global(), base);
   Namespace::Entry* active = base->lookup(name("pkgTestFn"));
   EXPECT_STREQ(run(active), "package two");
   EXPECT_EQ(active->mNamespace, base);
   EXPECT_EQ(active->mPackage, name("PkgTwo"));
   // The replaced definitions sit behind, in activation order, as "Parent" finds them.
   ASSERT_NE(base->mParent, nullptr);
   EXPECT_STREQ(run(base->mParent->lookup(name("pkgTestFn"))), "package one");
   EXPECT_STREQ(run(base->mParent->mParent->lookup(name("pkgTestFn"))), "base");
   EXPECT_STREQ(run(base->lookup(name("pkgUntouched"))), "base");

   // Activating an active package changes nothing, not even the lookup sequence.
   const S32 sequence = Namespace::getCacheSequence();
   Namespace::activatePackage(name("PkgOne"));
   // An unchanged sequence means that lookups cached elsewhere are not thrown away for nothing.
   EXPECT_EQ(Namespace::getCacheSequence(), sequence);
   EXPECT_EQ(Namespace::getActivePackagesCount(), 2u);

   // Unlinking and relinking (around a function declaration) restores the same stack.
   Namespace::unlinkPackages();
   // The count drops to 0, yet the names and their order are remembered for relinkPackages.
   EXPECT_EQ(Namespace::getActivePackagesCount(), 0u);
   EXPECT_STREQ(run(base->lookup(name("pkgTestFn"))), "base");
   Namespace::relinkPackages();
   EXPECT_EQ(Namespace::getActivePackage(0), name("PkgOne"));
   EXPECT_EQ(Namespace::getActivePackage(1), name("PkgTwo"));
   EXPECT_STREQ(run(base->lookup(name("pkgTestFn"))), "package two");

   // Deactivating the first package takes out the later one too.
   Namespace::deactivatePackage(name("PkgOne"));
   EXPECT_EQ(Namespace::getActivePackagesCount(), 0u);
   EXPECT_STREQ(run(base->lookup(name("pkgTestFn"))), "base");
   EXPECT_EQ(base->lookup(name("pkgTestFn"))->mNamespace, base);
   // With the last layer gone, base has no parent again, as before the first activation.
   EXPECT_EQ(base->mParent, nullptr);

   // PkgTwo was taken out along with PkgOne, but its definitions were kept, so it can be activated
   // again by itself.
   Namespace::activatePackage(name("PkgTwo"));
   EXPECT_STREQ(run(base->lookup(name("pkgTestFn"))), "package two");
   Namespace::deactivatePackage(name("PkgTwo"));
   EXPECT_STREQ(run(base->lookup(name("pkgTestFn"))), "base");
}

TEST_F(NamespaceTest, PackagedClassNamespaceKeepsItsClassParent)
{
   Con::classLinkNamespaces("PkgClassParent", "PkgClass");
   Namespace* cls = Con::lookupNamespace("PkgClass");
   // onThing exists only in the package's layer of PkgClass, so it must vanish again on
   // deactivation, as the last check expects.
   Namespace::find(name("PkgClass"), name("PkgClassPackage"))->addCommand(name("onThing"), packageOneFn, "", 0, 0);
   Con::lookupNamespace("PkgClassParent")->addCommand(name("inherited"), baseFn, "", 0, 0);
   Namespace::activatePackage(name("PkgClassPackage"));
   EXPECT_STREQ(run(cls->lookup(name("onThing"))), "package one");
   // The search has to pass the package layer to reach the class's real parent.
   EXPECT_STREQ(run(cls->lookup(name("inherited"))), "base");
   // Linking walks past the package layer to the class's own parent link.
   EXPECT_TRUE(Con::classLinkNamespaces("PkgClassParent", "PkgClass"));
   EXPECT_FALSE(Con::classLinkNamespaces("PkgOtherParent", "PkgClass"));
   Namespace::deactivatePackage(name("PkgClassPackage"));
   EXPECT_EQ(cls->mParent, Con::lookupNamespace("PkgClassParent"));
   EXPECT_EQ(cls->lookup(name("onThing")), nullptr);
}

TEST_F(NamespaceTest, PackageLimitIs512)
{
   // Packages without a single function count as well. Numbers 0 to 511 fill the list, and the
   // next name is refused with the count left at 512.
   for (int i = 0; i < 512; i++)
      Namespace::activatePackage(name(("LimitPkg" + std::to_string(i)).c_str()));
   EXPECT_EQ(Namespace::getActivePackagesCount(), 512u);
   Namespace::activatePackage(name("OneTooMany"));
   EXPECT_EQ(Namespace::getActivePackagesCount(), 512u);
   EXPECT_EQ(logBufferTexts().back(), "ActivatePackage(OneTooMany) failed - Max package limit reached: 512");
}

TEST_F(NamespaceTest, TabCompletionOfFunctionNames)
{
   Namespace* ns = Con::lookupNamespace("NsComplete");
   ns->addCommand(name("nameAlpha"), baseFn, "", 0, 0);
   ns->addCommand(name("NameBeta"), baseFn, "", 0, 0);
   ns->addCommand(name("other"), baseFn, "", 0, 0);
   // The 2 is how many leading letters must match, in any case, so "other" is passed over. Going
   // forward from the text gives the next match by name and null after the last; going backward
   // from "na" gives the last match.
   EXPECT_STREQ(ns->tabComplete("na", 2, true), "nameAlpha");
   EXPECT_STREQ(ns->tabComplete("nameAlpha", 2, true), "NameBeta");
   EXPECT_EQ(ns->tabComplete("NameBeta", 2, true), nullptr);
   EXPECT_STREQ(ns->tabComplete("na", 2, false), "NameBeta");
}
