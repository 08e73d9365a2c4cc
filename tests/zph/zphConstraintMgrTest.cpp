// Constraint specs and the constraint manager: the parse of specs as one table, the merge of
// definitions into lists, lookups and their null answers, sources set by name with the entry
// replaced by the class the source needs, scene names resolved on clients, sources known by scope
// id that arrive later, and the owner ordered after its sources.
#include "kitTest.h"
#include "game/processList.h"
#include "zph/zphConstraint.h"

namespace
{
// One row of the spec table. The parse is told whether the effect runs on the server by onServer,
// and that it runs on clients in each case. For a row with parsed false only the result and the
// kind are compared; its other columns are fillers.
struct SpecCase
{
   const char* name;
   const char* spec;
   bool onServer;
   bool parsed;
   S32 kind;
   const char* source;
   const char* node;
   F32 span;
   U8 rate;
   bool center;
};

// GoogleTest finds this overload through the namespace of SpecCase and prints the case's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const SpecCase& c, std::ostream* out)
{
   *out << c.name;
}

// The kinds under short names for the table. None is also what a failed parse must leave in the
// definition.
const S32 Pre = zphConstraintDef::Predefined, Scene = zphConstraintDef::Scene, Ghost = zphConstraintDef::Ghost,
          None = zphConstraintDef::Undefined;

// Without a history word the span is 0 and the rate 30. In "1/256" the rate does not fit a U8,
// whose low eight bits would be 0, and 1 is expected. In "0.5.60" the dot inside the parentheses
// does not split the word: the span reads 0.5 and the rate stays 30. In the long row caster, Head
// and five #center words make seven, so the eighth is "#history(0.5/10).junk.more", which still
// gives 0.5 and 10.
const SpecCase sSpecCases[] = {
   {"PredefinedNodeWithHistory", "caster.Head.#history(0.25/10)", true, true, Pre, "caster", "Head", 0.25f, 10, false},
   {"SceneInAnyCase", "#SCENE.Tower", true, true, Scene, "Tower", "", 0, 30, false},
   {"SceneNodeAndWordsBeyond", "#scene.Tower.Top.more", true, true, Scene, "Tower", "Top", 0, 30, false},
   {"SceneAlone", "#scene", true, false, None, "", "", 0, 30, false},
   {"EffectAlone", "#effect", true, false, None, "", "", 0, 30, false},
   {"GhostForTheServer", "#ghost.Mooring", true, false, None, "", "", 0, 30, false},
   {"GhostForAClient", "#ghost.Mooring", false, true, Ghost, "Mooring", "", 0, 30, false},
   {"GhostAloneIsAName", "#ghost", true, true, Pre, "#ghost", "", 0, 30, false},
   {"ThreeNames", "a.b.c", true, false, None, "", "", 0, 30, false},
   {"HistoryAlone", "#history(0.5)", true, false, None, "", "", 0, 30, false},
   {"Empty", "", true, false, None, "", "", 0, 30, false},
   {"CenterFirst", "#center.caster", true, true, Pre, "caster", "", 0, 30, true},
   {"EighthWordTakesTheRest", "caster.Head.#center.#center.#center.#center.#center.#history(0.5/10).junk.more", true,
    true, Pre, "caster", "Head", 0.5f, 10, true},
   {"HistoryWithABlank", "caster.#history(0.5 60)", true, true, Pre, "caster", "", 0.5f, 60, false},
   {"HistorySpanOnly", "caster.#history(0.5)", true, true, Pre, "caster", "", 0.5f, 30, false},
   {"RateOfZeroIsOne", "caster.#history(1/256)", true, true, Pre, "caster", "", 1.0f, 1, false},
   {"DotsInsideParentheses", "caster.#history(0.5.60)", true, true, Pre, "caster", "", 0.5f, 30, false},
   {"LastHistoryWins", "caster.#history(2/5).#history(3/6)", true, true, Pre, "caster", "", 3.0f, 6, false},
};

// KitTest supplies the fixture, and WithParamInterface adds only the parameter, so testing::Test
// is not inherited twice.
class ConstraintSpecTest : public KitTest, public testing::WithParamInterface<SpecCase>
{
};

class ConstraintMgrTest : public KitTest
{
protected:
   // The result of the parse is dropped: a text that does not parse comes back as a definition of
   // kind Undefined, not as a failure of the test.
   static zphConstraintDef spec(const char* text, bool onServer = true, bool onClient = true)
   {
      zphConstraintDef definition;
      definition.parseSpec(text, onServer, onClient);
      return definition;
   }

   // Keeps the order of the texts, which some tests choose on purpose, such as a node ahead of its
   // source. The definitions run on clients in either case; onServer alone varies.
   static Vector<zphConstraintDef> specs(std::initializer_list<const char*> texts, bool onServer = true)
   {
      Vector<zphConstraintDef> definitions;
      for (const char* text : texts)
         definitions.push_back(spec(text, onServer, true));
      return definitions;
   }

   // Registers the shape, under a name if a scene source is to find it, and then sets both the
   // simulation and the render transform, so that the two agree on where it is.
   static TestShape* shapeAt(const Point3F& position, const char* name = nullptr)
   {
      TestShape* shape = newTestShape();
      EXPECT_TRUE(shape->registerObject(name));
      shape->setTransform(MatrixF(Point3F(0, 0, 0), position));
      shape->setRenderTransform(MatrixF(Point3F(0, 0, 0), position));
      return shape;
   }

   // The string table returns one pointer for equal text, so a name made here matches the same
   // name made elsewhere in the test.
   static StringTableEntry name(const char* text) { return StringTable->insert(text); }
};
} // namespace

TEST_P(ConstraintSpecTest, ParsesTheSpec)
{
   const SpecCase& c = GetParam();
   zphConstraintDef definition;
   EXPECT_EQ(definition.parseSpec(c.spec, c.onServer, true), c.parsed);
   EXPECT_EQ(definition.kind, c.kind);
   // A failed parse promises nothing about the remaining fields, so they are not read.
   if (!c.parsed)
      return;
   EXPECT_EQ(lowerCase(definition.sourceName), lowerCase(c.source));
   EXPECT_EQ(lowerCase(definition.nodeName), lowerCase(c.node));
   // Compared exactly: the spans in the table, such as 0.25 and 3, have exact binary forms.
   EXPECT_EQ(definition.historySpan, c.span);
   EXPECT_EQ(definition.sampleRate, c.rate);
   EXPECT_EQ(definition.posAtBoxCenter, c.center);
   EXPECT_EQ(definition.runsOnServer, c.onServer);
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores, and it must be unique in the table.
INSTANTIATE_TEST_SUITE_P(Specs, ConstraintSpecTest, testing::ValuesIn(sSpecCases),
                         [](const testing::TestParamInfo<SpecCase>& info) { return std::string(info.param.name); });

TEST_F(ConstraintMgrTest, OneSourceSharesOneConstraintWithTheLongestHistory)
{
   zphConstraintMgr manager;
   manager.addPredefinedName(zphConstraintMgr::ObjectSource, name("caster"));
   // The merge takes the longer span and the higher rate: 0.5 s at 30 and 1.0 s at 60 become one
   // entry of 1.0 s at 60.
   const Vector<zphConstraintDef> definitions = specs({"caster.#history(0.5/30)", "caster.#history(1.0/60)"});
   manager.buildConstraints(definitions, true);
   ASSERT_EQ(manager.getListCount(), 1u);
   EXPECT_EQ(manager.getListSize(0), 1u);
   TestShape* caster = shapeAt(Point3F(1, 2, 3));
   const zphConstraintId id = manager.setReferenceObject(name("caster"), caster);
   zphConstraint* constraint = manager.getConstraint(id);
   ASSERT_NE(constraint, nullptr);
   EXPECT_EQ(constraint->getDefinition().historySpan, 1.0f);
   EXPECT_EQ(constraint->getDefinition().sampleRate, 60);
   EXPECT_NE(dynamic_cast<zphShapeHistConstraint*>(constraint), nullptr);
   // The first definition asks for 0.5 s at 30, which is not what the merged entry holds, yet it
   // must find that entry. Lookup therefore goes by the source and not by the history.
   for (const zphConstraintDef& definition : definitions)
   {
      const zphConstraintId found = manager.getConstraintId(definition);
      EXPECT_EQ(found.defIndex, id.defIndex);
      EXPECT_EQ(found.instanceIndex, 0);
   }
}

TEST_F(ConstraintMgrTest, NodesAreFiledOnlyUnderTheirOwnSource)
{
   zphConstraintMgr manager;
   manager.addPredefinedName(zphConstraintMgr::ObjectSource, name("caster"));
   // The name zz is not among the predefined names, so its specs are reported and dropped. Its
   // node comes first in the input and must not end up in the caster's list.
   manager.buildConstraints(specs({"zz.Hand", "caster.Head", "zz", "caster"}), true);
   EXPECT_TRUE(printed("predef not found zz"));
   ASSERT_EQ(manager.getListCount(), 1u);
   EXPECT_EQ(manager.getListSize(0), 2u);
   // Instance 0 is the source itself and its nodes follow, so Head is 1 although it was given
   // before the plain caster.
   EXPECT_EQ(manager.getConstraintId(spec("caster.Head")).instanceIndex, 1);
   EXPECT_TRUE(manager.getConstraintId(spec("zz.Hand")).isNone());

   // A node whose source no effect names by itself still gets the base entry.
   zphConstraintMgr nodeOnly;
   nodeOnly.addPredefinedName(zphConstraintMgr::ObjectSource, name("target"));
   nodeOnly.buildConstraints(specs({"target.Head"}), true);
   ASSERT_EQ(nodeOnly.getListCount(), 1u);
   EXPECT_EQ(nodeOnly.getListSize(0), 2u);
}

TEST_F(ConstraintMgrTest, SceneSourcesAreFoundByNameOrSayWhyNot)
{
   TestShape* tower = shapeAt(Point3F(0, 0, 0), "Tower");
   zphConstraintMgr manager;
   // The tower is registered before this call because the build looks scene names up at once. The
   // effect is given ahead of the scene source to show that the order of input does not decide the
   // lookup below.
   manager.buildConstraints(specs({"#effect.Tower", "#scene.Tower", "#scene.Nowhere"}), true);
   EXPECT_TRUE(printed("zphConstraintMgr -- failed to find scene constraint source, \"Nowhere\" on server.",
                       ConsoleLogEntry::Error));
   // Tower as a scene source and Tower as an effect make a list each; Nowhere makes none, since no
   // object was found for it.
   ASSERT_EQ(manager.getListCount(), 2u);
   // The scene and the effect of one name resolve to the scene's list, which sorts first.
   const zphConstraintId sceneId = manager.getConstraintId(spec("#scene.Tower"));
   EXPECT_EQ(manager.getConstraintId(spec("#effect.Tower")).defIndex, sceneId.defIndex);
   zphConstraint* constraint = manager.getConstraint(sceneId);
   ASSERT_NE(constraint, nullptr);
   EXPECT_EQ(constraint->getSceneObject(), tower);
   // No entry exists for Nowhere, but its name still counts among the two scene names below:
   // failing to find it on the server does not remove it from what clients are told.
   EXPECT_TRUE(manager.getConstraintId(spec("#scene.Nowhere")).isNone());
   // The names a client needs: the scene sources that run on clients.
   ASSERT_EQ(manager.getSceneNames().size(), 2u);
}

TEST_F(ConstraintMgrTest, LookupsOutsideTheListsOrOfSourcesNeverGivenAreNull)
{
   zphConstraintMgr manager;
   manager.addPredefinedName(zphConstraintMgr::PointSource, name("impactPoint"));
   manager.buildConstraints(specs({"impactPoint"}), true);
   // The build alone creates the entry and its id. The constraint behind it exists only once a
   // source is given, so a valid id may still yield null.
   const zphConstraintId id = manager.getConstraintId(spec("impactPoint"));
   EXPECT_FALSE(id.isNone());
   EXPECT_EQ(manager.getConstraint(id), nullptr) << "never given a point";
   // In turn: the id of nothing, a list beyond the last, an instance beyond the end of list 0, and
   // a negative instance. Each must answer null rather than index out of bounds.
   EXPECT_EQ(manager.getConstraint(zphConstraintId()), nullptr);
   EXPECT_EQ(manager.getConstraint(zphConstraintId{5, 0}), nullptr);
   EXPECT_EQ(manager.getConstraint(zphConstraintId{0, 3}), nullptr);
   EXPECT_EQ(manager.getConstraint(zphConstraintId{0, -2}), nullptr);
   EXPECT_TRUE(manager.setReferencePoint(name("elsewhere"), Point3F(0, 0, 0), Point3F(0, 0, 1)).isNone());
   manager.setReferencePoint(name("impactPoint"), Point3F(1, 2, 3), Point3F(0, 0, 1));
   ASSERT_NE(manager.getConstraint(id), nullptr);
   // Invalidating keeps the constraint object in its entry and only marks it invalid, so the
   // pointer is still there to be asked.
   manager.invalidateReference(id);
   EXPECT_FALSE(manager.getConstraint(id)->isValid());
}

TEST_F(ConstraintMgrTest, ASetByIdMakesTheEntryTheClassItsSourceNeeds)
{
   zphConstraintMgr manager;
   manager.addPredefinedName(zphConstraintMgr::ObjectSource, name("caster"));
   manager.addPredefinedName(zphConstraintMgr::CameraSource, name("camera"));
   manager.buildConstraints(specs({"caster.#history(0.5)", "camera"}), true);
   // The caster was declared as an object source but is given a point, then a transform, then a
   // shape. Its id stays good throughout while the constraint behind it changes class, so callers
   // should keep the id and fetch the pointer anew after a set. The history in the spec selects
   // the Hist classes.
   const zphConstraintId caster = manager.setReferencePoint(name("caster"), Point3F(1, 2, 3), Point3F(0, 0, 1));
   EXPECT_NE(dynamic_cast<zphPointHistConstraint*>(manager.getConstraint(caster)), nullptr);
   MatrixF transform(Point3F(0, 0, 1), Point3F(4, 5, 6));
   manager.setReferenceTransform(name("caster"), transform);
   EXPECT_NE(dynamic_cast<zphTransformHistConstraint*>(manager.getConstraint(caster)), nullptr);
   TestShape* shape = shapeAt(Point3F(7, 8, 9));
   manager.setReferenceObject(name("caster"), shape);
   EXPECT_NE(dynamic_cast<zphShapeHistConstraint*>(manager.getConstraint(caster)), nullptr);
   // A camera source reads even a shape as an object.
   const zphConstraintId camera = manager.setReferenceObject(name("camera"), shape);
   EXPECT_NE(dynamic_cast<zphObjectConstraint*>(manager.getConstraint(camera)), nullptr);
   EXPECT_TRUE(manager.getConstraint(camera)->getDefinition().treatAsCamera);

   // Before the build, an object source says so and goes on.
   zphConstraintMgr unbuilt;
   // The id {0, 0} would be the first entry of a built manager; here there are no lists yet, so
   // the answer is the id of nothing.
   EXPECT_TRUE(unbuilt.setReferenceObject(zphConstraintId{0, 0}, shape).isNone());
   EXPECT_TRUE(printed("zphConstraintMgr::setReferenceObject() -- constraint manager not initialized"));
}

TEST_F(ConstraintMgrTest, ScenesNamesReachAClientWithTheirGhostIndices)
{
   TestShape* tower = shapeAt(Point3F(0, 0, 0), "Tower");
   shapeAt(Point3F(0, 0, 0), "Gate");
   zphConstraintMgr server;
   server.buildConstraints(specs({"#scene.Tower", "#scene.Gate"}), true);
   U8 bytes[512];
   BitStream out(bytes, sizeof(bytes));
   // No connection is given, so there is no client to which the objects could be ghosted, and the
   // names travel without a usable ghost index.
   server.packConstraintNames(nullptr, &out);

   zphConstraintMgr client;
   // The reader is limited to what was written, so it cannot run on into the unused rest of the
   // buffer.
   BitStream in(bytes, S32(out.getPosition()));
   ASSERT_TRUE(client.unpackConstraintNames(&in));
   ASSERT_EQ(client.getSceneNames().size(), 2u);
   // Neither is ghosted to this client: no scene constraint, though the server has the object.
   EXPECT_EQ(client.findClientSceneObject(name("Tower")), nullptr);
   // The definitions and the build are both for the client's side. Tower exists in this process,
   // so finding it here would mean that the client had bypassed the ghost index it received.
   client.buildConstraints(specs({"#scene.Tower"}, false), false);
   EXPECT_TRUE(printed("zphConstraintMgr -- failed to find scene constraint source, \"Tower\" on client."));
   EXPECT_EQ(client.getListCount(), 0u);
   // A name never received is looked up on the client by its name.
   EXPECT_EQ(client.findClientSceneObject(name("Gate2")), nullptr);
   zphConstraintMgr unnamed;
   // This manager has unpacked no names, so the plain lookup by name applies and finds the same
   // tower that was withheld above.
   EXPECT_EQ(unnamed.findClientSceneObject(name("Tower")), tower);
}

TEST_F(ConstraintMgrTest, ASourceKnownByScopeIdIsGivenWhenItArrivesWithoutSampling)
{
   // Records each object handed to restoreObject, so the test can check that the owner is told
   // once, and only of its own source.
   struct Owner : zphChoreographer
   {
      void restoreObject(SceneObject* object) override { restored.push_back(object); }
      std::vector<SceneObject*> restored;
   };
   Owner* owner = new Owner;
   // The owner stands on the client's side: it is marked as a ghost and given its id before it is
   // registered, and that registration is how addScopedObject reaches its manager below.
   owner->setNetFlags(NetObject::IsGhost);
   owner->setChoreographerId(3);
   Zephrane::registerClientChoreographer(owner);
   zphConstraintMgr* manager = owner->getConstraintMgr();
   manager->addPredefinedName(zphConstraintMgr::ObjectSource, name("caster"));
   manager->buildConstraints(specs({"caster"}, false), false);

   TestShape* arriving = newTestShape();
   ASSERT_TRUE(arriving->registerObject());
   const U16 scopeId = arriving->acquireScopeId();
   // No object of this scope id has been announced on the client yet. The set still makes a
   // constraint and returns its id, but the constraint is invalid and counted as missing until the
   // object arrives.
   const zphConstraintId id = manager->setReferenceObjectByScopeId(name("caster"), scopeId, true);
   EXPECT_EQ(manager->getMissingCount(), 1u);
   zphConstraint* constraint = manager->getConstraint(id);
   ASSERT_NE(constraint, nullptr);
   EXPECT_FALSE(constraint->isValid());

   // Another object arrives first: nothing changes for this one.
   TestShape* other = newTestShape();
   ASSERT_TRUE(other->registerObject());
   other->acquireScopeId();
   Zephrane::addScopedObject(other);
   EXPECT_EQ(manager->getMissingCount(), 1u);

   // Placed at (5, 5, 5) before it arrives, so that a sample taken on arrival would show in the
   // position. The constraint must become valid and still read (0, 0, 0) until the next sample.
   arriving->setRenderTransform(MatrixF(Point3F(0, 0, 0), Point3F(5, 5, 5)));
   Zephrane::addScopedObject(arriving);
   EXPECT_EQ(manager->getMissingCount(), 0u);
   EXPECT_EQ(constraint->getSceneObject(), arriving);
   EXPECT_TRUE(constraint->isValid());
   Point3F position;
   constraint->getPosition(position);
   EXPECT_EQ(position, Point3F(0, 0, 0)) << "restored, not sampled";
   EXPECT_EQ(owner->restored, std::vector<SceneObject*>{arriving});

   // The source goes and a new object of its scope id comes: it is picked up again.
   arriving->deleteObject();
   EXPECT_FALSE(constraint->isValid());
   EXPECT_EQ(manager->getMissingCount(), 1u);
   other->deleteObject();
   // The owner leaves the client registry before it is deleted, so no later arrival can be passed
   // to a freed object.
   Zephrane::unregisterClientChoreographer(owner);
   owner->setChoreographerId(0);
   delete owner;
}

TEST_F(ConstraintMgrTest, TheOwnerTicksAfterItsLastSourceAndIsOrderedAgainOnlyAfterAChange)
{
   zphChoreographer* owner = serverChoreographer();
   TestShape* early = shapeAt(Point3F(0, 0, 0));
   TestShape* late = shapeAt(Point3F(0, 0, 0));
   zphConstraintMgr* manager = owner->getConstraintMgr();
   manager->addPredefinedName(zphConstraintMgr::ObjectSource, name("a"));
   manager->addPredefinedName(zphConstraintMgr::ObjectSource, name("b"));
   manager->buildConstraints(specs({"a", "b"}), true);
   // The sources are given crosswise: the first name gets the shape made last. Taking the last
   // name's source would give early, so the expected late shows that the place in the process
   // order decides.
   manager->setReferenceObject(name("a"), late);
   manager->setReferenceObject(name("b"), early);
   manager->processAfterSources(owner);
   EXPECT_EQ(owner->getProcessAfter(), late);

   // Cleared by hand so that a second ordering would be visible. With no source changed since the
   // last call, the manager must leave it null.
   owner->clearProcessAfter();
   manager->processAfterSources(owner);
   EXPECT_EQ(owner->getProcessAfter(), nullptr) << "no source changed";
   // A new source makes the manager order the owner again. Both names now refer to early, and
   // orderObjects must run before the list shows the owner behind it.
   manager->setReferenceObject(name("a"), early);
   manager->processAfterSources(owner);
   gServerProcessList.orderObjects();
   Vector<GameBase*> order;
   gServerProcessList.getObjects(order);
   EXPECT_GT(order.indexOf(owner), order.indexOf(early));
}
