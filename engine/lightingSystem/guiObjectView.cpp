/*
 * Shows a main shape, and shapes mounted on nodes, in a GUI control with its own lights and an
 * orbiting camera. Scripts fill a fixed table of slots through setObject and mountObject; slot 0
 * is kept for the main object and mounted ones take free slots after it. Mouse drags change only
 * the angles and the distance, which queryCamera limits and turns into a camera matrix.
 * renderWorld advances the running animations by the time since their last frame and draws the
 * slots, mounted ones through mountTransform. Without a main object nothing is mounted or drawn.
 */
#include "lightingSystem/guiObjectView.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/fileStream.h"
#include "dgl/dgl.h"
#include "gui/core/guiCanvas.h"
#include "math/mMathFn.h"
#include "math/mathTypes.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include "sim/sceneObject.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"

#include <cmath>

IMPLEMENT_CONOBJECT(GuiObjectView);

namespace
{
const F32 MaxOrbitDistance = 50.0f;
const F32 DragStep = 0.01f;

/// The scene object the view's lights are set up for: it takes the sun and answers a light-map
/// colour, so the light manager builds the base light from the view's sun.
class ViewLitObject : public SceneObject
{
public:
   explicit ViewLitObject(const ColorF& ambient) : mAmbient(ambient)
   {
      mReceiveSunLight = true;
      mLightFromGround = false;
      mReceiveLMLighting = false;
   }
   bool getLightingAmbientColor(ColorF* color) override
   {
      *color = mAmbient;
      return true;
   }

private:
   ColorF mAmbient;
};
} // namespace

GuiObjectView::GuiObjectView() {}

GuiObjectView::~GuiObjectView()
{
   setEmpty();
}

void GuiObjectView::registerFields()
{
   Parent::registerFields();
   addField("lightDirection", TypePoint3F, Offset(mLightDirection, GuiObjectView));
   addField("lightColor", TypeColorF, Offset(mLightColor, GuiObjectView));
   addField("ambientColor", TypeColorF, Offset(mAmbientColor, GuiObjectView));
   addField("emapAmount", TypeF32, Offset(mEmapAmount, GuiObjectView));
}

bool GuiObjectView::onWake()
{
   if (!Parent::onWake())
      return false;
   resetCamera();
   return true;
}

// Runs at each wake, so the centre and distance that setObject chose before a wake are replaced by
// these. mMinOrbitDistance is not touched and still limits the distance in queryCamera.
void GuiObjectView::resetCamera()
{
   mCameraPos.set(0, 1.75f, 1.25f);
   mCameraMatrix.identity();
   mPitch = 0.0f;
   mYaw = 3.9f;
   mOrbitCentre.set(0, 0, 0);
   mOrbitDistance = 9.5f;
}

// ---- Objects ----------------------------------------------------------------------------------

S32 GuiObjectView::findSlot(const char* name) const
{
   // Stored names are cut to NameLength characters, so only that many are compared. A longer name
   // therefore still finds the object that was loaded under it. Empty slots are skipped, as their
   // names mean nothing.
   for (U32 i = 0; i < MaxObjects; i++)
      if (mSlots[i].instance && !Platform::strncmp(mSlots[i].name, name, NameLength) &&
          (Platform::strlen(name) <= NameLength || !mSlots[i].name[NameLength]))
         return S32(i);
   return -1;
}

void GuiObjectView::unloadSlot(U32 index)
{
   // The order matters: the thread is destroyed through its instance, the instance is deleted
   // while the slot still holds its shape, and only the reset at the end lets the shape go.
   // mMainInstance is cleared as well, since it would otherwise point at the deleted instance.
   Slot& slot = mSlots[index];
   if (slot.instance)
   {
      if (slot.thread)
         slot.instance->destroyThread(slot.thread);
      delete slot.instance;
   }
   if (slot.instance == mMainInstance)
      mMainInstance = nullptr;
   slot = Slot();
}

void GuiObjectView::setEmpty()
{
   for (U32 i = 0; i < MaxObjects; i++)
      unloadSlot(i);
   mMainInstance = nullptr;
}

void GuiObjectView::setObject(const char* name, const char* shapeFile, const char* skin, S32 detail)
{
   setEmpty();
   loadObject(name, shapeFile, skin, -1, -1, detail);
   if (!mMainInstance)
      return;
   // Frames the new shape. Bounds from (-1, -1, 0) to (1, 1, 4) and a radius of 3 put the centre
   // at (0, 0, 2), the nearest distance at 3 and the camera at 4. When loading fails the view
   // stays empty and the camera keeps its settings.
   const TSShape* shape = mMainInstance->getShape();
   mOrbitCentre = (shape->bounds.min + shape->bounds.max) * 0.5f;
   mMinOrbitDistance = shape->radius;
   mOrbitDistance = shape->radius + 1.0f;
}

void GuiObjectView::mountObject(const char* name, const char* shapeFile, const char* skin, const char* parentName,
                                const char* nodeName, S32 detail)
{
   // An empty node name makes this the main object, which clears everything shown before. The
   // other checks come before loadObject, so an unknown parent or node leaves the view as it was.
   if (!*nodeName)
   {
      setObject(name, shapeFile, skin, detail);
      return;
   }
   if (!mMainInstance)
   {
      Con::printf("Error: Main object not found");
      return;
   }
   const S32 parent = findSlot(parentName);
   if (parent < 0)
   {
      Con::printf("Error: Could not find object %s", parentName);
      return;
   }
   const S32 node = mSlots[parent].instance->getShape()->findNodeByName(nodeName);
   if (node < 0)
   {
      Con::printf("Error: Unable to find node %s", nodeName);
      return;
   }
   loadObject(name, shapeFile, skin, parent, node, detail);
}

void GuiObjectView::loadObject(const char* name, const char* shapeFile, const char* skin, S32 parentSlot,
                               S32 parentNode, S32 detail)
{
   char kept[NameLength + 1];
   Platform::strncpy(kept, name, NameLength);
   kept[NameLength] = 0;
   U32 target = 0;
   if (parentSlot >= 0)
   {
      // What hangs on the same node of the same parent, or bears the name, goes first.
      for (U32 i = 1; i < MaxObjects; i++)
      {
         // The parent is skipped even if it bears the same name, because its instance is still
         // needed for the mount. Slot 0 is not searched, so the main object is not replaced from
         // here. The removal comes before the load: if the file then fails to load, the old object
         // is gone all the same.
         Slot& slot = mSlots[i];
         if (!slot.instance || S32(i) == parentSlot)
            continue;
         if ((slot.parentSlot == parentSlot && slot.parentNode == parentNode) || !Platform::strcmp(slot.name, kept))
         {
            Con::printf("Unloading object %s at %s", slot.name,
                        mSlots[parentSlot].instance->getShape()->getName(
                           mSlots[parentSlot].instance->getShape()->nodes[parentNode].nameIndex));
            unloadSlot(i);
         }
      }
      target = 1;
      while (target < MaxObjects && mSlots[target].instance)
         target++;
      if (target == MaxObjects)
      {
         Con::printf("Error: Maximum mountable objects reached. Please unMount an object");
         return;
      }
   }

   ResourceObject* entry = ResourceManager ? ResourceManager->load(shapeFile) : nullptr;
   if (entry && !dynamic_cast<TSShape*>(entry->instance))
   {
      // No handle has taken over the entry yet, so the lock from load() is given back by hand.
      ResourceManager->unlock(entry);
      entry = nullptr;
   }
   ResourceHandle<TSShape> shape(entry);
   if (shape.isNull())
   {
      Con::printf("Error: Unable to load: %s", shapeFile);
      return;
   }
   Slot& slot = mSlots[target];
   // Stored before the instance is made, so that the slot keeps the shape loaded for as long as
   // the instance uses it.
   slot.shape = shape;
   slot.instance = new TSShapeInstance(shape, true);
   // A skin on a shape without materials has nothing to replace.
   TSMaterialList* materials = slot.instance->getMaterialList();
   if (*skin && materials && materials->size() > 0)
      materials->getMaterial(0) = TextureHandle(skin, TexMesh, false);
   Platform::strcpy(slot.name, kept);
   if (parentSlot < 0)
   {
      mMainInstance = slot.instance;
      mMainDetail = detail;
   }
   else
   {
      slot.mountNode = slot.instance->getShape()->findNodeByName("mountPoint");
      slot.parentNode = parentNode;
      slot.parentSlot = parentSlot;
   }
   const S32 last = slot.instance->getNumDetails() - 1;
   // A detail of -1 means the main object's, and the result is held to the last one the shape has:
   // asking for 5 of a shape with 3 details gives 2.
   slot.detail = getMin(detail == -1 ? mMainDetail : detail, last);
   slot.instance->setCurrentDetail(slot.detail);
   Con::printf("Loading object %s", kept);
}

void GuiObjectView::unMountObject(const char* name, const char* nodeName)
{
   if (*name)
   {
      const S32 slot = findSlot(name);
      if (slot < 0)
      {
         Con::printf("Error: Unable to find object %s", name);
         return;
      }
      Con::printf("Unloading object %s", name);
      unloadSlot(U32(slot));
      return;
   }
   // Reached only when no name is given. The node is looked up on the main object, so just the
   // objects mounted directly on it, with parent slot 0, can be removed this way. With no main
   // object the node is -1, the loop does not run and the error is printed.
   const S32 node = mMainInstance ? mMainInstance->getShape()->findNodeByName(nodeName) : -1;
   for (U32 i = 1; i < MaxObjects && node >= 0; i++)
      if (mSlots[i].instance && mSlots[i].parentSlot == 0 && mSlots[i].parentNode == node)
      {
         Con::printf("Unloading object at %s", nodeName);
         unloadSlot(i);
         return;
      }
   Con::printf("Error: Unable to find object at %s", nodeName);
}

void GuiObjectView::loadDSQ(const char* objectName, const char* sequenceFile)
{
   const S32 slot = findSlot(objectName);
   if (slot < 0)
   {
      Con::printf("Error: Could not find object %s", objectName);
      return;
   }
   Stream* stream = ResourceManager ? ResourceManager->openStream(sequenceFile) : nullptr;
   if (!stream)
   {
      Con::printf("Error: Unable to open %s", sequenceFile);
      return;
   }
   // The sequences go into the slot's shape, where setSequence looks them up by name, so this has
   // to come first for sequences kept in a separate file. The stream is closed before the result
   // is tested, which covers failure too.
   const bool imported = mSlots[slot].shape->importSequences(*stream);
   ResourceManager->closeStream(stream);
   if (!imported)
   {
      Con::errorf("Load sequence %s failed", sequenceFile);
      return;
   }
   Con::printf("Loading dsq %s", sequenceFile);
}

void GuiObjectView::setSequence(const char* objectName, const char* sequenceName, F32 timeScale)
{
   const S32 index = findSlot(objectName);
   if (index < 0)
   {
      Con::printf("Error: Could not find object %s", objectName);
      return;
   }
   Slot& slot = mSlots[index];
   const S32 sequence = slot.instance->getShape()->findSequenceByName(sequenceName);
   if (sequence < 0)
   {
      Con::printf("Error: Could not locate sequence %s", sequenceName);
      return;
   }
   // Done only after the sequence is found, so a wrong name leaves the running animation alone.
   // lastTick is set below so that the first frame does not count time from before the start.
   if (slot.thread)
      slot.instance->destroyThread(slot.thread);
   slot.thread = slot.instance->addThread();
   slot.instance->setSequence(slot.thread, sequence, 0.0f);
   slot.timeScale = std::isfinite(timeScale) ? timeScale : 1.0f;
   slot.animating = true;
   slot.lastTick = Platform::getVirtualMilliseconds();
   Con::printf("Loading sequence %s", sequenceName);
}

void GuiObjectView::setEmapTexture(const char* textureName)
{
   mEmap = *textureName ? TextureHandle(textureName, TexMesh, false) : TextureHandle();
}

// ---- Mouse and camera ---------------------------------------------------------------------------

void GuiObjectView::startDrag(MouseState state, const GuiEvent& event)
{
   if (!isVisible() || !isActive() || !isAwake())
      return;
   mMouseState = state;
   mLastMouse = event.mousePoint;
   mouseLock();
   Platform::setMouseLocked(true);
}

void GuiObjectView::endDrag()
{
   // Either button's release ends whichever drag is on. The test keeps a release that belongs to
   // no drag from unlocking a mouse this view did not lock.
   if (mMouseState == Idle)
      return;
   mMouseState = Idle;
   mouseUnlock();
   Platform::setMouseLocked(false);
}

void GuiObjectView::onMouseDown(const GuiEvent& event)
{
   if (mOrbitAllowed)
      startDrag(Orbiting, event);
}

void GuiObjectView::onRightMouseDown(const GuiEvent& event)
{
   if (mZoomAllowed)
      startDrag(Zooming, event);
}

void GuiObjectView::onMouseUp(const GuiEvent&)
{
   endDrag();
}

void GuiObjectView::onRightMouseUp(const GuiEvent&)
{
   endDrag();
}

void GuiObjectView::onMouseDragged(const GuiEvent& event)
{
   if (mMouseState != Orbiting)
      return;
   const Point2I delta = event.mousePoint - mLastMouse;
   mLastMouse = event.mousePoint;
   // Angles are in radians: a drag of 50 pixels to the right adds 0.5 to the yaw.
   mPitch += DragStep * F32(delta.y);
   mYaw += DragStep * F32(delta.x);
}

void GuiObjectView::onRightMouseDragged(const GuiEvent& event)
{
   if (mMouseState != Zooming)
      return;
   const Point2I delta = event.mousePoint - mLastMouse;
   mLastMouse = event.mousePoint;
   mOrbitDistance += DragStep * F32(delta.y);
}

// Limits the distance here rather than in the drag handlers, and stores it back so that movement
// past a limit does not pile up. For a shape of radius 60, a distance of 61 is first cut to 50 and
// then raised to 60.
bool GuiObjectView::queryCamera(CameraQuery* query)
{
   // The minimum wins over the far limit.
   mOrbitDistance = getMax(getMin(mOrbitDistance, MaxOrbitDistance), mMinOrbitDistance);
   MatrixF yaw(Point3F(0, 0, mYaw));
   const MatrixF pitch(Point3F(mPitch, 0, 0));
   yaw.mul(pitch);
   mCameraMatrix = yaw;
   Point3F forward;
   // Column 1 is the direction the camera looks in. Stepping back along it from the centre keeps
   // the centre in the middle of the view at any angle.
   mCameraMatrix.getColumn(1, &forward);
   mCameraPos = mOrbitCentre - forward * mOrbitDistance;
   mCameraMatrix.setPosition(mCameraPos);
   query->object = nullptr;
   query->nearPlane = 0.1f;
   query->farPlane = 2100.0f;
   query->fov = 0.8975714f;
   query->cameraMatrix = mCameraMatrix;
   query->ortho = false;
   return true;
}

// ---- Rendering --------------------------------------------------------------------------------

MatrixF GuiObjectView::mountTransform(const Slot& slot) const
{
   const Slot& parent = mSlots[slot.parentSlot];
   // Starts from the parent's current node transform, so the child follows the parent's animation.
   // mulV turns the mount point's offset by the node's rotation without moving it. With an
   // unturned node at (0, 0, 5) and a mount point at (0, 0, 1), the child goes to (0, 0, 4).
   MatrixF place = parent.instance->mNodeTransforms[slot.parentNode];
   if (slot.mountNode >= 0)
   {
      // The child's mount point lands on the parent's node.
      Point3F offset = slot.instance->getShape()->defaultTranslations[slot.mountNode];
      place.mulV(offset);
      place.setPosition(place.getPosition() - offset);
   }
   return place;
}

void GuiObjectView::renderWorld(const RectI&)
{
   if (!mMainInstance)
      return;
   // Only depth is cleared, so what was already drawn behind the control stays visible around the
   // shapes.
   glClear(GL_DEPTH_BUFFER_BIT);
   glMatrixMode(GL_MODELVIEW);
   glEnable(GL_DEPTH_TEST);
   glDepthFunc(GL_LEQUAL);
   glEnable(GL_LIGHTING);

   LightRecord sun;
   sun.type = LightRecord::Vector;
   sun.direction = mLightDirection;
   sun.colour = mLightColor;
   sun.ambient = mAmbientColor;
   mLightManager.setSpecialLight(0, &sun);
   {
      ViewLitObject lit(mAmbientColor);
      mLightManager.setupObjectLights(&lit, true);
   }

   const U32 now = Platform::getVirtualMilliseconds();
   for (Slot& slot : mSlots)
   {
      if (!slot.instance)
         continue;
      if (slot.animating && slot.thread)
      {
         const F32 duration = slot.thread->getDuration();
         // A sequence of no length has nowhere to go.
         if (duration > 0.0f)
            slot.thread->advanceTime(F32(now - slot.lastTick) / 1000.0f * slot.timeScale / duration);
         slot.lastTick = now;
         // Has to come before drawing: it brings the instance's nodes to the thread's new
         // position.
         slot.instance->animate();
      }
      if (mEmap)
      {
         slot.instance->setEnvironmentMap(mEmap);
         slot.instance->setEnvironmentMapOn(true, mEmapAmount);
      }
      else
         slot.instance->setEnvironmentMapOn(false, 0.25f);
      // The main object is drawn at the origin, and so is a mounted one whose parent slot has been
      // emptied, since there is no node left to place it by.
      if (slot.instance == mMainInstance || slot.parentSlot < 0 || !mSlots[slot.parentSlot].instance)
         slot.instance->render();
      else
      {
         glPushMatrix();
         dglMultMatrix(mountTransform(slot));
         slot.instance->render();
         glPopMatrix();
      }
   }

   mLightManager.resetLightingState();
   // The record set above is a local variable, so the light manager must not keep a pointer to it
   // after this method returns.
   mLightManager.setSpecialLight(0, nullptr);
   const GLfloat black[4] = {0, 0, 0, 0};
   const GLfloat white[4] = {1, 1, 1, 1};
   glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
   glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
   glDisable(GL_LIGHTING);
   glDisable(GL_DEPTH_TEST);
   dglSetCanonicalState();
}

// ---- Script -----------------------------------------------------------------------------------

ConsoleMethod(GuiObjectView, setObject, void, 6, 6)
{
   // argv[0] and argv[1] hold the method's name and the object, so a count of 6 means four script
   // arguments, starting at argv[2].
   object->setObject(argv[2], argv[3], argv[4], Platform::atoi(argv[5]));
}
ConsoleMethod(GuiObjectView, mountObject, void, 8, 8)
{
   object->mountObject(argv[2], argv[3], argv[4], argv[5], argv[6], Platform::atoi(argv[7]));
}
// The second argument, the node, is used only when the first, the name, is an empty string.
ConsoleMethod(GuiObjectView, unMountObject, void, 4, 4)
{
   object->unMountObject(argv[2], argv[3]);
}
ConsoleMethod(GuiObjectView, setEmpty, void, 2, 2)
{
   object->setEmpty();
}
ConsoleMethod(GuiObjectView, loadDSQ, void, 4, 4)
{
   object->loadDSQ(argv[2], argv[3]);
}
ConsoleMethod(GuiObjectView, setSequence, void, 5, 5)
{
   object->setSequence(argv[2], argv[3], F32(Platform::atof(argv[4])));
}
ConsoleMethod(GuiObjectView, setEmapTexture, void, 3, 3)
{
   object->setEmapTexture(argv[2]);
}
ConsoleMethod(GuiObjectView, setMouse, void, 4, 4)
{
   object->setMouse(Platform::atob(argv[2]), Platform::atob(argv[3]));
}
