// Simulation objects: registration, static and dynamic fields, delete notification, object
// pointers, deletion while in use, and saving as script text.
#include "simTestFixture.h"
#include "console/consoleTypes.h"
#include "console/simFieldDictionary.h"
#include "core/stream.h"

namespace
{
/// A class with a plain field, an array field, and counters of its hooks.
class SimTestFields : public SimObject
{
   typedef SimObject Parent;

public:
   S32 mCount = 0;
   // Zeroed here because the write test expects the elements it never sets to come out as "0".
   F32 mSpeeds[3] = {};
   S32 mModified = 0;
   S32 mDeleteNotifies = 0;

   DECLARE_CONOBJECT(SimTestFields);
   static void registerFields()
   {
      // The parent's fields go first, and saved text follows this order: canSaveDynamicFields and
      // internalName come before count.
      Parent::registerFields();
      addField("count", TypeS32, Offset(mCount, SimTestFields));
      // The 3 has to match the length of mSpeeds, since it decides which indices are accepted: 0
      // to 2.
      addField("speeds", TypeF32, Offset(mSpeeds, SimTestFields), 3);
   }
   void onFieldModified(const char*) override { mModified++; }
   // Counts calls rather than distinct objects, so a watcher that asked twice about one object
   // shows 2.
   void onDeleteNotify(SimObject*) override { mDeleteNotifies++; }
};
IMPLEMENT_CONOBJECT(SimTestFields);

/// Two file name fields, written relative to the saved file.
class SimTestFiles : public SimObject
{
   typedef SimObject Parent;

public:
   // Both names are string table entries, so the object does not own or free their text.
   StringTableEntry mNear = nullptr;
   StringTableEntry mFar = nullptr;

   DECLARE_CONOBJECT(SimTestFiles);
   static void registerFields()
   {
      Parent::registerFields();
      addField("near", TypeFilename, Offset(mNear, SimTestFiles));
      addField("far", TypeFilename, Offset(mFar, SimTestFiles));
   }
};
IMPLEMENT_CONOBJECT(SimTestFiles);

/// Refuses registration.
class SimTestRefused : public SimObject
{
   typedef SimObject Parent;

public:
   DECLARE_CONOBJECT(SimTestRefused);
   static void registerFields() { Parent::registerFields(); }
   // Returning false is what makes registerObject() fail; the parent's onAdd is not called, so
   // nothing of its work needs undoing here.
   bool onAdd() override { return false; }
};
IMPLEMENT_CONOBJECT(SimTestRefused);

// Interns a field name, because the field calls take string table entries and not plain text.
StringTableEntry st(const char* text)
{
   return StringTable->insert(text);
}
} // namespace

TEST_F(SimTest, RegistrationEntersAndUnregistrationLeavesEverything)
{
   SimObject* object = new SimObject;
   EXPECT_EQ(object->getId(), 0u);
   ASSERT_TRUE(object->registerObject("Thing"));
   EXPECT_TRUE(object->isProperlyAdded());
   EXPECT_NE(object->getNamespace(), nullptr);
   EXPECT_EQ(Sim::findObject("Thing"), object);
   EXPECT_EQ(Sim::findObject(object->getId()), object);

   // Membership in a group gives unregistering one more link to undo, besides the name and id
   // lookups.
   Sim::getGuiGroup()->addObject(object);
   object->unregisterObject();
   EXPECT_TRUE(object->isRemoved());
   EXPECT_FALSE(object->isProperlyAdded());
   EXPECT_EQ(object->getGroup(), nullptr);
   EXPECT_EQ(Sim::findObject("Thing"), nullptr);
   // The object still reports its old id, so this lookup fails because the id's entry is gone, not
   // because the id was reset.
   EXPECT_EQ(Sim::findObject(object->getId()), nullptr);
   // Compared without case because names are interned without case, and an earlier test may have
   // spelled this one differently.
   EXPECT_STRCASEEQ(object->getName(), "Thing") << "the record keeps its name and id";

   // No name is passed this time: the object comes back under the "Thing" it kept.
   ASSERT_TRUE(object->registerObject()) << "an object may register again";
   EXPECT_EQ(Sim::findObject("Thing"), object);
   object->deleteObject();
}

TEST_F(SimTest, RefusedRegistrationLeavesNoTrace)
{
   SimTestRefused* object = new SimTestRefused;
   EXPECT_FALSE(object->registerObject("Refused"));
   EXPECT_EQ(Sim::findObject("Refused"), nullptr);
   EXPECT_EQ(Sim::findObject(object->getId()), nullptr);
   // The failed registration leaves the object with the caller, so plain delete frees it in place
   // of deleteObject().
   delete object;
}

TEST_F(SimTest, SetIdAndNameWhileAdded)
{
   SimObject* object = makeObject("Before");
   // The object is already registered, so changing its id also has to move its entry in the id
   // lookup.
   object->setId(50000);
   EXPECT_EQ(Sim::findObject(50000), object);
   object->assignName("After");
   EXPECT_EQ(Sim::findObject("Before"), nullptr);
   EXPECT_EQ(Sim::findObject("After"), object);
   // An empty name clears the name altogether: getName() then gives null and not "".
   object->assignName("");
   EXPECT_EQ(object->getName(), nullptr);
   EXPECT_EQ(Sim::findObject("After"), nullptr);
   object->deleteObject();
}

TEST_F(SimTest, StaticFieldsWithAndWithoutIndex)
{
   SimTestFields* object = new SimTestFields;
   object->registerObject();
   object->setDataField(st("count"), nullptr, "7");
   object->setDataField(st("speeds"), "1", "2.5");
   // Index 3 is one past the last of the three elements, and -1 below is before the first; neither
   // may touch neighbouring members.
   object->setDataField(st("speeds"), "3", "9"); // outside: stores nothing
   object->setDataField(st("speeds"), "-1", "9");
   EXPECT_EQ(object->mCount, 7);
   EXPECT_FLOAT_EQ(object->mSpeeds[1], 2.5f);
   // The four are count, speeds[1] and the two refused indices 3 and -1.
   EXPECT_EQ(object->mModified, 4) << "every set of a declared field reports, stored or not";

   EXPECT_STREQ(object->getDataField(st("count"), nullptr), "7");
   EXPECT_STREQ(object->getDataField(st("speeds"), nullptr), "") << "an array field needs an index";
   EXPECT_STREQ(object->getDataField(st("speeds"), "1"), "2.5");
   EXPECT_STREQ(object->getDataField(st("speeds"), "3"), "");
   // The marker that opens a field group stands in the field list by name but holds no value, so
   // it reads as empty.
   EXPECT_STREQ(object->getDataField(st("SimBase_begingroup"), nullptr), "");

   // From here "count" names two things: the member, still 7, and a dynamic field, "9". Reads
   // follow the same switch as writes, so getDataField() finds the dynamic one.
   object->setModStaticFields(false);
   object->setDataField(st("count"), nullptr, "9");
   EXPECT_EQ(object->mCount, 7) << "without static access the text becomes a dynamic field";
   EXPECT_STREQ(object->getDataField(st("count"), nullptr), "9");
   object->deleteObject();
}

TEST_F(SimTest, DynamicFieldsKeepTheirOrderAndEmptyRemoves)
{
   SimObject* object = makeObject();
   object->setDataField(st("alpha"), nullptr, "1");
   // The index is joined to the name, so "list" with "3" is stored as list3 and can be read either
   // way.
   object->setDataField(st("list"), "3", "x");
   object->setDataField(st("beta"), nullptr, "2");
   SimFieldDictionary* fields = object->getFieldDictionary();
   ASSERT_NE(fields, nullptr);
   EXPECT_EQ(fields->getCount(), 3u);
   EXPECT_STREQ(object->getDataField(st("list3"), nullptr), "x") << "an element is a field named with its index";
   EXPECT_STREQ(object->getDataField(st("list"), "3"), "x");
   EXPECT_STREQ(object->getDataField(st("missing"), nullptr), "");

   // The iteration order is by bucket, then by insertion within one bucket.
   std::vector<std::string> order;
   for (SimFieldDictionary::Iterator it(*fields); *it; ++it)
      order.push_back(it->slotName);
   // getEntry() must number the fields in the iterator's order. With three fields the valid
   // indices are 0 to 2, and 3 gives null.
   for (U32 i = 0; i < fields->getCount(); i++)
      EXPECT_EQ(order[i], fields->getEntry(i)->slotName);
   EXPECT_EQ(fields->getEntry(3), nullptr);

   // The version follows changes to the set of fields, not to their values: replacing alpha's text
   // leaves it alone, while removing alpha raises it by one.
   const U32 version = fields->getVersion();
   object->setDataField(st("alpha"), nullptr, "changed");
   EXPECT_EQ(fields->getVersion(), version) << "a new value is no addition";
   object->setDataField(st("alpha"), nullptr, "");
   EXPECT_EQ(fields->getCount(), 2u);
   EXPECT_EQ(fields->getVersion(), version + 1);

   // gamma is no declared field and dynamic ones are now off, so the value has nowhere to go and
   // the count stays at 2.
   object->setModDynamicFields(false);
   object->setDataField(st("gamma"), nullptr, "3");
   EXPECT_EQ(fields->getCount(), 2u);
   object->deleteObject();
}

TEST_F(SimTest, AssignDynamicFieldsByPrefix)
{
   SimObject* source = makeObject();
   SimObject* target = makeObject();
   source->setDataField(st("fxColor"), nullptr, "red");
   source->setDataField(st("fxSize"), nullptr, "3");
   source->setDataField(st("other"), nullptr, "x");
   target->setDataField(st("fxSize"), nullptr, "1");

   // With the last argument true, fields the target already has are left alone: fxColor is copied,
   // fxSize stays "1", and other fails the prefix.
   target->assignDynamicFieldsFrom(source, "fx", true);
   EXPECT_STREQ(target->getDataField(st("fxColor"), nullptr), "red");
   EXPECT_STREQ(target->getDataField(st("fxSize"), nullptr), "1") << "kept";
   EXPECT_STREQ(target->getDataField(st("other"), nullptr), "");
   // A null prefix matches every dynamic field, and false lets the source overwrite, so fxSize
   // goes from "1" to "3".
   target->assignDynamicFieldsFrom(source, nullptr, false);
   EXPECT_STREQ(target->getDataField(st("fxSize"), nullptr), "3");
   EXPECT_STREQ(target->getDataField(st("other"), nullptr), "x");
}

TEST_F(SimTest, AssignFieldsFromCopiesDeclaredAndDynamicFields)
{
   SimTestFields* source = new SimTestFields;
   source->registerObject();
   source->mCount = 4;
   source->mSpeeds[2] = 1.5f;
   source->setDataField(st("tag"), nullptr, "t");
   SimTestFields* copy = new SimTestFields;
   // The copy is never registered: copying fields does not need it, and plain delete frees it at
   // the end.
   copy->assignFieldsFrom(source);
   EXPECT_EQ(copy->mCount, 4);
   EXPECT_FLOAT_EQ(copy->mSpeeds[2], 1.5f);
   EXPECT_STREQ(copy->getDataField(st("tag"), nullptr), "t");
   delete copy;
}

TEST_F(SimTest, DeleteNotificationOncePerRequest)
{
   SimTestFields* watcher = new SimTestFields;
   watcher->registerObject();
   SimObject* watched = makeObject();
   SimObject* forgotten = makeObject();
   // Each request is kept separately, so asking twice about one object brings two calls when it
   // goes. clearNotify() takes back the single request for the other object, which gives 2 + 0.
   watcher->deleteNotify(watched);
   watcher->deleteNotify(watched);
   watcher->deleteNotify(forgotten);
   watcher->clearNotify(forgotten);
   watched->deleteObject();
   forgotten->deleteObject();
   EXPECT_EQ(watcher->mDeleteNotifies, 2);

   // A watcher that goes first is forgotten by the objects it watched.
   SimObject* other = makeObject();
   watcher->deleteNotify(other);
   // The request on other is still open here. Deleting the watcher has to withdraw it, or deleting
   // other next would call into freed memory.
   watcher->deleteObject();
   other->deleteObject();
}

TEST_F(SimTest, ObjectPointerReadsNullAfterDeletion)
{
   SimObject* object = makeObject();
   SimObjectPtr<SimObject> first(object);
   // The copy must track the object in its own right, since deletion has to clear both pointers
   // and not just the first.
   SimObjectPtr<SimObject> second = first;
   EXPECT_EQ(second.getObject(), object);
   object->deleteObject();
   EXPECT_TRUE(first.isNull());
   EXPECT_TRUE(second.isNull());
}

TEST_F(SimTest, DeletionDuringUseFreesAfterTheLastUse)
{
   SimTestFields* watcher = new SimTestFields;
   watcher->registerObject();
   SimObject* object = makeObject("Busy");
   watcher->deleteNotify(object);
   {
      // While this use is in scope, deleteObject() unregisters the object but puts off freeing it.
      // The checks must stay inside the block, because the pointer dangles once it ends.
      SimObjectUse use(object);
      object->deleteObject();
      // Unregistered at once with every effect; the memory is still there.
      EXPECT_EQ(Sim::findObject("Busy"), nullptr);
      // The watcher hears of the deletion at the deleteObject() call, not later when the memory is
      // freed.
      EXPECT_EQ(watcher->mDeleteNotifies, 1);
      EXPECT_TRUE(object->isDeleted());
      EXPECT_FALSE(object->isRegistered());
      EXPECT_STREQ(object->getName(), "Busy");
   }
   // Freed here; ASan would report a leak or a second free otherwise.
}

TEST_F(SimTest, ChildOfGroupFollowsTheOwnerChain)
{
   SimGroup* outer = new SimGroup;
   outer->registerObject();
   SimGroup* inner = new SimGroup;
   inner->registerObject();
   outer->addObject(inner);
   SimObject* leaf = makeObject();
   inner->addObject(leaf);
   EXPECT_TRUE(leaf->isChildOfGroup(inner));
   EXPECT_TRUE(leaf->isChildOfGroup(outer));
   // A group counts as its own child, but the relation runs upwards only: outer is not a child of
   // the group it contains.
   EXPECT_TRUE(inner->isChildOfGroup(inner));
   EXPECT_FALSE(outer->isChildOfGroup(inner));
   EXPECT_FALSE(leaf->isChildOfGroup(Sim::getGuiGroup()));
}

TEST_F(SimTest, WriteGivesTheScriptForm)
{
   SimTestFields* object = new SimTestFields;
   object->registerObject("Written");
   object->mCount = 5;
   object->mSpeeds[1] = 2.5f;
   // The quotes and the newline must come out escaped, so that the saved text is still one valid
   // script string.
   object->setDataField(st("note"), nullptr, "say \"hi\"\n");
   object->setInternalName("inside");

   // Gathers the written text in memory. It only ever appends, so position and size are both the
   // text's length, and seeking and reading report failure.
   struct MemoryWriter : public Stream
   {
      std::string text;
      bool hasCapability(Capability) const override { return true; }
      U32 getPosition() const override { return U32(text.size()); }
      bool setPosition(U32) override { return false; }
      U32 getStreamSize() override { return U32(text.size()); }
      bool _read(U32, void*) override { return false; }
      bool _write(U32 n, const void* src) override
      {
         // The source is n raw bytes that need not end in a zero, so the length is passed along.
         text.append(static_cast<const char*>(src), n);
         return true;
      }
   } out;
   object->write(out, 1);
   // Level 1 indents the header by 3 spaces and the declared fields by 6. Dynamic fields sit one
   // step deeper, at 9, and each line ends in \r\n whatever the platform.
   EXPECT_EQ(out.text, "   new SimTestFields(Written) {\r\n"
                       "      canSaveDynamicFields = \"1\";\r\n"
                       "      internalName = \"inside\";\r\n"
                       "      count = \"5\";\r\n"
                       "      speeds[0] = \"0\";\r\n"
                       "      speeds[1] = \"2.5\";\r\n"
                       "      speeds[2] = \"0\";\r\n"
                       "         note = \"say \\\"hi\\\"\\n\";\r\n"
                       "   };\r\n");

   out.text.clear();
   // Turning this off drops the note field from the output, and the flag itself is then saved as
   // "0".
   object->setCanSaveDynamicFields(false);
   object->write(out, 0, SimObject::SelectedOnly);
   EXPECT_EQ(out.text, "") << "not selected";
   object->setSelected(true);
   // The same call now writes the object, as the flag tests the object's own selection.
   object->write(out, 0, SimObject::SelectedOnly);
   EXPECT_EQ(out.text.find("note"), std::string::npos);
   EXPECT_NE(out.text.find("canSaveDynamicFields = \"0\""), std::string::npos);
}

TEST_F(SimTest, SaveKeepsTheTextAroundTheMarkers)
{
   SimObject* object = makeObject("Saved");
   object->setDataField(st("level"), nullptr, "1");
   const std::string file = at("saved.cs");
   // The line endings are mixed on purpose: saving rewrites the text around the block too, so the
   // bare \n after "head" becomes \r\n.
   writeTextFile(file, "// head\nexec(\"x.cs\");\r\n");

   // With both flags given as false the block starts with a line deleting any object of that name.
   // The save with default arguments further down writes no such line.
   ASSERT_TRUE(object->save(file.c_str(), false, false));
   const std::string block = "//--- OBJECT WRITE BEGIN ---\r\n"
                             "if (isObject(Saved)) Saved.delete();\r\n"
                             "new SimObject(Saved) {\r\n"
                             "   canSaveDynamicFields = \"1\";\r\n"
                             "      level = \"1\";\r\n"
                             "};\r\n"
                             "//--- OBJECT WRITE END ---\r\n";
   // The file has no markers yet, so the block goes after the existing text.
   EXPECT_EQ(readFile(file.c_str()), "// head\r\nexec(\"x.cs\");\r\n" + block);

   // Saving again replaces only the block.
   writeTextFile(file, readFile(file.c_str()) + "// tail\n");
   object->setDataField(st("level"), nullptr, "2");
   // Now the markers are there: the lines between them are replaced, and head and tail keep their
   // places on either side.
   ASSERT_TRUE(object->save(file.c_str()));
   EXPECT_EQ(readFile(file.c_str()), "// head\r\nexec(\"x.cs\");\r\n"
                                     "//--- OBJECT WRITE BEGIN ---\r\n"
                                     "new SimObject(Saved) {\r\n"
                                     "   canSaveDynamicFields = \"1\";\r\n"
                                     "      level = \"2\";\r\n"
                                     "};\r\n"
                                     "//--- OBJECT WRITE END ---\r\n"
                                     "// tail\r\n");
   // Saving must not leave $DocRoot set, nor a .tmp file beside the saved one.
   EXPECT_EQ(Con::getVariable("$DocRoot"), std::string());
   EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

   // Three kinds of path are refused with false: one that climbs out with "..", an absolute one,
   // and a bare name without a directory.
   EXPECT_FALSE(object->save("../outside.cs"));
   EXPECT_FALSE(object->save("/tmp/absolute.cs"));
   EXPECT_FALSE(object->save("noDirectory.cs"));
}

TEST_F(SimTest, SavedFileNamesAreRelativeToTheFile)
{
   SimTestFiles* object = new SimTestFiles;
   object->registerObject("Files");
   // a.png lies beside mission.cs, so it is saved as "./a.png". b.png is in another directory, so
   // its path is given from the top one: "~/art/b.png". These are the prefixes that script file
   // names expand.
   object->setDataField(st("near"), nullptr, at("maps/a.png").c_str());
   object->setDataField(st("far"), nullptr, at("art/b.png").c_str());
   const std::string file = at("maps/mission.cs");
   ASSERT_TRUE(object->save(file.c_str()));
   EXPECT_EQ(readFile(file.c_str()), "//--- OBJECT WRITE BEGIN ---\r\n"
                                     "new SimTestFiles(Files) {\r\n"
                                     "   canSaveDynamicFields = \"1\";\r\n"
                                     "   near = \"./a.png\";\r\n"
                                     "   far = \"~/art/b.png\";\r\n"
                                     "};\r\n"
                                     "//--- OBJECT WRITE END ---\r\n");
}
