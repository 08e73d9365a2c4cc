// The world editor without a window: its defaults and start-up errors, the selection with its
// callbacks and centroids, the class list, locked selections, modes, deletions while in use,
// drops, undo and redo, the snap rules, the gizmo's hit test and the object texts.
#include "worldEditorFixture.h"

#include "sim/missionEditor.h"
#include "sim/sceneObject.h"
#include "terrain/terrData.h"

#include <gtest/gtest.h>

namespace
{
TEST_F(WorldEditorTest, FieldDefaults)
{
   makeEditor();
   EXPECT_EQ(eval("Editor.undoLimit SPC Editor.dropType SPC Editor.gridSize SPC Editor.objTextFormat"),
             "40 screenCenter 10 10 10 $id$: $name$");
   EXPECT_EQ(eval("Editor.planarMovement SPC Editor.projectDistance SPC Editor.axisGizmoMaxScreenLen SPC "
                  "Editor.mouseMoveScale SPC Editor.minScaleFactor SPC Editor.maxScaleFactor SPC Editor.rotationSnap"),
             "1 2000 200 0.2 0.1 4000 15");
   // Each colour is itself four words, so tabs keep the three fields apart.
   EXPECT_EQ(eval("Editor.objSelectColor TAB Editor.objMouseOverColor TAB Editor.faceSelectColor"),
             "255 0 0 255\t0 255 0 255\t0 0 100 100");
}

// A failed registration shows in two ways: the new expression yields 0, and the name cannot be
// found afterwards.
TEST_F(WorldEditorTest, MissingOrWrongCursorsFailTheRegistration)
{
   run("EditorMoveCursor.delete();");
   EXPECT_EQ(eval(editorDeclaration("NoCursor")), "0");
   EXPECT_TRUE(logContains("WorldEditor::grabCursors: failed to find cursor 'EditorMoveCursor'."));
   EXPECT_EQ(find("NoCursor"), nullptr);

   // A script object takes over the freed name, so the lookup now succeeds and the type check has
   // to refuse it.
   run("new ScriptObject(EditorMoveCursor);");
   EXPECT_EQ(eval(editorDeclaration("NotACursor")), "0");
   EXPECT_TRUE(logContains("WorldEditor::grabCursors: object is not a cursor 'EditorMoveCursor'."));
   EXPECT_EQ(find("NotACursor"), nullptr);
}

TEST_F(WorldEditorTest, AMissingHandlePictureFailsTheRegistration)
{
   // The extra text comes last in the declaration, so this lockedHandle replaces the valid one set
   // before it.
   EXPECT_EQ(eval(editorDeclaration("NoHandle", "lockedHandle = \"" + at("absent.png") + "\";")), "0");
   EXPECT_EQ(find("NoHandle"), nullptr);
}

TEST_F(WorldEditorTest, SelectionCallbacksComeBeforeAddsAndAfterRemovals)
{
   makeEditor();
   SceneObject* a = makeObject("Alpha", "0 0 0");
   makeObject("Bravo", "10 20 30");
   // The echoed size shows the order: onSelect runs before the object is added, so the first call
   // reports 0 and the second 1.
   EXPECT_EQ(run("Editor.selectObject(Alpha); Editor.selectObject(Bravo);"), "select Alpha 0\nselect Bravo 1\n");
   EXPECT_EQ(eval("Editor.getSelectionCentroid()"), "5 10 15");
   EXPECT_TRUE(a->isSelected());
   // Selecting a member again still calls onSelect, now with size 2, but the object is not added
   // twice.
   EXPECT_EQ(run("Editor.selectObject(Alpha);"), "select Alpha 2\n");
   EXPECT_EQ(eval("Editor.getSelectionSize()"), "2");
   // Here the callback runs after the removal, so it reports the one object left.
   EXPECT_EQ(run("Editor.unselectObject(Alpha);"), "unselect Alpha 1\n");
   EXPECT_FALSE(a->isSelected());
   EXPECT_EQ(eval("Editor.getSelectedObject(0) == Bravo.getId()"), "1");
   // The centroid follows members moved behind the editor's back.
   run("Bravo.position = \"2 4 6\";");
   EXPECT_EQ(eval("Editor.getSelectionCentroid()"), "2 4 6");
   // onClearSelection runs while the selection is still full, hence 1 and not 0.
   EXPECT_EQ(run("Editor.clearSelection();"), "clear 1\n");
   EXPECT_EQ(eval("Editor.getSelectionSize()"), "0");
}

TEST_F(WorldEditorTest, SelectedObjectIndicesOutsideTheSelection)
{
   makeEditor();
   makeObject("A", "0 0 0");
   run("Editor.selectObject(A);");
   for (const char* index : {"-1", "1"})
   {
      // Emptying the log makes each index produce its own error; otherwise the message from -1
      // would satisfy the check for 1.
      Con::clearLogBuffer();
      EXPECT_EQ(eval(std::string("Editor.getSelectedObject(") + index + ")"), "-1");
      EXPECT_TRUE(logContains("WorldEditor::getSelectedObject: invalid object index")) << index;
   }
}

TEST_F(WorldEditorTest, TheIgnoreListAndItsToggle)
{
   WorldEditor* editor = makeEditor();
   SceneObject* a = makeObject("A", "0 0 0");
   SimObject* other = SimTest::makeObject("Other");
   EXPECT_FALSE(editor->objClassIgnored(a));
   // Class names match without regard to case, one call can name several, and naming a class again
   // leaves it ignored.
   run("Editor.ignoreObjClass(sceneobject, Other); Editor.ignoreObjClass(SceneObject);");
   EXPECT_TRUE(editor->objClassIgnored(a));
   EXPECT_EQ(run("Editor.selectObject(A);"), "");
   // Clearing switches the flag of a class off but keeps its record, and the inverted check below
   // depends on that record.
   run("Editor.clearIgnoreList();");
   EXPECT_FALSE(editor->objClassIgnored(a));
   // Inverted, the list names what may be picked: a class with a clear record, nothing else.
   run("Editor.toggleIgnoreList = true;");
   EXPECT_FALSE(editor->objClassIgnored(a));
   EXPECT_TRUE(editor->objClassIgnored(other));
   run("Editor.ignoreObjClass(SceneObject);");
   // A class whose flag is set is ignored in both modes; the toggle changes only what happens to a
   // class without a record.
   EXPECT_TRUE(editor->objClassIgnored(a));
}

TEST_F(WorldEditorTest, ALockedSelectionKeepsItsMembers)
{
   makeEditor();
   makeObject("A", "0 0 0");
   makeObject("B", "1 1 1");
   run("Editor.selectObject(A); Editor.selectionLocked = true;");
   // The lock stops adding, removing and clearing alike, and the empty output shows that none of
   // the three callbacks runs.
   EXPECT_EQ(run("Editor.selectObject(B); Editor.unselectObject(A); Editor.clearSelection();"), "");
   EXPECT_EQ(eval("Editor.getSelectionSize()"), "1");
}

TEST_F(WorldEditorTest, ModesByName)
{
   makeEditor();
   EXPECT_EQ(eval("Editor.getMode()"), "move");
   // Mode names are accepted in any case and read back in lower case. An unknown name logs an
   // error and leaves the mode as it was.
   run("Editor.setMode(\"ROTATE\");");
   EXPECT_EQ(eval("Editor.getMode()"), "rotate");
   run("Editor.setMode(\"spin\");");
   EXPECT_TRUE(logContains("worldEditor.setMode: invalid mode 'spin'"));
   EXPECT_EQ(eval("Editor.getMode()"), "rotate");
}

TEST_F(WorldEditorTest, MembersDeletedWhileSelected)
{
   makeEditor();
   makeObject("A", "0 0 0");
   makeObject("B", "10 0 0");
   makeObject("C", "20 0 0");
   run("Editor.selectObject(A); Editor.selectObject(B); A.delete();");
   EXPECT_EQ(eval("Editor.getSelectionSize()"), "1");
   EXPECT_EQ(eval("Editor.getSelectionCentroid()"), "10 0 0");
   // An onSelect that deletes its argument: the object is never added.
   run("function Editor::onSelect(%this, %id) { %id.delete(); }"
       "Editor.selectObject(C);");
   // B is still the only member: the selection has to notice that C vanished during its own
   // callback instead of adding a dead object.
   EXPECT_EQ(eval("Editor.getSelectionSize()"), "1");
   EXPECT_EQ(eval("isObject(C)"), "0");
   run("Editor.deleteSelection();");
   EXPECT_EQ(eval("Editor.getSelectionSize() SPC isObject(B) SPC Editor.isDirty"), "0 0 1");
}

TEST_F(WorldEditorTest, ASelectionDeletedByScriptIsMadeAgainEmpty)
{
   WorldEditor* editor = makeEditor();
   makeObject("A", "0 0 0");
   run("Editor.selectObject(A);");
   // Deletes the set that holds the selection, not its members, so A still exists and can be
   // selected again below.
   editor->selection().deleteObject();
   EXPECT_EQ(eval("Editor.getSelectionSize()"), "0");
   run("Editor.selectObject(A);");
   EXPECT_EQ(eval("Editor.getSelectionSize()"), "1");
}

TEST_F(WorldEditorTest, DropsWithoutAView)
{
   makeEditor();
   makeObject("A", "10 20 30");
   makeObject("B", "30 40 50");
   gEditorCamera.transform = MatrixF(true);
   gEditorCamera.transform.setColumn(3, Point3F(100, 200, 300));
   gEditorCamera.position.set(100, 200, 300);
   // With box centres off, the centroid comes from the positions: (10, 20, 30) and (30, 40, 50)
   // give (20, 30, 40), with A 10 below it and B 10 above it on each axis.
   run("Editor.objectsUseBoxCenter = false; Editor.selectObject(A); Editor.selectObject(B);");
   // A drop moves the centroid and keeps the offsets of 10. For belowCamera the centroid lands at
   // z 285, 15 under the camera, so A goes to 275 and B to 295. The drops run one after another,
   // so atCentroid has to come first: it expects the starting positions.
   const struct
   {
      const char* dropType;
      const char* a;
      const char* b;
   } cases[] = {
      {"atCentroid", "10 20 30", "30 40 50"},
      {"atOrigin", "-10 -10 -10", "10 10 10"},
      {"belowCamera", "90 190 275", "110 210 295"},
      {"atCamera", "90 190 290", "110 210 310"},
   };
   for (const auto& c : cases)
   {
      run(std::string("Editor.dropType = ") + c.dropType + "; Editor.dropSelection();");
      EXPECT_EQ(eval("A.position"), c.a) << c.dropType;
      EXPECT_EQ(eval("B.position"), c.b) << c.dropType;
   }
   // The camera state is global, so it is put back for the tests that follow.
   gEditorCamera = EditorCameraState();
}

TEST_F(WorldEditorTest, ToGroundPutsEveryObjectOnTheTerrainBelowOrAboveIt)
{
   run("makeTestTerrain(\"" + at("hills.ter") + "\");");
   TerrainBlock* terrain =
      find<TerrainBlock>(eval("new TerrainBlock(Terrain) { terrainFile = \"" + at("hills.ter") + "\"; }").c_str());
   ASSERT_NE(terrain, nullptr);
   makeEditor();
   // Over a hill's slope, and under the ground between the hills.
   makeObject("A", "517.25 480.5 2500");
   makeObject("B", "300.5 95.25 -50");
   run("Editor.selectObject(A); Editor.selectObject(B); Editor.dropType = toGround; Editor.dropSelection();");
   for (const char* name : {"A", "B"})
   {
      SceneObject* object = find<SceneObject>(name);
      const Point3F at = object->getPosition();
      F32 ground = 0.0f;
      ASSERT_TRUE(terrain->getHeight(Point2F(at.x, at.y), &ground));
      EXPECT_NEAR(at.z, ground, 1e-2f) << name;
   }
   // The drop changes only the height; x and y stay exactly as they were.
   EXPECT_EQ(eval("getWords(A.position, 0, 1)"), "517.25 480.5");
   EXPECT_EQ(eval("getWords(B.position, 0, 1)"), "300.5 95.25");
   EXPECT_GT(find<SceneObject>("A")->getPosition().z, 100.0f);
}

TEST_F(WorldEditorTest, UndoKeepsOneStateLessThanTheLimitAndRedoBringsTheEditBack)
{
   WorldEditor* editor = makeEditor();
   makeObject("A", "0 0 0");
   run("Editor.selectObject(A); Editor.undoLimit = 5; Editor.dropType = atOrigin;");
   // Each state is saved before its edit, so the six states hold x from 0 to 5. A limit of 5 keeps
   // four of them: 2, 3, 4 and 5.
   for (S32 i = 1; i <= 6; i++)
      run("Editor.addUndoState(); A.position = \"" + std::to_string(i) + " 0 0\";");
   EXPECT_EQ(editor->getUndoCount(), 4u);
   run("Editor.undo();");
   EXPECT_EQ(eval("A.position"), "5 0 0");
   run("Editor.redo();");
   EXPECT_EQ(eval("A.position"), "6 0 0");
   // Four undos step through 5, 4, 3 and 2; the last two find the stack empty and change nothing.
   run("Editor.undo(); Editor.undo(); Editor.undo(); Editor.undo(); Editor.undo(); Editor.undo();");
   EXPECT_EQ(eval("A.position"), "2 0 0");
   EXPECT_EQ(editor->getUndoCount(), 0u);
   // A lowered limit shrinks the stack; 0 keeps none.
   run("Editor.undoLimit = 2;");
   run("Editor.redo();");
   // Four states, 3 to 6, were waiting to be redone. Under the limit of 2 only the nearest
   // survives, so the redo gives 3 and leaves nothing more to redo.
   EXPECT_EQ(eval("A.position"), "3 0 0");
   EXPECT_EQ(editor->getRedoCount(), 0u);
   EXPECT_EQ(editor->getUndoCount(), 1u);
   run("Editor.undoLimit = 0; Editor.addUndoState();");
   EXPECT_EQ(editor->getUndoCount(), 0u);
   // A record whose object is gone is skipped.
   run("Editor.undoLimit = 40; Editor.addUndoState(); A.delete(); Editor.undo();");
}

TEST(WorldEditorSnap, SnapFloat)
{
   // Values go to the nearest multiple of the step, the same way on both sides of zero: 8 gives 10
   // and -8 gives -10. The halfway values 2.5 and 12.5 go to the smaller multiple, 0 and 10. A
   // step of zero or less returns the value unchanged.
   const struct
   {
      F32 value, step, result;
   } cases[] = {{7, 5, 5}, {8, 5, 10}, {-8, 5, -10}, {-7, 5, -5}, {3, 0, 3}, {2.5f, 5, 0}, {3, -2, 3}, {12.5f, 5, 10}};
   for (const auto& c : cases)
      EXPECT_EQ(WorldEditor::snapFloat(c.value, c.step), c.result) << c.value << " by " << c.step;
}

TEST_F(WorldEditorTest, GizmoHitTestOnSyntheticRays)
{
   WorldEditor* editor = makeEditor();
   // x, then z, then y: y is seen end-on from the camera and ends the test when reached.
   const Point3F axes[3] = {Point3F(1, 0, 0), Point3F(0, 0, 1), Point3F(0, 1, 0)};
   editor->setGizmo(Point3F(0, 0, 0), axes, 10.0f);
   const Point3F camera(0, -50, 0);
   // Gives the unit direction from the camera to a target point, so each case can name the point
   // it aims at.
   auto towards = [&](const Point3F& target) {
      Point3F d = target - camera;
      d.normalize();
      return d;
   };
   // The expected number is the index into the axes array, not a world axis: z stands second
   // there, so hitting its strip gives 1. A miss gives -1, which also shows that the axis from the
   // case before is not kept.
   const struct
   {
      Point3F target;
      S32 axis;
   } cases[] = {
      {Point3F(5, 0, 0), 0},     // on the x strip
      {Point3F(0, 0, 5), 1},     // on the z strip
      {Point3F(5, 0, 5), -1},    // between the strips
      {Point3F(12, 0, 0), -1},   // past the tip
      {Point3F(5, 0, 0.9f), 0},  // inside the strip's half-width of 1
      {Point3F(5, 0, 1.2f), -1}, // outside it
   };
   for (const auto& c : cases)
   {
      editor->collideGizmoRay(camera, towards(c.target));
      EXPECT_EQ(editor->getGizmoAxis(), c.axis) << c.target.x << " " << c.target.y << " " << c.target.z;
   }
   // Seen end-on the y axis stops the test: z cannot be grabbed from here.
   editor->collideGizmoRay(camera, towards(Point3F(0, 0, 5)));
   const Point3F yFirst[3] = {Point3F(0, 1, 0), Point3F(1, 0, 0), Point3F(0, 0, 1)};
   editor->setGizmo(Point3F(0, 0, 0), yFirst, 10.0f);
   // The same ray found the z axis above. With y first in the array the test ends before x and z
   // are tried, so the order of the axes decides the result.
   EXPECT_FALSE(editor->collideGizmoRay(camera, towards(Point3F(0, 0, 5))));
}

TEST_F(WorldEditorTest, ObjectTexts)
{
   makeObject("Tree", "0 0 0");
   SimObject* tree = find("Tree");
   const std::string id = std::to_string(tree->getId());
   // Tokens between dollar signs match in any case, and an unknown or empty one expands to
   // nothing. A token that is never closed is dropped with its text. The long format is cut to
   // 1023 characters, leaving room for the terminator in the 1024-byte buffer.
   const struct
   {
      std::string format, text;
   } cases[] = {
      {"$id$: $name$", id + ": Tree"},
      {"$CLASS$/$namespace$", "SceneObject/SceneObject"},
      {"a $unknown$ b", "a  b"},
      {"open $name", "open "},
      {"$$x", "x"},
      {std::string(5000, 'q'), std::string(1023, 'q')},
   };
   for (const auto& c : cases)
   {
      char out[1024];
      WorldEditor::expandObjectText(c.format.c_str(), tree, out, sizeof(out));
      EXPECT_EQ(std::string(out), c.text) << c.format.substr(0, 40);
   }
}
} // namespace

namespace
{
TEST_F(WorldEditorTest, PasteMakesNewObjectsWithTheSameFields)
{
   makeEditor();
   makeObject("Rock", "1 2 3");
   // After both levels of escaping the note holds eight characters: q, a quote, b, a backslash, t,
   // a tab, n and a newline. The atCentroid drop leaves a lone object in place, so the copy's
   // position can be compared with Rock's.
   run("Rock.setScale(\"2 2 2\"); Rock.note = \"q\\\"b\\\\t\\tn\\n\"; Editor.dropType = atCentroid;");
   EXPECT_EQ(eval("Editor.canPasteSelection()"), "0");
   run("Editor.selectObject(Rock); Editor.copySelection();");
   EXPECT_EQ(eval("Editor.canPasteSelection()"), "1");
   const std::string before = eval("Rock.getId()");
   run("Editor.pasteSelection();");
   // The pasted object replaces Rock as the selection. The assertion guards the lines below, which
   // build script from its id.
   ASSERT_EQ(eval("Editor.getSelectionSize()"), "1");
   const std::string pasted = eval("Editor.getSelectedObject(0)");
   EXPECT_NE(pasted, before);
   EXPECT_EQ(eval(pasted + ".position TAB " + pasted + ".scale"), "1 2 3\t2 2 2");
   // A quote, a backslash, a tab and a newline come back exactly.
   EXPECT_EQ(eval(pasted + ".note $= Rock.note"), "1");
   EXPECT_EQ(eval("strlen(" + pasted + ".note)"), "8");
   // The clipboard keeps its texts: paste again.
   run("Editor.pasteSelection();");
   EXPECT_NE(eval("Editor.getSelectedObject(0)"), pasted);
}

TEST_F(WorldEditorTest, AnObjectTooLargeForTheClipboardEmptiesIt)
{
   makeEditor();
   makeObject("Small", "0 0 0");
   makeObject("Large", "0 0 0");
   // The first copy, of Small alone, succeeds. The second covers Small and Large, and the
   // 3000-character field does not fit, so the whole clipboard is emptied, with neither the
   // earlier copy nor Small kept.
   run("Large.long = \"" + std::string(3000, 'w') + "\";"
       "Editor.selectObject(Small); Editor.copySelection(); Editor.selectObject(Large); Editor.copySelection();");
   EXPECT_TRUE(logContains("WorldEditor::copySelection: object " + eval("Large.getId()") +
                           " does not fit in the clipboard."));
   EXPECT_EQ(eval("Editor.canPasteSelection()"), "0");
}

TEST_F(WorldEditorTest, ANameHoldingScriptCopiesAndPastesWithoutRunningIt)
{
   makeEditor();
   // Placed unquoted in a declaration, this name would end it early, run the echo and begin a
   // second declaration. Copy and paste must treat it as plain text.
   run("new SceneObject(\"y) {}; echo(\\\"RAN\\\"); new ScriptObject(z\") { position = \"4 5 6\"; };"
       "Editor.dropType = atCentroid; Editor.selectObject(\"y) {}; echo(\\\"RAN\\\"); new ScriptObject(z\");"
       "Editor.copySelection();");
   ASSERT_EQ(eval("Editor.canPasteSelection()"), "1");
   // Empty output means that the echo in the name did not run, and also that pasting selects the
   // new object without calling the fixture's echoing callbacks.
   EXPECT_EQ(run("Editor.pasteSelection();"), "");
   EXPECT_EQ(eval("Editor.getSelectionSize()"), "1");
   EXPECT_EQ(eval("Editor.getSelectedObject(0).position"), "4 5 6");
}
} // namespace

#include "../game/localGame.h"
#include "../game/testShapeData.h"
#include "game/moveManager.h"
#include "sim/netStringTable.h"

namespace
{
/// The editor with a local client that holds the ghost of one shape.
class WorldEditorWorldTest : public WorldEditorTest
{
protected:
   void SetUp() override
   {
      WorldEditorTest::SetUp();
      NetStringTable::create();
      MoveManager::init();
      mShape = newTestShape();
      mShape->setPosition(Point3F(1, 2, 3));
      ASSERT_TRUE(mShape->registerObject("Shape"));
      Sim::getRootGroup()->addObject(mShape);
      connectLocalGame(mClient, mServer);
      // A second shape acts as the client's control object and is assigned before ghosting starts,
      // which leaves mShape free for the tests to move and hide.
      TestShape* camera = newTestShape();
      ASSERT_TRUE(camera->registerObject());
      Sim::getRootGroup()->addObject(camera);
      mServer->setControlObject(camera);
      mServer->activateGhosting();
      // Exchanges packets until the client holds the ghost of mShape, giving up after 20 rounds.
      for (U32 i = 0; i < 20 && !WorldEditor::getClientObj(mShape); i++)
         exchangeGamePackets(mServer, mClient, 1);
      // The cast gives null both when no ghost arrived and when it is of another type, so one
      // assertion covers both.
      mGhost = dynamic_cast<TestShape*>(WorldEditor::getClientObj(mShape));
      ASSERT_NE(mGhost, nullptr);
      makeEditor();
   }

   void TearDown() override
   {
      // The connections are closed while the string table still exists. The ghost lives on the
      // client's side, so mGhost must not be used after this.
      closeLocalGame(mClient, mServer);
      NetStringTable::destroy();
      WorldEditorTest::TearDown();
   }

   SimObjectPtr<GameConnection> mClient, mServer;
   TestShape* mShape = nullptr;
   TestShape* mGhost = nullptr;
};

// No packets are exchanged in this test, so whatever appears on the ghost was put there directly
// by the editor.
TEST_F(WorldEditorWorldTest, SelectionHideAndMovesReachTheGhostAtOnce)
{
   run("Editor.selectObject(Shape);");
   EXPECT_TRUE(mGhost->isSelected());
   run("Editor.hideSelection(1);");
   // The "hidden" field, which the editor and the interiors read (not a shape's own hiding).
   EXPECT_TRUE(mShape->SimObject::isHidden());
   EXPECT_TRUE(mGhost->SimObject::isHidden());
   run("Editor.hideSelection(0);");
   EXPECT_FALSE(mGhost->SimObject::isHidden());

   mShape->setPosition(Point3F(40, 50, 60));
   run("Editor.updateClientTransforms();");
   EXPECT_EQ(mGhost->getPosition(), Point3F(40, 50, 60));

   // The saved state holds (40, 50, 60). Undo returns both objects to it and keeps (7, 8, 9) for
   // the redo that follows.
   run("Editor.addUndoState(); Shape.position = \"7 8 9\"; Editor.undo();");
   EXPECT_EQ(mShape->getPosition(), Point3F(40, 50, 60));
   EXPECT_EQ(mGhost->getPosition(), Point3F(40, 50, 60));
   run("Editor.redo();");
   EXPECT_EQ(mGhost->getPosition(), Point3F(7, 8, 9));

   run("Editor.unselectObject(Shape);");
   EXPECT_FALSE(mGhost->isSelected());
}

TEST_F(WorldEditorWorldTest, EditorsEnabledGiveGhostsTheirObjectsHidden)
{
   // Hides only the server's object, without going through the editor, so the ghost can learn of
   // it only from onEditorEnable. The qualified call picks the base class's flag over the shape's
   // own hiding.
   mShape->SimObject::setHidden(true);
   find<WorldEditor>("Editor")->onEditorEnable();
   EXPECT_TRUE(mGhost->SimObject::isHidden());
}
} // namespace
