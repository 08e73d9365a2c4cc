// The world editor's commands: selection from script, undo and redo of transforms, drops,
// delete, hide, lock, the clipboard, the class list and the script methods.
#include "editor/worldEditor.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/declarationEval.h"
#include "console/simManager.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "sim/container.h"
#include "sim/missionEditor.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

#include <cstdio>
#include <string>

// ---------------------------------------------------------------------------------------------
// Selection from script

void WorldEditor::selectObject(SceneObject* object)
{
   // Null is an ordinary input here: the script method passes null for a name that finds no scene
   // object. A locked selection or an ignored class ends the call the same way, before any
   // callback runs.
   if (mSelectionLocked || !object || objClassIgnored(object))
      return;
   SimObjectUse use(this);
   // The id is taken before script runs, because "onSelect" may delete the object and leave the
   // pointer dangling. Afterwards the pointer is only compared with what the id finds now, and the
   // object is added only if they still match and the editor itself is still registered.
   const SimObjectId id = object->getId();
   callEditor("onSelect", id);
   if (isRegistered() && Sim::findObject(id) == object)
      selection().addObject(object);
}

// The order is the reverse of selectObject: the object leaves first, so "onUnSelect" sees a
// selection without it. The result of removeObject is not looked at, so the callback also runs for
// an object that was not selected.
void WorldEditor::unselectObject(SceneObject* object)
{
   if (mSelectionLocked || !object || objClassIgnored(object))
      return;
   const SimObjectId id = object->getId();
   selection().removeObject(object);
   callEditor("onUnSelect", id);
}

// Script hears "onClearSelection" while the members are still selected and can read them one last
// time. The registration check covers a callback that deletes the editor.
void WorldEditor::clearSelection()
{
   if (mSelectionLocked)
      return;
   SimObjectUse use(this);
   Con::executef(this, 1, "onClearSelection");
   if (isRegistered())
      selection().clear();
}

// ---------------------------------------------------------------------------------------------
// Undo

WorldEditor::UndoState WorldEditor::takeUndoState() const
{
   // The cast is needed because selection() is not const: it makes a new, empty selection when
   // script has deleted the old one. Records hold ids, not pointers, so a state may outlive the
   // objects it describes.
   Selection& selected = const_cast<WorldEditor*>(this)->selection();
   UndoState state;
   state.reserve(selected.size());
   for (U32 i = 0; i < selected.size(); i++)
      state.push_back({selected[i]->getTransform(), selected[i]->getScale(), selected[i]->getId(), 0});
   return state;
}

// Both stacks are newest first, so popping at the back drops the oldest states. With the default
// limit of 40, 39 states stay and a 40th push discards the first; with a limit of 1 or less a
// pushed state is dropped again at once.
void WorldEditor::clampUndoStacks()
{
   // The stack keeps at most undoLimit - 1 states; 0 or less keeps none.
   const size_t keep = mUndoLimit > 1 ? size_t(mUndoLimit - 1) : 0;
   for (UndoStack* stack : {&mUndoStack, &mRedoStack})
      while (stack->size() > keep)
         stack->pop_back();
}

void WorldEditor::pushUndoState(UndoStack& stack, UndoState state)
{
   stack.push_front(std::move(state));
   clampUndoStacks();
   mIsDirty = true;
}

// Call this before a change, since it records the transforms as they are now. A new state starts a
// new line of history, so the redo states, which belonged to the old one, are thrown away.
void WorldEditor::addUndoState()
{
   pushUndoState(mUndoStack, takeUndoState());
   mRedoStack.clear();
}

// Undo and redo share this one exchange between the stacks. Say an object at x = 5 is recorded and
// then moved to 9: undo sets 5 and puts 9 on the redo stack, and redo sets 9 and puts 5 back on
// the undo stack.
void WorldEditor::applyUndoState(UndoStack& from, UndoStack& to)
{
   // A limit lowered by script shrinks the stacks before they are read.
   clampUndoStacks();
   if (from.empty())
      return;
   UndoState state = std::move(from.front());
   from.pop_front();
   // The other stack gets the transforms the state replaces, so that the opposite command
   // brings them back.
   UndoState replaced;
   // The current transforms must be read in a pass of their own before the next loop overwrites
   // them. Objects deleted since are left out, so undo restores transforms but does not bring back
   // a deleted object.
   for (const UndoRecord& record : state)
      if (SceneObject* object = dynamic_cast<SceneObject*>(Sim::findObject(record.objectId)))
         replaced.push_back({object->getTransform(), object->getScale(), record.objectId, 0});
   for (const UndoRecord& record : state)
   {
      SceneObject* object = dynamic_cast<SceneObject*>(Sim::findObject(record.objectId));
      if (!object)
         continue;
      // An object without a client copy on the local connection still gets its server transform;
      // only the immediate update of the view is skipped.
      if (SceneObject* copy = getClientObj(object))
      {
         copy->setTransform(record.transform);
         copy->setScale(record.scale);
      }
      object->setTransform(record.transform);
      object->setScale(record.scale);
   }
   pushUndoState(to, std::move(replaced));
}

void WorldEditor::undo() { applyUndoState(mUndoStack, mRedoStack); }

void WorldEditor::redo() { applyUndoState(mRedoStack, mUndoStack); }

// ---------------------------------------------------------------------------------------------
// Drop, delete, hide, lock

void WorldEditor::dropSelection()
{
   Selection& selected = selection();
   if (selected.empty())
      return;
   // No undo state is taken here, so a caller that wants to undo the drop calls addUndoState
   // first. The dirty flag is set whatever the rule, even when the rule moves nothing.
   mIsDirty = true;
   // The centre is read once, before anything moves. Each offset below is a target minus this
   // centre, which shifts the members together and keeps their spacing.
   const Point3F centre = selectionCentre();
   const Point3F& camera = gEditorCamera.position;
   switch (mDropType)
   {
   case DropAtOrigin:
      selected.offset(-centre);
      break;
   case DropAtCamera:
      selected.offset(camera - centre);
      break;
   case DropAtCameraWithRot:
   {
      selected.offset(camera - centre);
      MatrixF rotation = gEditorCamera.transform;
      // The camera's transform also carries its position in column 3. That is zeroed so that
      // orient gets a pure rotation; the move to the camera was already made by the offset above.
      rotation.setColumn(3, Point3F(0.0f, 0.0f, 0.0f));
      selected.orient(rotation);
      break;
   }
   case DropBelowCamera:
      // The centre goes 15 units under the camera along world z: with the camera at z = 100 it
      // ends at 85, whichever way the camera looks.
      selected.offset(camera - centre - Point3F(0.0f, 0.0f, 15.0f));
      break;
   case DropAtScreenCenter:
   {
      Editor3DMouseEvent event;
      event.pos = camera;
      Point3F far;
      // The view's global centre, in canvas coordinates like the mouse.
      const Point2I middle = localToGlobalCoord(Point2I(mBounds.extent.x / 2, mBounds.extent.y / 2));
      RayInfo info;
      bool hit = false;
      // The middle of the view is unprojected at depth 1 to give a second point on the ray; an 800
      // by 600 view uses its local point (400, 300). The length test keeps a zero vector from
      // being normalized. Without a camera, a usable point or a hit, the selection goes to the
      // camera instead.
      if (hasCamera() && unproject(Point3F(F32(middle.x), F32(middle.y), 1.0f), &far) && (far - camera).len() > 0.0f)
      {
         event.vec = far - camera;
         event.vec.normalize();
         hit = castRay(event, &info);
      }
      selected.offset(hit ? info.point - centre : camera - centre);
      break;
   }
   case DropAtCentroid:
      break;
   case DropToGround:
   {
      // Each member is dropped by itself, so spacing in height is not kept. The walk uses ids and
      // looks each one up again, skipping any that no longer exist.
      const Vector<SimObjectId> ids = selected.ids();
      for (SimObjectId id : ids)
      {
         SceneObject* object = dynamic_cast<SceneObject*>(Sim::findObject(id));
         if (!object)
            continue;
         const Point3F position = object->getPosition();
         // The test line is vertical through the object's origin and runs upward from z = -2000 to
         // 2000, so terrain outside that range is not found.
         const Point3F start(position.x, position.y, -2000.0f), end(position.x, position.y, 2000.0f);
         RayInfo info;
         // The object's own collision is off during the test so that it cannot be hit itself. It
         // must be turned on again on both outcomes, which is why this happens before the result
         // is examined.
         object->disableCollision();
         const bool hit = mBoundingBoxCollision ? gServerContainer.collideBox(start, end, TerrainObjectType, &info)
                                                : gServerContainer.castRay(start, end, TerrainObjectType, &info);
         object->enableCollision();
         if (hit)
         {
            MatrixF transform = object->getTransform();
            // Only the translation column is replaced, so rotation is kept. It is the object's
            // origin that lands on the hit point, not the bottom of its box.
            transform.setColumn(3, info.point);
            object->setTransform(transform);
         }
         // An object alone over nothing goes to the camera; one of several stays where it is.
         else if (ids.size() == 1)
            selected.offset(camera - centre);
      }
      break;
   }
   default:
      break;
   }
   // The cases above move only the server objects; this brings the client copies, and so the view,
   // into line with them.
   updateClientTransforms();
}

void WorldEditor::deleteSelection()
{
   Selection& selected = selection();
   if (selected.empty())
      return;
   mIsDirty = true;
   // The selection is fetched anew at every turn because script run by a deletion may delete the
   // selection object too; the empty one made in its place then ends the loop. Taking member 0 out
   // each time shrinks the list, so no index has to be kept.
   while (!selection().empty())
   {
      SceneObject* object = selection()[0];
      // Out of the selection first: its deletion may run script that reads the selection.
      selection().removeObject(object);
      object->deleteObject();
   }
}

// Both sides change together: a member without a client copy is skipped entirely, so its server
// object keeps its old hidden state.
void WorldEditor::hideSelection(bool hide)
{
   Selection& selected = selection();
   for (U32 i = 0; i < selected.size(); i++)
      if (SceneObject* copy = getClientObj(selected[i]))
      {
         copy->setHidden(hide);
         selected[i]->setHidden(hide);
      }
}

// This sets the "locked" field on each member, the field handleFor reads to choose a texture. It
// is separate from mSelectionLocked, which freezes the membership of the selection.
void WorldEditor::lockSelection(bool lock)
{
   Selection& selected = selection();
   for (U32 i = 0; i < selected.size(); i++)
      selected[i]->setDataField(StringTable->insert("locked"), nullptr, lock ? "true" : "false");
}

// ---------------------------------------------------------------------------------------------
// Clipboard

void WorldEditor::copySelection()
{
   // The old blocks are freed before anything is written, so copying with an empty selection
   // empties the clipboard.
   for (char* block : mClipboard)
      delete[] block;
   mClipboard.clear();
   Selection& selected = selection();
   // One byte more than a block: a text that reaches it does not fit.
   char scratch[ClipboardBlockSize + 1];
   for (U32 i = 0; i < selected.size(); i++)
   {
      MemStream stream(sizeof(scratch), scratch);
      // The "return " prefix makes the evaluated text hand back the object it declares, which
      // pasteSelection needs to find it. Prefix and terminating zero count toward the block: of
      // 2048 bytes, 7 and 1 are taken, leaving 2040 for the object's own text.
      SimObject::writeText(stream, "return ");
      selected[i]->write(stream, 0, 0);
      stream.write(U8(0));
      if (stream.getPosition() > ClipboardBlockSize)
      {
         Con::errorf("WorldEditor::copySelection: object %u does not fit in the clipboard.", selected[i]->getId());
         // One object that is too large empties the whole clipboard, so a paste cannot bring back
         // just part of the selection.
         for (char* block : mClipboard)
            delete[] block;
         mClipboard.clear();
         return;
      }
      char* block = new char[ClipboardBlockSize];
      Platform::memcpy(block, scratch, stream.getPosition());
      mClipboard.push_back(block);
   }
}

void WorldEditor::pasteSelection()
{
   SimObjectUse use(this);
   if (!mSelectionLocked)
      selection().clear();
   // A copy of the texts: a declaration's callbacks may copy again or delete the editor.
   std::vector<std::string> texts;
   for (const char* block : mClipboard)
      texts.emplace_back(block);
   for (const std::string& text : texts)
   {
      const char* result = "";
      if (DeclarationEval::evaluate(text.c_str(), "WorldEditor::pasteSelection", result) != DeclarationEval::Evaluated)
         continue;
      // The declaration has run script by now, which may have deleted the editor; its members must
      // not be used after that.
      if (!isRegistered())
         return;
      // The result text is looked up like any object name or id. Something that is not a scene
      // object still exists after the paste but does not join the selection.
      SceneObject* object = dynamic_cast<SceneObject*>(Sim::findObject(result));
      if (object && object->isRegistered() && !mSelectionLocked)
         selection().addObject(object);
   }
   // The pasted objects carry the positions they were copied with, so they are moved as one group
   // by the current drop rule. "onClick" then reports only the first member.
   dropSelection();
   if (!selection().empty() && editorHasMethod("onClick"))
      callRedirected("onClick", selection()[0]->getId());
}

// ---------------------------------------------------------------------------------------------
// Class list

const WorldEditor::ClassInfo* WorldEditor::findClassInfo(const SimObject* object) const
{
   // Class names are compared without regard to case, so script may write them in any case. Null
   // means that the class has no entry of its own.
   const char* name = object->getClassName();
   for (const ClassInfo* info : mClassInfo)
      if (Platform::stricmp(info->name, name) == 0)
         return info;
   return nullptr;
}

void WorldEditor::ignoreObjClass(const char* className)
{
   for (ClassInfo* info : mClassInfo)
      if (Platform::stricmp(info->name, className) == 0)
      {
         info->ignore = true;
         return;
      }
   ClassInfo* info = new ClassInfo;
   info->name = StringTable->insert(className);
   info->ignore = true;
   mClassInfo.push_back(info);
}

void WorldEditor::clearIgnoreList()
{
   // Entries are kept and only their flag is reset, because they also hold the class's handle
   // textures.
   for (ClassInfo* info : mClassInfo)
      info->ignore = false;
}

bool WorldEditor::objClassIgnored(const SimObject* object) const
{
   const ClassInfo* info = findClassInfo(object);
   if (mToggleIgnoreList)
      return !(info && !info->ignore);
   return info && info->ignore;
}

const TextureHandle& WorldEditor::handleFor(const SimObject* object) const
{
   SimObject* mutableObject = const_cast<SimObject*>(object);
   const bool locked = Platform::atob(mutableObject->getDataField(StringTable->insert("locked"), nullptr));
   // Locked outranks selected, and selected outranks default. The same choice is made twice: a
   // class entry without a texture for that state falls through to the default entry's texture for
   // the same state, so a locked object does not end up with its class's unlocked handle.
   auto pick = [&](const ClassInfo& info) -> const TextureHandle& {
      return locked ? info.lockedHandle : object->isSelected() ? info.selectHandle : info.defaultHandle;
   };
   if (const ClassInfo* info = findClassInfo(object))
      if (const TextureHandle& own = pick(*info))
         return own;
   return pick(mDefaultClassInfo);
}

// ---------------------------------------------------------------------------------------------
// Script methods

namespace
{
SceneObject* findSceneObject(const char* text) { return dynamic_cast<SceneObject*>(Sim::findObject(text)); }

// The order must match the Mode enum, since getMode indexes this table by mode and setMode turns
// the index back into a Mode.
const char* const ModeNames[3] = {"move", "rotate", "scale"};
} // namespace

ConsoleMethod(WorldEditor, updateClientTransforms, void, 2, 2) { object->updateClientTransforms(); }

ConsoleMethod(WorldEditor, ignoreObjClass, void, 3, 0)
{
   // Arguments 0 and 1 are the method name and the object, so class names start at 2. The maximum
   // of 0 in the declaration means no upper limit.
   for (S32 i = 2; i < argc; i++)
      object->ignoreObjClass(argv[i]);
}

ConsoleMethod(WorldEditor, clearIgnoreList, void, 2, 2) { object->clearIgnoreList(); }

ConsoleMethod(WorldEditor, undo, void, 2, 2) { object->undo(); }

ConsoleMethod(WorldEditor, redo, void, 2, 2) { object->redo(); }

ConsoleMethod(WorldEditor, clearSelection, void, 2, 2) { object->clearSelection(); }

ConsoleMethod(WorldEditor, selectObject, void, 3, 3) { object->selectObject(findSceneObject(argv[2])); }

ConsoleMethod(WorldEditor, unselectObject, void, 3, 3) { object->unselectObject(findSceneObject(argv[2])); }

ConsoleMethod(WorldEditor, getSelectionSize, S32, 2, 2) { return S32(object->selection().size()); }

ConsoleMethod(WorldEditor, getSelectedObject, S32, 3, 3)
{
   const S32 index = Platform::atoi(argv[2]);
   // The index is checked while still signed; a negative one converted to U32 first would become a
   // huge number. Script gets -1 for a bad index, which is no valid object id.
   if (index < 0 || index >= S32(object->selection().size()))
   {
      Con::errorf("WorldEditor::getSelectedObject: invalid object index");
      return -1;
   }
   return S32(object->selection()[U32(index)]->getId());
}

ConsoleMethod(WorldEditor, getSelectionCentroid, const char*, 2, 2)
{
   const Point3F centroid = object->selection().getCentroid();
   char* buffer = Con::getReturnBuffer(100);
   // Three %g numbers need at most about 40 characters, well within 100. %g keeps six significant
   // digits, so 1234567 reaches script as 1.23457e+06.
   std::snprintf(buffer, 100, "%g %g %g", centroid.x, centroid.y, centroid.z);
   return buffer;
}

ConsoleMethod(WorldEditor, dropSelection, void, 2, 2) { object->dropSelection(); }

ConsoleMethod(WorldEditor, deleteSelection, void, 2, 2) { object->deleteSelection(); }

ConsoleMethod(WorldEditor, copySelection, void, 2, 2) { object->copySelection(); }

ConsoleMethod(WorldEditor, pasteSelection, void, 2, 2) { object->pasteSelection(); }

ConsoleMethod(WorldEditor, canPasteSelection, bool, 2, 2) { return object->canPasteSelection(); }

ConsoleMethod(WorldEditor, hideSelection, void, 3, 3) { object->hideSelection(Platform::atob(argv[2])); }

ConsoleMethod(WorldEditor, lockSelection, void, 3, 3) { object->lockSelection(Platform::atob(argv[2])); }

ConsoleMethod(WorldEditor, redirectConsole, void, 3, 3) { object->redirectConsole(SimObjectId(Platform::atoi(argv[2]))); }

ConsoleMethod(WorldEditor, getMode, const char*, 2, 2)
{
   const S32 mode = object->getMode();
   if (mode < 0 || mode > 2)
   {
      Con::warnf("worldEditor.getMode: unknown mode");
      return "";
   }
   return ModeNames[mode];
}

ConsoleMethod(WorldEditor, setMode, void, 3, 3)
{
   for (S32 i = 0; i < 3; i++)
      if (Platform::stricmp(argv[2], ModeNames[i]) == 0)
      {
         object->setMode(WorldEditor::Mode(i));
         return;
      }
   // An unknown name leaves the current mode as it was.
   Con::warnf("worldEditor.setMode: invalid mode '%s'", argv[2]);
}

ConsoleMethod(WorldEditor, addUndoState, void, 2, 2) { object->addUndoState(); }
