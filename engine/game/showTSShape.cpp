// The shape viewer: the viewed shapes, the viewer's state and camera, its controls found by
// name, its per-tick update, its 3D view, and its console functions.
#include "game/showTSShape.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "dgl/dgl.h"
#include "dgl/materialList.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/controls/guiTextListCtrl.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "terrain/terrData.h"
#include "ts/tsShapeConstructor.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"

#include <cmath>
#include <cstring>

// Runs a shape viewer on one shared record, sViewer, which holds the camera, the movement input,
// the light and the current shape. Loading a shape creates its instance and first thread;
// registering it makes it current, points the orbit at it and puts it in the scene. Each tick,
// advanceTime plays the threads, exchanges values with controls found by name, and moves the shape
// or the camera. ShowTSCtrl takes its camera from the same record and renders the client scene,
// where the shapes draw themselves.
IMPLEMENT_CONOBJECT(ShowTSShape);
IMPLEMENT_CONOBJECT(ShowTSCtrl);

namespace
{
/// A shape is put this far in front of the camera.
const F32 PlacementDistance = 20.0f;
/// The largest orbit turn per tick, as a sine.
const F32 MaxOrbitStep = 0.2f;

/// The viewer's state, one for the program.
struct Viewer
{
   // These pointers follow the life of their objects and become null when the object is deleted,
   // so a user has to test them each time.
   SimObjectPtr<ShowTSShape> current;
   SimObjectPtr<SimSet> showSet;
   Point3F cameraPosition = Point3F(10.0f, 10.0f, 10.0f);
   F32 pitch = 0.0f;
   F32 yaw = 0.0f;
   SimObjectPtr<ShowTSShape> orbitTarget; ///< null: the free camera
   F32 orbitDistance = 10.0f;
   // Set to the radius of the orbited shape, so the camera cannot come closer to its centre than
   // that.
   F32 minOrbitDistance = 1.0f;
   bool keyboardMovesShape = false;
   // The input amounts are held values and not events: each stays in force on every tick until
   // script sets it back to 0.
   F32 turnLeft = 0.0f, turnRight = 0.0f;
   F32 forward = 0.0f, backward = 0.0f, up = 0.0f, down = 0.0f, left = 0.0f, right = 0.0f;
   F32 movementSpeed = 1.0f;
   // The last component of 0 makes this a direction and not a position for OpenGL.
   F32 lightDirection[4] = {0.57f, 0.57f, -0.57f, 0.0f};
   ColorF ambient = ColorF(0.7f, 0.7f, 0.7f, 1.0f);
   ColorF diffuse = ColorF(0.9f, 0.9f, 0.9f, 1.0f);
   F32 emapAlpha = 0.0f;
   // False until the first syncLightSliders, which writes the values above to the sliders; from
   // then on the sliders are the source.
   bool slidersFilled = false;
   MaterialList* environmentMap = nullptr; ///< made with the first shape, freed with the last
   U32 shapes = 0;                          ///< viewed shapes alive
};
Viewer sViewer;

/// The camera's rotation: about z by the yaw, then about x by the pitch.
MatrixF cameraRotation()
{
   MatrixF turn, tilt;
   turn.set(Point3F(0.0f, 0.0f, sViewer.yaw));
   tilt.set(Point3F(sViewer.pitch, 0.0f, 0.0f));
   // Column 0 of the result points to the camera's right, column 1 forward and column 2 up; the
   // movement code relies on this.
   return turn * tilt;
}

// Gives null both when the name is unknown and when the object is of another class, so callers
// need only one test.
template <class T> T* findControl(const char* name) { return dynamic_cast<T*>(Sim::findObject(name)); }

/// A named control whose "value" field the viewer reads and writes, when it exists.
GuiControl* findValueControl(const char* name) { return findControl<GuiControl>(name); }

F32 controlValue(GuiControl* control)
{
   // The value passes through the control's script field as text, so any control with a "value"
   // field will do.
   return F32(Platform::atof(control->getDataField(StringTable->insert("value"), nullptr)));
}

void setControlValue(GuiControl* control, F32 value)
{
   char text[32];
   Platform::sprintf(text, sizeof(text), "%g", double(value));
   control->setDataField(StringTable->insert("value"), nullptr, text);
}

void setText(const char* name, const char* text)
{
   if (GuiTextCtrl* control = findControl<GuiTextCtrl>(name))
      control->setText(text);
}

/// The row of the selected cell of a list (-1 for none).
S32 selectedRow(GuiTextListCtrl* list) { return list ? list->getSelectedCell().y : -1; }

/// The light values and the sliders that show them.
struct LightSlider
{
   const char* name;
   F32* value;
};
const LightSlider sLightSliders[] = {
   {"emapAlpha", &sViewer.emapAlpha},   {"ambR", &sViewer.ambient.red},   {"ambG", &sViewer.ambient.green},
   {"ambB", &sViewer.ambient.blue},     {"diffR", &sViewer.diffuse.red}, {"diffG", &sViewer.diffuse.green},
   {"diffB", &sViewer.diffuse.blue},
};

void syncLightSliders()
{
   for (const LightSlider& slider : sLightSliders)
      if (GuiControl* control = findValueControl(slider.name))
      {
         // On the first pass the viewer's value goes to the slider. The line after it reads the
         // slider back in either case, so both sides agree afterwards.
         if (!sViewer.slidersFilled)
            setControlValue(control, *slider.value);
         *slider.value = controlValue(control);
      }
   sViewer.slidersFilled = true;
}

/// The camera's step with a current shape: turning and moving the shape, and orbiting.
/// False when the free camera should move instead.
bool cameraStep(F32 speed)
{
   ShowTSShape* shape = sViewer.current;
   if (!shape)
      return false;
   MatrixF transform = shape->getTransform();
   MatrixF turn;
   // The turn is multiplied on the right, so the shape turns about its own z axis and stays where
   // it is. A speed of 0.8 with turnRight at 1 gives 0.08 radians in a tick.
   turn.set(Point3F(0.0f, 0.0f, (sViewer.turnRight - sViewer.turnLeft) * speed * 0.1f));
   transform.mul(turn);
   shape->setTransform(transform);

   F32 forward = sViewer.forward - sViewer.backward;
   F32 up = sViewer.up - sViewer.down;
   F32 side = sViewer.left - sViewer.right;
   if (sViewer.keyboardMovesShape)
   {
      // The move follows the camera's right and forward axes flattened to the horizontal and
      // brought back to unit length, so looking down does not slow the shape or push it into the
      // ground. Height comes from up and down alone.
      const MatrixF camera = cameraRotation();
      Point3F x = camera.getColumn(0), y = camera.getColumn(1);
      x.z = y.z = 0.0f;
      x.normalize();
      y.normalize();
      const Point3F move = x * ((sViewer.right - sViewer.left) * speed) + y * (forward * speed) +
                           Point3F(0.0f, 0.0f, up * speed);
      shape->setPosition(shape->getPosition() + move);
      if (!sViewer.orbitTarget)
         sViewer.cameraPosition += move;
      // The input has been spent on the shape. Clearing it keeps the orbit below from also zooming
      // or turning, while it still follows the shape to its new place.
      forward = up = side = 0.0f;
   }
   ShowTSShape* target = sViewer.orbitTarget;
   if (!target)
      return false;
   // Moving forward shortens the distance, which stops at the radius limit.
   sViewer.orbitDistance = getMax(sViewer.orbitDistance - forward * speed, sViewer.minOrbitDistance);
   const F32 d = sViewer.orbitDistance;
   // The step along the circle divided by the distance is taken as the sine of the turn. A step of
   // 0.8 at distance 10 gives 0.08; close up, the clamp holds it to 0.2, about 0.2 radians. Tiny
   // distances are left out to avoid dividing by zero.
   const F32 pitchStep = d > 0.001f ? mClampF(speed * up / d, -MaxOrbitStep, MaxOrbitStep) : 0.0f;
   const F32 yawStep = d > 0.001f ? mClampF(speed * side / d, -MaxOrbitStep, MaxOrbitStep) : 0.0f;
   sViewer.pitch += std::asin(pitchStep);
   sViewer.yaw += std::asin(yawStep);
   // Backing off from the centre along the view direction keeps the target in the middle of the
   // view after any turn or zoom.
   sViewer.cameraPosition = target->getCentre() - cameraRotation().getColumn(1) * d;
   return true;
}
} // namespace

// ---- the viewed shape ----

ShowTSShape::ShowTSShape()
{
   mTypeMask = 1; // static
   // The ghost flag makes this a client-side object, and the client scene is the one that the view
   // renders.
   mNetFlags |= IsGhost;
}

ShowTSShape::ShowTSShape(const char* shapeName) : ShowTSShape() { load(shapeName); }

ShowTSShape::~ShowTSShape()
{
   // The instance goes first, while the member handle still holds the shape that it refers to.
   delete mShapeInstance;
   Memory::free(mShapeName);
   // Only a shape that loaded was counted, so deleting one whose load failed does not touch the
   // count or the map.
   if (mCounted && --sViewer.shapes == 0)
   {
      delete sViewer.environmentMap;
      sViewer.environmentMap = nullptr;
   }
}

// Gets as far as the file allows. When no shape is found, the instance stays null, hasShape is
// what callers test, and onAdd refuses the object.
void ShowTSShape::load(const char* shapeName)
{
   mShapeName = Platform::strdup(shapeName);
   // Runs the script beside the shape first, so what it sets up exists when the shape is loaded:
   // "a/box.dts" runs "a/box.cs". Text after ".dts" is carried over to the script's name.
   if (const char* dts = std::strstr(shapeName, ".dts"))
   {
      char script[1024];
      Platform::sprintf(script, sizeof(script), "%.*s.cs%s", S32(dts - shapeName), shapeName, dts + 4);
      Con::executef(2, "exec", script);
   }
   // Only a shape counts: a file of another kind under the name is no shape.
   ResourceObject* entry = ResourceManager ? ResourceManager->load(shapeName) : nullptr;
   // load has locked the entry, so one that is turned down must be unlocked here; otherwise it
   // would never be released.
   if (entry && !dynamic_cast<TSShape*>(entry->instance))
   {
      ResourceManager->unlock(entry);
      entry = nullptr;
   }
   mShape = ResourceHandle<TSShape>(entry);
   if (mShape.isNull())
      return;
   mShapeInstance = new TSShapeInstance(mShape, true);
   mCounted = true;
   sViewer.shapes++;
   if (!sViewer.environmentMap)
   {
      const char* names[] = {"emap.bmp"};
      sViewer.environmentMap = new MaterialList(1, names);
      sViewer.environmentMap->setTextureType(TexMesh);
   }
   // The map is looked for beside the shape, as its materials are.
   sViewer.environmentMap->load(mShape.getFilePath());
   mShapeInstance->setEnvironmentMap(sViewer.environmentMap->getMaterial(0));
   // The first thread exists from the start, so a shape with sequences plays at once.
   newThread();
   const Box3F& bounds = mShape->bounds;
   // The middle of the bounds, relative to the shape's origin: from (-1, -1, 0) to (1, 1, 2) it is
   // (0, 0, 1). It must be known before setPosition, which adds it to the position to get mCentre.
   mShapeCentre = (bounds.min + bounds.max) * 0.5f;
   setTransform(MatrixF(true));
   setPosition(sViewer.cameraPosition);
}

// Moves the shape and keeps mCentre, the point that the orbit looks at, in step with it. The
// rotation in the transform is left as it was.
void ShowTSShape::setPosition(const Point3F& position)
{
   Point3F at = position;
   if (mStick && gClientSceneGraph)
      if (TerrainBlock* terrain = gClientSceneGraph->getCurrentTerrain())
      {
         F32 height;
         Point3F local;
         // Heights are asked for in the terrain's own space, so the point is converted first and
         // the terrain's z is added to the result. Where the terrain gives no height, the
         // requested z stays.
         terrain->getWorldTransform().mulP(at, &local);
         if (terrain->getHeight(Point2F(local.x, local.y), &height))
            at.z = height + terrain->getTransform().getPosition().z;
      }
   mCentre = at + mShapeCentre;
   MatrixF transform = getTransform();
   transform.setPosition(at);
   setTransform(transform);
}

// Relies on setPosition having run before registration, because the orbit distance is taken from
// mCentre.
bool ShowTSShape::onAdd()
{
   if (!Parent::onAdd() || !mShapeInstance)
      return false;
   const MatrixF camera = getCameraMatrix();
   sViewer.orbitTarget = this;
   sViewer.minOrbitDistance = mShape->radius;
   // The distance is measured along the view direction, so a shape placed straight ahead is
   // orbited from where the camera already is. A shape beside or behind the camera gets the
   // radius.
   sViewer.orbitDistance = getMax(mDot(mCentre - sViewer.cameraPosition, camera.getColumn(1)), sViewer.minOrbitDistance);
   // The boxes must be right before addToScene, which places the object by them.
   mObjectBox = mShape->bounds;
   resetWorldBox();
   addToScene();
   getShowSet()->addObject(this);
   sViewer.current = this;
   return true;
}

void ShowTSShape::onRemove()
{
   removeFromScene();
   if (sViewer.orbitTarget == this)
      sViewer.orbitTarget = nullptr;
   // Remembered before the parent's clean-up, which may already clear the pointer. With no current
   // shape, updateThreadControls empties the lists.
   const bool wasCurrent = sViewer.current == this;
   Parent::onRemove();
   if (wasCurrent)
   {
      sViewer.current = nullptr;
      updateThreadControls();
   }
}

// ---- threads ----

void ShowTSShape::newThread()
{
   // A shape without sequences gets no thread. The three arrays share one index per thread, so
   // they have to grow and shrink together.
   if (!mShapeInstance || mShape->sequences.empty())
      return;
   mThreads.push_back(mShapeInstance->addThread());
   mPlay.push_back(1);
   mThreadScales.push_back(1.0f);
}

void ShowTSShape::deleteThread(S32 index)
{
   if (index < 0 || U32(index) >= mThreads.size())
      return;
   // The instance destroys the thread while the pointer is still in the array. Threads after it
   // move down by one index.
   mShapeInstance->destroyThread(mThreads[U32(index)]);
   mThreads.erase(U32(index));
   mPlay.erase(U32(index));
   mThreadScales.erase(U32(index));
}

void ShowTSShape::setPlay(S32 index, bool play)
{
   if (index >= 0 && U32(index) < mPlay.size())
      mPlay[U32(index)] = play;
}

void ShowTSShape::setThreadScale(S32 index, F32 scale)
{
   // A NaN or infinite scale is refused, because it would spoil the thread's position on the next
   // tick.
   if (index >= 0 && U32(index) < mThreadScales.size() && std::isfinite(scale))
      mThreadScales[U32(index)] = scale;
}

void ShowTSShape::setThreadPosition(S32 index, F32 position)
{
   if (TSThread* thread = getThread(index))
      mShapeInstance->setThreadPos(thread, position);
}

// Ignores a missing thread or a sequence out of range, such as the -1 of an empty selection.
void ShowTSShape::selectSequence(S32 index, S32 sequence)
{
   TSThread* thread = getThread(index);
   if (!thread || sequence < 0 || U32(sequence) >= mShape->sequences.size())
      return;
   const bool blend = mShape->sequences[U32(sequence)].testFlags(TSShape::Sequence::Blend);
   // A blend sequence is always switched at once, whatever the transition setting says. The thread
   // keeps its position across the switch.
   if (!Con::getBoolVariable("$showTransition", false) || blend)
      mShapeInstance->setSequence(thread, sequence, thread->getPos());
   else
   {
      F32 position = thread->getPos();
      // Synchronised transitions start at the thread's own position; otherwise the
      // transitionPosition control gives it, if there is one.
      if (!Con::getBoolVariable("$showTransitionSynched", true))
         if (GuiControl* control = findValueControl("transitionPosition"))
            position = controlValue(control);
      mShapeInstance->transitionToSequence(thread, sequence, position,
                                           Con::getFloatVariable("$showTransitionDuration", 0.2f),
                                           Con::getBoolVariable("$showTransitionTargetPlay", true));
   }
   // The slider is brought up to date at once, because advanceTime sets a stopped thread from the
   // slider and would otherwise pull it back to the old position.
   GuiControl* threadPosition = findValueControl("threadPosition");
   if (threadPosition && threadPosition->isAwake())
      setControlValue(threadPosition, thread->getPos());
}

void ShowTSShape::advance(U32 dt)
{
   for (U32 i = 0; i < mThreads.size(); i++)
   {
      if (!mPlay[i])
         continue;
      TSThread* thread = mThreads[i];
      const F32 duration = thread->getDuration();
      // Milliseconds become seconds through the factor 0.001. A sequence without length is left
      // alone, since its duration is the divisor.
      if (duration > 0.0f)
         thread->advanceTime(thread->getScale() * (mThreadScales[i] * 0.001f * F32(dt)) / duration);
   }
   if (mAnimateRoot)
   {
      // The motion in the sequence moves the whole object, relative to its own transform. This
      // goes past setPosition, so mCentre has to be updated by hand for the orbit to follow.
      mShapeInstance->animateGround();
      MatrixF transform = getTransform();
      transform.mul(mShapeInstance->getGroundTransform());
      setTransform(transform);
      mCentre = transform.getPosition() + mShapeCentre;
   }
   mShapeInstance->animate();
}

// ---- the viewer ----

void ShowTSShape::init()
{
   // The variables are bound to addresses inside sViewer, so that record has to stay where it is;
   // resetViewer therefore assigns to it. Turning has console functions of its own and is not
   // bound here.
   Con::addVariable("showPitch", TypeF32, &sViewer.pitch);
   Con::addVariable("showYaw", TypeF32, &sViewer.yaw);
   Con::addVariable("showForwardAction", TypeF32, &sViewer.forward);
   Con::addVariable("showBackwardAction", TypeF32, &sViewer.backward);
   Con::addVariable("showUpAction", TypeF32, &sViewer.up);
   Con::addVariable("showDownAction", TypeF32, &sViewer.down);
   Con::addVariable("showLeftAction", TypeF32, &sViewer.left);
   Con::addVariable("showRightAction", TypeF32, &sViewer.right);
   Con::addVariable("showMovementSpeed", TypeF32, &sViewer.movementSpeed);
}

ShowTSShape* ShowTSShape::getCurrent() { return sViewer.current; }

void ShowTSShape::resetViewer()
{
   // Everything but what lives with the shapes: the set, the current shape and the map.
   Viewer fresh;
   // The orbit target is not carried over, so after a reset the camera is free even though there
   // may still be a current shape.
   fresh.current = sViewer.current;
   fresh.showSet = sViewer.showSet;
   fresh.environmentMap = sViewer.environmentMap;
   fresh.shapes = sViewer.shapes;
   sViewer.current = nullptr;
   sViewer.showSet = nullptr;
   sViewer = fresh;
}

SimSet* ShowTSShape::getShowSet()
{
   // The set is made on first use. The pointer turns null if the set is deleted, and the next call
   // then makes a new one.
   if (!sViewer.showSet)
   {
      SimSet* set = new SimSet;
      set->registerObject("showSet");
      Sim::getRootGroup()->addObject(set);
      sViewer.showSet = set;
   }
   return sViewer.showSet;
}

MatrixF ShowTSShape::getCameraMatrix()
{
   MatrixF camera = cameraRotation();
   camera.setPosition(sViewer.cameraPosition);
   return camera;
}

const Point3F& ShowTSShape::getCameraPosition() { return sViewer.cameraPosition; }

void ShowTSShape::advanceTime(U32 dt)
{
   // All viewed shapes play on, not only the current one; the controls below deal with the current
   // shape alone.
   if (sViewer.showSet)
      for (U32 i = 0; i < sViewer.showSet->size(); i++)
         if (ShowTSShape* shape = dynamic_cast<ShowTSShape*>(sViewer.showSet->at(i)))
            shape->advance(dt);

   if (ShowTSShape* shape = sViewer.current)
   {
      GuiTextListCtrl* threadList = findControl<GuiTextListCtrl>("threadList");
      const S32 selected = selectedRow(threadList);
      TSThread* thread = shape->getThread(selected);
      GuiControl* position = findValueControl("threadPosition");
      if (thread && position && position->isAwake())
      {
         // While the thread plays, the slider follows it. Once stopped, the slider drives the
         // thread, so dragging it scrubs through the sequence.
         if (shape->getPlay(selected))
            setControlValue(position, thread->getPos());
         else
            shape->setThreadPosition(selected, controlValue(position));
      }
      setText("transitionSignal", thread && thread->isInTransition() ? "T" : " ");
   }
   // The light values light viewed shapes only: with none, the seven look-ups by name every tick
   // (a server's, a game's) are skipped; the first tick's still fills sliders made before it.
   if (sViewer.shapes > 0 || !sViewer.slidersFilled)
      syncLightSliders();

   // A movement speed of 1 means 25 units a second; a tick of 32 ms then gives 0.8 units.
   const F32 speed = sViewer.movementSpeed * 25.0f * F32(dt) / 1000.0f;
   // When the camera orbits, its position has been derived from the target and must not be moved
   // again.
   if (cameraStep(speed))
      return;
   const MatrixF camera = cameraRotation();
   sViewer.cameraPosition += camera.getColumn(0) * ((sViewer.right - sViewer.left) * speed) +
                             camera.getColumn(1) * ((sViewer.forward - sViewer.backward) * speed) +
                             camera.getColumn(2) * ((sViewer.up - sViewer.down) * speed);
}

// Brings the lists into line with the current shape and changes only the rows that differ. Call it
// after anything that adds or removes threads or sequences or makes another shape current.
void ShowTSShape::updateThreadControls()
{
   GuiTextListCtrl* threadList = findControl<GuiTextListCtrl>("threadList");
   GuiTextListCtrl* sequenceList = findControl<GuiTextListCtrl>("sequenceList");
   ShowTSShape* shape = sViewer.current;
   if (!shape)
   {
      if (threadList)
         threadList->clear();
      if (sequenceList)
         sequenceList->clear();
      return;
   }
   S32 selected = -1;
   if (threadList)
   {
      threadList->setCellSize(Point2I(threadList->getExtent().x, 16));
      // The rows hold just the numbers 0, 1, 2 and so on, so an equal count means equal rows, and
      // leaving them alone keeps the selection.
      if (threadList->rowCount() != shape->getThreadCount())
      {
         threadList->clear();
         for (U32 i = 0; i < shape->getThreadCount(); i++)
         {
            char row[16];
            Platform::sprintf(row, sizeof(row), "%i", S32(i));
            threadList->addEntry(i, row);
         }
      }
      selected = selectedRow(threadList);
      // A list with rows always ends up with a valid selection: one that is missing or too high,
      // as after deleting the last thread, falls back to row 0.
      if (threadList->rowCount() == 0)
         threadList->setSelectedCell(Point2I(-1, -1));
      else if (selected < 0 || U32(selected) >= threadList->rowCount())
         threadList->setSelectedCell(Point2I(0, 0));
      selected = selectedRow(threadList);
   }
   const TSShape& s = *shape->mShape;
   if (sequenceList)
   {
      sequenceList->setCellSize(Point2I(sequenceList->getExtent().x, 16));
      // Counts the leading rows that already match. With "root", "run" shown and "root", "walk"
      // wanted, one row stays, "run" is removed and "walk" is added. Removal goes from the end, so
      // the rows that stay keep their numbers.
      U32 keep = 0;
      while (keep < sequenceList->rowCount() && keep < s.sequences.size() &&
             std::strcmp(sequenceList->entry(keep).text, s.getName(s.sequences[keep].nameIndex)) == 0)
         keep++;
      while (sequenceList->rowCount() > keep)
         sequenceList->removeEntryByIndex(S32(sequenceList->rowCount() - 1));
      for (U32 i = keep; i < s.sequences.size(); i++)
         sequenceList->addEntry(i, s.getName(s.sequences[i].nameIndex));
      TSThread* thread = shape->getThread(selected);
      // Rows are in sequence order, so a sequence index can be used directly as a row.
      sequenceList->setSelectedCell(thread ? Point2I(0, thread->getSequenceIndex()) : Point2I(-1, -1));
   }
   char scale[64];
   Platform::sprintf(scale, sizeof(scale), "scale = %2.2f", double(shape->getThreadScale(selected)));
   setText("showScaleValue", scale);
}

void ShowTSShape::setDetailSlider()
{
   GuiControl* slider = findValueControl("showDetailSlider");
   ShowTSShape* shape = sViewer.current;
   if (!slider || !shape)
      return;
   const S32 count = shape->mShapeInstance->getNumDetails();
   char text[64];
   // The range ends just short of the count: three details give "0 2.99", so the whole part that
   // draw takes from the slider is at most 2, the last detail.
   Platform::sprintf(text, sizeof(text), "0 %g", double(F32(count) - 0.01f));
   slider->setDataField(StringTable->insert("range"), nullptr, text);
   Platform::sprintf(text, sizeof(text), "%d", count);
   slider->setDataField(StringTable->insert("ticks"), nullptr, text);
   setControlValue(slider, F32(shape->mShapeInstance->getCurrentDetail()));
}

// ---- drawing ----

bool ShowTSShape::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // A traversal can reach the same object more than once. Remembering the state and key lets only
   // the first visit queue an image, so the shape is not drawn twice.
   if (mLastRenderState == state && mLastRenderKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastRenderKey = traversalKey;
   if (!state->isObjectRendered(this))
      return false;
   state->insertTranslucentImage(this, SceneRenderImage::SortLast);
   return false;
}

void ShowTSShape::renderObject(SceneState* state, SceneRenderImage*)
{
   // The viewport and both matrix stacks are saved, because setupObjectProjection changes the view
   // for this object and later objects need the old one.
   RectI viewport;
   dglGetViewport(&viewport);
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   state->setupObjectProjection(this);
   dglMultMatrix(getRenderTransform());
   // Scaling comes after the transform in code and so acts on the vertices first, in the shape's
   // own space.
   glScalef(getScale().x, getScale().y, getScale().z);
   draw(state);
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   dglSetViewport(viewport);
}

void ShowTSShape::draw(SceneState* state)
{
   // The lighting switches are remembered and put back at the end, so objects drawn later find
   // them as they were.
   const bool lighting = glIsEnabled(GL_LIGHTING) != 0;
   const bool light0 = glIsEnabled(GL_LIGHT0) != 0;
   glEnable(GL_LIGHTING);
   glEnable(GL_LIGHT0);
   glLightfv(GL_LIGHT0, GL_POSITION, sViewer.lightDirection);
   // All ambient light comes from the light model, since the light's own ambient term is zero.
   // With a white material, the slider colours reach the shape unchanged.
   const GLfloat ambient[4] = {sViewer.ambient.red, sViewer.ambient.green, sViewer.ambient.blue, 0.0f};
   glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
   const GLfloat diffuse[4] = {sViewer.diffuse.red, sViewer.diffuse.green, sViewer.diffuse.blue, 1.0f};
   const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
   const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
   glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
   glLightfv(GL_LIGHT0, GL_AMBIENT, none);
   glLightfv(GL_LIGHT0, GL_SPECULAR, none);
   glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
   glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
   glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
   mShapeInstance->setEnvironmentMapOn(true, sViewer.emapAlpha);

   GuiControl* slider = findValueControl("showDetailSlider");
   if (Con::getBoolVariable("$showAutoDetail", false))
   {
      // The automatic detail is shown on the slider by the reverse of the formula below. Detail 1
      // with an intra-detail of 0.75 is shown as 1.25, and a slider at 1.25 gives detail 1 and
      // 0.75 again.
      mShapeInstance->selectCurrentDetail();
      if (slider && slider->isAwake())
         setControlValue(slider,
                         F32(mShapeInstance->getCurrentDetail()) + 1.0f - mShapeInstance->getCurrentIntraDetail());
   }
   else if (slider)
   {
      const F32 value = controlValue(slider);
      const F32 whole = std::floor(value);
      // The clamp keeps the whole part within what converts to an integer. At -1 no detail is
      // selected.
      mShapeInstance->setCurrentDetail(S32(mClampF(whole, -1.0f, 1e6f)), 1.0f - (value - whole));
   }
   // Comes after the detail has been chosen, so the texts describe what is about to be drawn.
   updateDetailTexts(state);
   // Animates again, because the detail may have changed since the tick and the nodes that it
   // needs must be up to date.
   mShapeInstance->animate();
   mShapeInstance->render();

   if (!light0)
      glDisable(GL_LIGHT0);
   if (!lighting)
      glDisable(GL_LIGHTING);
   glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void ShowTSShape::updateDetailTexts(SceneState* state)
{
   GuiTextCtrl* first = findControl<GuiTextCtrl>("showDetailInfoText1");
   GuiTextCtrl* second = findControl<GuiTextCtrl>("showDetailInfoText2");
   if (!first || !second)
      return;
   const S32 detail = mShapeInstance->getCurrentDetail();
   // A detail of -1 has no entry in the list, so its size is shown as 0.
   const F32 size = detail >= 0 ? mShape->details[U32(detail)].size : 0.0f;
   char text[128];
   Platform::sprintf(text, sizeof(text), "detail level: %i, detail size: %i", detail, S32(size));
   first->setText(text);
   const F32 distance = (getPosition() - state->getCameraPosition()).len();
   // The on-screen size uses the bounding radius at the camera's distance and the global detail
   // adjustment, so it can be compared with the detail sizes.
   const F32 projected = dglProjectRadius(distance, mShape->radius) * dglGetPixelScale() * TSShapeInstance::smDetailAdjust;
   Platform::sprintf(text, sizeof(text), "size: %g, polys: %i, dist: %g", double(projected),
                     mShapeInstance->getPolyCount(detail), double(distance));
   second->setText(text);
}

// ---- the view ----

bool ShowTSCtrl::queryCamera(CameraQuery* query)
{
   query->object = nullptr;
   query->nearPlane = 0.1f;
   query->farPlane = 2100.0f;
   // The field of view is in radians, very nearly 90 degrees.
   query->fov = 1.57075f;
   query->cameraMatrix = ShowTSShape::getCameraMatrix();
   return true;
}

void ShowTSCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   // Paints the control black before the parent draws, so areas that the scene leaves open do not
   // show old pixels.
   dglDrawRectFill(RectI(offset, getExtent()), ColorI(0, 0, 0, 255));
   glDisable(GL_DEPTH_TEST);
   Parent::onRender(offset, updateRect);
}

void ShowTSCtrl::renderWorld(const RectI& updateRect)
{
   // Only the depth is cleared, which keeps the black background. Culling is off, so faces seen
   // from behind are drawn too.
   glClear(GL_DEPTH_BUFFER_BIT);
   glDisable(GL_CULL_FACE);
   glEnable(GL_DEPTH_TEST);
   glDepthFunc(GL_LEQUAL);
   dglSetCanonicalState();
   if (gClientSceneGraph)
      gClientSceneGraph->renderScene(0xFFFFFFFF);
   // The scene leaves its own render state behind; canonical state, no depth test and the clip
   // rectangle are restored for the GUI drawing that follows.
   dglSetCanonicalState();
   glDisable(GL_DEPTH_TEST);
   dglSetClipRect(updateRect);
}

// ---- console functions ----

namespace
{
S32 selectedThread() { return selectedRow(findControl<GuiTextListCtrl>("threadList")); }
} // namespace

ConsoleFunction(showShapeLoad, void, 2, 3)
{
   // Until registration succeeds, this function owns the shape and has to delete it on each early
   // return.
   ShowTSShape* shape = new ShowTSShape(argv[1]);
   if (!shape->hasShape())
   {
      delete shape;
      return;
   }
   const MatrixF camera = ShowTSShape::getCameraMatrix();
   // The position is set before registerObject, because onAdd measures the orbit distance from it.
   shape->setPosition(ShowTSShape::getCameraPosition() + camera.getColumn(1) * PlacementDistance);
   if (!shape->registerObject())
   {
      delete shape;
      return;
   }
   Sim::getRootGroup()->addObject(shape);
   ShowTSShape::updateThreadControls();
   // The slider's range depends on the new current shape, which registration has just set.
   ShowTSShape::setDetailSlider();
}

ConsoleFunction(showSequenceLoad, void, 2, 3)
{
   ShowTSShape* shape = ShowTSShape::getCurrent();
   if (!shape)
      return;
   // Built in code, never by evaluating text: the names stay names.
   char entry[1024];
   // With two arguments the file and the sequence name are joined by a space: "run.dsq" and "run"
   // give "run.dsq run".
   if (argc == 3)
      Platform::sprintf(entry, sizeof(entry), "%s %s", argv[1], argv[2]);
   else
      Platform::sprintf(entry, sizeof(entry), "%s", argv[1]);
   TSShapeConstructor* constructor = new TSShapeConstructor;
   constructor->mBaseShape = StringTable->insert(shape->getShapeName());
   constructor->mSequences[0] = StringTable->insert(entry);
   if (!constructor->registerObject())
   {
      delete constructor;
      return;
   }
   char error[256] = "";
   // A failure is only printed; the constructor stays registered, and the lists are refreshed in
   // either case.
   if (!constructor->preload(false, error))
      Con::errorf("showSequenceLoad - %s", error);
   ShowTSShape::updateThreadControls();
}

ConsoleFunction(showSelectSequence, void, 1, 1)
{
   ShowTSShape* shape = ShowTSShape::getCurrent();
   if (!shape)
      return;
   // Both selections may be -1, which selectSequence ignores.
   shape->selectSequence(selectedThread(), selectedRow(findControl<GuiTextListCtrl>("sequenceList")));
   ShowTSShape::updateThreadControls();
}

ConsoleFunction(showSetDetailSlider, void, 1, 1) { ShowTSShape::setDetailSlider(); }

ConsoleFunction(showUpdateThreadControl, void, 1, 1) { ShowTSShape::updateThreadControls(); }

ConsoleFunction(showPlay, void, 1, 2)
{
   if (ShowTSShape* shape = ShowTSShape::getCurrent())
   {
      // argc counts the function's name, so 2 means that one thread was given; without it all
      // threads start.
      if (argc == 2)
         shape->setPlay(Platform::atoi(argv[1]), true);
      else
         for (U32 i = 0; i < shape->getThreadCount(); i++)
            shape->setPlay(S32(i), true);
   }
}

ConsoleFunction(showStop, void, 1, 2)
{
   if (ShowTSShape* shape = ShowTSShape::getCurrent())
   {
      // Stopped threads take their position from the slider when selected, as advanceTime does it.
      if (argc == 2)
         shape->setPlay(Platform::atoi(argv[1]), false);
      else
         for (U32 i = 0; i < shape->getThreadCount(); i++)
            shape->setPlay(S32(i), false);
   }
}

ConsoleFunction(showSetScale, void, 3, 3)
{
   if (ShowTSShape* shape = ShowTSShape::getCurrent())
   {
      shape->setThreadScale(Platform::atoi(argv[1]), F32(Platform::atof(argv[2])));
      ShowTSShape::updateThreadControls();
   }
}

ConsoleFunction(showSetPos, void, 3, 3)
{
   if (ShowTSShape* shape = ShowTSShape::getCurrent())
      shape->setThreadPosition(Platform::atoi(argv[1]), F32(Platform::atof(argv[2])));
}

ConsoleFunction(showNewThread, void, 1, 1)
{
   if (ShowTSShape* shape = ShowTSShape::getCurrent())
   {
      shape->newThread();
      ShowTSShape::updateThreadControls();
   }
}

ConsoleFunction(showDeleteThread, void, 2, 2)
{
   if (ShowTSShape* shape = ShowTSShape::getCurrent())
   {
      shape->deleteThread(Platform::atoi(argv[1]));
      // The rows are renumbered, since the threads after the deleted one have moved down.
      ShowTSShape::updateThreadControls();
   }
}

ConsoleFunction(showToggleRoot, void, 1, 1)
{
   if (ShowTSShape* shape = ShowTSShape::getCurrent())
      shape->mAnimateRoot = !shape->mAnimateRoot;
}

ConsoleFunction(showToggleStick, void, 1, 1)
{
   if (ShowTSShape* shape = ShowTSShape::getCurrent())
      shape->mStick = !shape->mStick;
}

ConsoleFunction(showSetCamera, void, 2, 2)
{
   ShowTSShape* shape = ShowTSShape::getCurrent();
   // Only the first letter counts, so "true" and "T" select the orbit. Anything else, "1"
   // included, frees the camera.
   if ((argv[1][0] == 't' || argv[1][0] == 'T') && shape)
   {
      sViewer.orbitTarget = shape;
      // The orbit distance itself is kept from before; the next step raises it if it is below the
      // new radius.
      sViewer.minOrbitDistance = shape->getShapeInstance()->getShape()->radius;
   }
   else
      sViewer.orbitTarget = nullptr;
}

ConsoleFunction(showSetKeyboard, void, 2, 2) { sViewer.keyboardMovesShape = argv[1][0] == 't' || argv[1][0] == 'T'; }

ConsoleFunction(showTurnLeft, void, 2, 2) { sViewer.turnLeft = F32(Platform::atof(argv[1])); }

ConsoleFunction(showTurnRight, void, 2, 2) { sViewer.turnRight = F32(Platform::atof(argv[1])); }

ConsoleFunction(showSetLightDirection, void, 1, 1)
{
   const Point3F forward = ShowTSShape::getCameraMatrix().getColumn(1);
   // OpenGL wants the direction toward the light, so the camera's forward axis is negated.
   sViewer.lightDirection[0] = -forward.x;
   sViewer.lightDirection[1] = -forward.y;
   sViewer.lightDirection[2] = -forward.z;
   sViewer.lightDirection[3] = 0.0f;
}
