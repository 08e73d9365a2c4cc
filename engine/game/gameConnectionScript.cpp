// The game connection's script methods: connect data, control and camera objects, the field of
// view, the fade, selection and the move variables. The datablock, audio and demo methods live
// beside the code they drive.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "game/gameConnection.h"
#include "platform/platform.h"

namespace
{
/// The object a script argument names, as the class, or null.
template <class T> T* findArgument(const char* name)
{
   // Starts null because the result is returned without a check of its own; callers test it before
   // they touch the object.
   T* object = nullptr;
   Sim::findObject(name, object);
   return object;
}
} // namespace

// The two numbers closing each declaration bound argc, which also counts the method name and the
// object. So 3, 3 means exactly one script argument, found in argv[2].
ConsoleMethod(GameConnection, setJoinPassword, void, 3, 3)
{
   object->setJoinPassword(argv[2]);
}

ConsoleMethod(GameConnection, setConnectArgs, void, 3, 17)
{
   // Skips the method name and the object: a call with three script arguments has argc 5 and
   // passes a count of 3. The upper bound of 17 therefore allows at most 15 arguments.
   object->setConnectArgs(U32(argc - 2), argv + 2);
}

ConsoleMethod(GameConnection, activateGhosting, void, 2, 2)
{
   object->activateGhosting();
}

ConsoleMethod(GameConnection, resetGhosting, void, 2, 2)
{
   object->resetGhosting();
}

ConsoleMethod(GameConnection, setControlObject, bool, 3, 3)
{
   ShapeBase* control = findArgument<ShapeBase>(argv[2]);
   // A name that finds no ShapeBase leaves the current control object in place, so script cannot
   // clear control through this method.
   if (!control)
      return false;
   object->setControlObject(control);
   return true;
}

ConsoleMethod(GameConnection, getControlObject, S32, 2, 2)
{
   ShapeBase* control = object->getControlObject();
   return control ? S32(control->getId()) : 0;
}

ConsoleMethod(GameConnection, isAIControlled, bool, 2, 2)
{
   return object->isAIControlled();
}

ConsoleMethod(GameConnection, chaseCam, bool, 3, 3)
{
   // A static call: the count is not set through the connection that script names.
   return GameConnection::setChaseCamCount(Platform::atoi(argv[2]));
}

ConsoleMethod(GameConnection, setControlCameraFov, void, 3, 3)
{
   // The text is read as a whole number before the conversion to F32, so "92.5" sets 92.
   object->setControlCameraFov(F32(Platform::atoi(argv[2])));
}

ConsoleMethod(GameConnection, getControlCameraFov, F32, 2, 2)
{
   F32 fov = 0.0f;
   // 0 tells script that there is no field of view to report.
   return object->getControlCameraFov(&fov) ? fov : 0.0f;
}

ConsoleMethod(GameConnection, setBlackOut, void, 4, 4)
{
   object->setBlackOut(Platform::atob(argv[2]), Platform::atoi(argv[3]));
}

ConsoleMethod(GameConnection, delete, void, 2, 3)
{
   // The reason is optional and has to be stored before the deletion below, after which the object
   // must not be used.
   if (argc == 3)
      object->setDisconnectReason(argv[2]);
   object->deleteObject();
}

ConsoleMethod(GameConnection, listClassIDs, void, 2, 2)
{
   Con::printf("--------------- Class ID Listing ----------------");
   Con::printf(" id    |   name");
   const U32 group = object->getNetClassGroup();
   for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
   {
      // A negative id marks a class that has no id in this connection's class group.
      if (rep->getClassId(group) < 0)
         continue;
      // The instance only shows that the class can be created; a class whose create returns null
      // is not listed. Deleting a null pointer does nothing, so both cases share the delete.
      ConsoleObject* made = rep->create();
      if (made)
         Con::printf("%7.7d| %s", rep->getClassId(group), rep->getClassName());
      delete made;
   }
}

// Also callable as GameConnection::getServerConnection(), without an object.
ConsoleMethod(GameConnection, getServerConnection, S32, 1, 2)
{
   GameConnection* connection = GameConnection::getServerConnection();
   if (!connection)
   {
      Con::errorf("GameConnection::getServerConnection - no connection available.");
      // The failure value is -1, while the control and camera getters return 0 for none. Script
      // has to compare with -1, since a plain truth test would accept it.
      return -1;
   }
   return S32(connection->getId());
}

ConsoleMethod(GameConnection, setCameraObject, S32, 3, 3)
{
   ShapeBase* camera = findArgument<ShapeBase>(argv[2]);
   if (!camera)
      return 0;
   object->setCameraObject(camera);
   return 1;
}

ConsoleMethod(GameConnection, getCameraObject, S32, 2, 2)
{
   // Asks for the view object rather than for whatever setCameraObject was last given.
   ShapeBase* view = object->getViewObject();
   return view ? S32(view->getId()) : 0;
}

ConsoleMethod(GameConnection, clearCameraObject, void, 2, 2)
{
   // Null is passed only here; the script's setCameraObject returns early when its lookup fails.
   object->setCameraObject(nullptr);
}

ConsoleMethod(GameConnection, isFirstPerson, bool, 2, 2)
{
   return object->isFirstPerson();
}

ConsoleMethod(GameConnection, setFirstPerson, void, 3, 3)
{
   object->setFirstPerson(Platform::atob(argv[2]));
}

ConsoleMethod(GameConnection, setSelectedObj, bool, 3, 4)
{
   SceneObject* selected = findArgument<SceneObject>(argv[2]);
   if (!selected)
      return false;
   // argc is tested first, so argv[3] is read only when the optional flag was given; without it
   // the flag is false.
   object->setSelectedObj(selected, argc == 4 && Platform::atob(argv[3]));
   return true;
}

ConsoleMethod(GameConnection, getSelectedObj, S32, 2, 2)
{
   SceneObject* selected = object->getSelectedObj();
   return selected ? S32(selected->getId()) : -1;
}

ConsoleMethod(GameConnection, clearSelectedObj, void, 2, 3)
{
   // With no object argument before it, the optional flag sits in argv[2] here, not in argv[3].
   object->setSelectedObj(nullptr, argc == 3 && Platform::atob(argv[2]));
}

ConsoleMethod(GameConnection, setPreSelectedObjFromRollover, void, 2, 2)
{
   object->setPreSelectedObjFromRollover();
}

ConsoleMethod(GameConnection, clearPreSelectedObj, void, 2, 2)
{
   object->clearPreSelectedObj();
}

ConsoleMethod(GameConnection, setSelectedObjFromPreSelected, void, 2, 2)
{
   object->setSelectedObjFromPreSelected();
}

ConsoleMethod(GameConnection, stopAll, void, 2, 2)
{
   // Acts on the move manager as a whole; the connection it is called on plays no part.
   MoveManager::stopAll();
}
