// The edit manager: the editing flag, the editor notifications over the root group, and the
// camera bookmarks.
#include "editor/editManager.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "gui/core/guiCanvas.h"
#include "platform/platform.h"
#include "sim/missionEditor.h"

IMPLEMENT_CONOBJECT(EditManager);

namespace
{
/// The ids of the root group's members and of every group below it, depth first: a notification
/// may remove objects. Only groups are descended, not plain sets.
void collectGroupMembers(SimGroup* group, Vector<SimObjectId>& out)
{
   for (SimObject* object : *group)
   {
      out.push_back(object->getId());
      if (SimGroup* inner = dynamic_cast<SimGroup*>(object))
         collectGroupMembers(inner, out);
   }
}

void notifyEditor(bool enable)
{
   Vector<SimObjectId> objects;
   collectGroupMembers(Sim::getRootGroup(), objects);
   for (SimObjectId id : objects)
   {
      SimObject* object = Sim::findObject(id);
      if (!object)
         continue;
      if (enable)
         object->onEditorEnable();
      else
         object->onEditorDisable();
   }
}
} // namespace

bool EditManager::onWake()
{
   if (!Parent::onWake())
      return false;
   notifyEditor(true);
   gMissionEditorActive = true;
   return true;
}

void EditManager::onSleep()
{
   notifyEditor(false);
   gMissionEditorActive = false;
   GuiCanvas* root = getRoot();
   Parent::onSleep();
   if (root)
      if (GuiControl* first = root->findFirstTabable())
         first->setFirstResponder();
}

SceneObject* EditManager::getEditorCamera()
{
   GameConnection* connection = dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection());
   return connection ? connection->getControlObject() : nullptr;
}

void EditManager::setBookmark(S32 index)
{
   if (index < 0 || index >= BookmarkCount)
      return;
   if (SceneObject* camera = getEditorCamera())
      mBookmarks[index] = camera->getTransform();
}

void EditManager::gotoBookmark(S32 index)
{
   if (index < 0 || index >= BookmarkCount)
      return;
   if (SceneObject* camera = getEditorCamera())
      camera->setTransform(mBookmarks[index]);
}

ConsoleMethod(EditManager, setBookmark, void, 3, 3) { object->setBookmark(Platform::atoi(argv[2])); }

ConsoleMethod(EditManager, gotoBookmark, void, 3, 3) { object->gotoBookmark(Platform::atoi(argv[2])); }
