// The world editor: its fields and start-up, client copies, picking, the axis gizmo's geometry
// and hit test, and the mouse: hover, press, drag (move, rotate, scale) and release.
#include "editor/worldEditor.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "math/mathTypes.h"
#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "gui/core/guiCanvas.h"
#include "interior/interiorInstance.h"
#include "math/mMathFn.h"
#include "math/mPlane.h"
#include "math/mQuat.h"
#include "sim/container.h"
#include "sim/missionEditor.h"
#include "sim/netConnection.h"
#include "platform/platform.h"
#include "sim/sceneObject.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

IMPLEMENT_CONOBJECT(WorldEditor);

namespace
{
const EnumTable::Enums sDropEnums[] = {
   {WorldEditor::DropAtOrigin, "atOrigin"},
   {WorldEditor::DropAtCamera, "atCamera"},
   {WorldEditor::DropAtCameraWithRot, "atCameraRot"},
   {WorldEditor::DropBelowCamera, "belowCamera"},
   {WorldEditor::DropAtScreenCenter, "screenCenter"},
   {WorldEditor::DropAtCentroid, "atCentroid"},
   {WorldEditor::DropToGround, "toGround"},
};
const EnumTable sDropTable(7, sDropEnums);

const char* const CursorNames[WorldEditor::CursorCount] = {
   "EditorHandCursor", "EditorRotateCursor", "EditorRotateCursor", "EditorMoveCursor", "EditorArrowCursor",
   "DefaultCursor",
};

constexpr U8 ShiftBits = 0x03;
constexpr U8 ControlBits = 0x0C;
constexpr U8 AltBits = 0x30;
} // namespace

SceneObject* WorldEditor::localControlObject()
{
   GameConnection* connection = dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection());
   return connection ? connection->getControlObject() : nullptr;
}

WorldEditor::WorldEditor()
{
   mSelectHandle = StringTable->insert("creator/editor/SelectHandle");
   mDefaultHandle = StringTable->insert("creator/editor/DefaultHandle");
   mLockedHandle = StringTable->insert("creator/editor/LockedHandle");
   mObjTextFormat = StringTable->insert("$id$: $name$");
   mDefaultClassInfo.name = StringTable->insert("");
}

WorldEditor::~WorldEditor()
{
   for (char* block : mClipboard)
      delete[] block;
   for (ClassInfo* info : mClassInfo)
      delete info;
}

void WorldEditor::onRemove()
{
   // The selections go with the editor; their members lose the selected flag.
   for (SimObjectPtr<Selection>* selection : {&mSelected, &mDragSelected})
      if (Selection* object = *selection)
         object->deleteObject();
   Parent::onRemove();
}

void WorldEditor::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("isDirty", TypeBool, Offset(mIsDirty, WorldEditor));
   addField("planarMovement", TypeBool, Offset(mPlanarMovement, WorldEditor));
   addField("undoLimit", TypeS32, Offset(mUndoLimit, WorldEditor));
   addField("dropType", TypeEnum, Offset(mDropType, WorldEditor), 1, &sDropTable);
   addField("projectDistance", TypeF32, Offset(mProjectDistance, WorldEditor));
   addField("boundingBoxCollision", TypeBool, Offset(mBoundingBoxCollision, WorldEditor));
   addField("renderPlane", TypeBool, Offset(mRenderPlane, WorldEditor));
   addField("renderPlaneHashes", TypeBool, Offset(mRenderPlaneHashes, WorldEditor));
   addField("gridColor", TypeColorI, Offset(mGridColor, WorldEditor));
   addField("planeDim", TypeF32, Offset(mPlaneDim, WorldEditor));
   addField("gridSize", TypePoint3F, Offset(mGridSize, WorldEditor));
   addField("renderPopupBackground", TypeBool, Offset(mRenderPopupBackground, WorldEditor));
   addField("popupBackgroundColor", TypeColorI, Offset(mPopupBackgroundColor, WorldEditor));
   addField("popupTextColor", TypeColorI, Offset(mPopupTextColor, WorldEditor));
   addField("selectHandle", TypeFilename, Offset(mSelectHandle, WorldEditor));
   addField("defaultHandle", TypeFilename, Offset(mDefaultHandle, WorldEditor));
   addField("lockedHandle", TypeFilename, Offset(mLockedHandle, WorldEditor));
   addField("objectTextColor", TypeColorI, Offset(mObjectTextColor, WorldEditor));
   addField("objectsUseBoxCenter", TypeBool, Offset(mObjectsUseBoxCenter, WorldEditor));
   addField("axisGizmoMaxScreenLen", TypeS32, Offset(mAxisGizmoMaxScreenLen, WorldEditor));
   addField("axisGizmoActive", TypeBool, Offset(mAxisGizmoActive, WorldEditor));
   addField("mouseMoveScale", TypeF32, Offset(mMouseMoveScale, WorldEditor));
   addField("mouseRotateScale", TypeF32, Offset(mMouseRotateScale, WorldEditor));
   addField("mouseScaleScale", TypeF32, Offset(mMouseScaleScale, WorldEditor));
   addField("minScaleFactor", TypeF32, Offset(mMinScaleFactor, WorldEditor));
   addField("maxScaleFactor", TypeF32, Offset(mMaxScaleFactor, WorldEditor));
   addField("objSelectColor", TypeColorI, Offset(mObjSelectColor, WorldEditor));
   addField("objMouseOverSelectColor", TypeColorI, Offset(mObjMouseOverSelectColor, WorldEditor));
   addField("objMouseOverColor", TypeColorI, Offset(mObjMouseOverColor, WorldEditor));
   addField("showMousePopupInfo", TypeBool, Offset(mShowMousePopupInfo, WorldEditor));
   addField("dragRectColor", TypeColorI, Offset(mDragRectColor, WorldEditor));
   addField("renderObjText", TypeBool, Offset(mRenderObjText, WorldEditor));
   addField("renderObjHandle", TypeBool, Offset(mRenderObjHandle, WorldEditor));
   addField("objTextFormat", TypeString, Offset(mObjTextFormat, WorldEditor));
   addField("faceSelectColor", TypeColorI, Offset(mFaceSelectColor, WorldEditor));
   addField("renderSelectionBox", TypeBool, Offset(mRenderSelectionBox, WorldEditor));
   addField("selectionBoxColor", TypeColorI, Offset(mSelectionBoxColor, WorldEditor));
   addField("selectionLocked", TypeBool, Offset(mSelectionLocked, WorldEditor));
   addField("snapToGrid", TypeBool, Offset(mSnapToGrid, WorldEditor));
   addField("snapRotations", TypeBool, Offset(mSnapRotations, WorldEditor));
   addField("rotationSnap", TypeF32, Offset(mRotationSnap, WorldEditor));
   addField("toggleIgnoreList", TypeBool, Offset(mToggleIgnoreList, WorldEditor));
   addField("renderNav", TypeBool, Offset(mRenderNav, WorldEditor));
   endGroup("Misc");
}

// ---------------------------------------------------------------------------------------------
// Start-up

bool WorldEditor::grabCursors()
{
   for (S32 i = 0; i < CursorCount; i++)
   {
      SimObject* object = Sim::findObject(CursorNames[i]);
      if (!object)
      {
         Con::errorf("WorldEditor::grabCursors: failed to find cursor '%s'.", CursorNames[i]);
         return false;
      }
      GuiCursor* cursor = dynamic_cast<GuiCursor*>(object);
      if (!cursor)
      {
         Con::errorf("WorldEditor::grabCursors: object is not a cursor '%s'.", CursorNames[i]);
         return false;
      }
      mCursors[i] = cursor;
   }
   mCurrentCursor = DefaultCursor;
   return true;
}

bool WorldEditor::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (!grabCursors())
      return false;
   mDefaultClassInfo.ignore = false;
   mDefaultClassInfo.defaultHandle = TextureHandle(mDefaultHandle, TexBitmap);
   mDefaultClassInfo.selectHandle = TextureHandle(mSelectHandle, TexBitmap);
   mDefaultClassInfo.lockedHandle = TextureHandle(mLockedHandle, TexBitmap);
   if (!mDefaultClassInfo.defaultHandle || !mDefaultClassInfo.selectHandle || !mDefaultClassInfo.lockedHandle)
      return false;
   selection();
   dragSelection();
   return true;
}

WorldEditor::Selection& WorldEditor::selection()
{
   // One deleted by script is made again, empty.
   if (!mSelected)
   {
      Selection* made = new Selection(true);
      made->registerObject();
      mSelected = made;
   }
   return *mSelected;
}

WorldEditor::Selection& WorldEditor::dragSelection()
{
   if (!mDragSelected)
   {
      Selection* made = new Selection(false);
      made->registerObject();
      mDragSelected = made;
   }
   return *mDragSelected;
}

void WorldEditor::onEditorEnable()
{
   // Ghosts take their object's "hidden".
   Vector<SimObjectId> ids;
   struct Walk
   {
      static void collect(SimSet* set, Vector<SimObjectId>& out)
      {
         for (SimObject* object : *set)
         {
            out.push_back(object->getId());
            if (SimSet* inner = dynamic_cast<SimSet*>(object))
               collect(inner, out);
         }
      }
   };
   Walk::collect(Sim::getRootGroup(), ids);
   for (SimObjectId id : ids)
   {
      SceneObject* object = dynamic_cast<SceneObject*>(Sim::findObject(id));
      if (!object || object->isClientObject())
         continue;
      if (SceneObject* copy = getClientObj(object))
         copy->setHidden(object->isHidden());
   }
}

// ---------------------------------------------------------------------------------------------
// Client copies and geometry

SceneObject* WorldEditor::getClientObj(SceneObject* object)
{
   NetConnection* local = NetConnection::getLocalClientConnection();
   NetConnection* client = local ? local->getRemoteConnection() : nullptr;
   if (!object || !client || !object->isServerObject())
      return nullptr;
   const S32 index = local->getGhostIndex(object);
   return index < 0 ? nullptr : dynamic_cast<SceneObject*>(client->resolveGhost(index));
}

void WorldEditor::updateClientTransforms()
{
   Vector<SimObjectId> ids = selection().ids();
   for (SimObjectId id : ids)
   {
      SceneObject* object = dynamic_cast<SceneObject*>(Sim::findObject(id));
      SceneObject* copy = getClientObj(object);
      if (!copy)
         continue;
      copy->setTransform(object->getTransform());
      copy->setScale(object->getScale());
      InteriorInstance* interior = dynamic_cast<InteriorInstance*>(copy);
      if (interior && !interior->isUsingGLLighting())
      {
         interior->setNeedsRelight();
         Con::executef(1, "onNeedRelight");
      }
   }
}

Point3F WorldEditor::getBoxCenter(const SceneObject* object)
{
   const Box3F& box = object->getObjBox();
   const Point3F& scale = object->getScale();
   Point3F sum(0.0f, 0.0f, 0.0f);
   for (S32 i = 0; i < 8; i++)
   {
      Point3F corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                     (i & 4) ? box.max.z : box.min.z);
      corner.set(corner.x * scale.x, corner.y * scale.y, corner.z * scale.z);
      object->getTransform().mulP(corner);
      sum += corner;
   }
   return sum / 8.0f;
}

F32 WorldEditor::snapFloat(F32 value, F32 step)
{
   // A step of 0 or less gives the value.
   if (!(step > 0.0f))
      return value;
   const F32 r = std::fmod(value, step);
   if (mFabs(r) > step / 2.0f)
      return (value < 0.0f ? value - step : value + step) - r;
   return value - r;
}

Point3F WorldEditor::snapPoint(const Point3F& point) const
{
   if (!mSnapToGrid)
      return point;
   return Point3F(snapFloat(point.x, mGridSize.x), snapFloat(point.y, mGridSize.y), snapFloat(point.z, mGridSize.z));
}

bool WorldEditor::castRay(const Editor3DMouseEvent& event, RayInfo* info)
{
   SceneObject* control = localControlObject();
   if (control)
      control->disableCollision();
   const Point3F end = event.pos + event.vec * mProjectDistance;
   const bool hit = mBoundingBoxCollision ? gServerContainer.collideBox(event.pos, end, 0xFFFFFFFF, info)
                                          : gServerContainer.castRay(event.pos, end, 0xFFFFFFFF, info);
   if (control)
      control->enableCollision();
   return hit && info->object;
}

SceneObject* WorldEditor::pickUnignored(const Editor3DMouseEvent& event, RayInfo* info)
{
   // No pick before the view has a camera: its ray would be zero.
   if (!hasCamera() || event.vec.lenSquared() == 0.0f)
      return nullptr;
   if (!castRay(event, info) || objClassIgnored(info->object))
      return nullptr;
   return info->object;
}

SceneObject* WorldEditor::getHitObject() const { return mHitObject; }

Point3F WorldEditor::selectionCentre() const
{
   Selection& selected = const_cast<WorldEditor*>(this)->selection();
   return mObjectsUseBoxCenter ? selected.getBoxCentroid() : selected.getCentroid();
}

// ---------------------------------------------------------------------------------------------
// Gizmo

void WorldEditor::setGizmo(const Point3F& centre, const Point3F axes[3], F32 length)
{
   mGizmoCentre = centre;
   for (S32 i = 0; i < 3; i++)
      mGizmoAxes[i] = axes[i];
   mGizmoLength = length;
}

void WorldEditor::updateAxisGizmo()
{
   Selection& selected = selection();
   if (selected.empty())
      return;
   mGizmoCentre = selectionCentre();
   const bool worldAxes = selected.size() > 1 || ((mLastMouseEvent.modifier & ShiftBits) && mMode == Move);
   for (S32 i = 0; i < 3; i++)
   {
      if (worldAxes)
         mGizmoAxes[i].set(i == 0, i == 1, i == 2);
      else
      {
         mGizmoAxes[i] = selected[0]->getTransform().getColumn(i);
         if (mGizmoAxes[i].len() > 0.0f)
            mGizmoAxes[i].normalize();
      }
   }
   Point3F camera = gEditorCamera.position;
   if (SceneObject* control = localControlObject())
      camera = control->getPosition();
   const F32 width = F32(getMax(mBounds.extent.x, 1));
   mGizmoLength = (mGizmoCentre - camera).len() * F32(mAxisGizmoMaxScreenLen) / width * mTan(M_PI_F / 4.0f);
}

bool WorldEditor::collideGizmoRay(const Point3F& start, const Point3F& direction)
{
   mGizmoAxis = -1;
   Point3F d = mGizmoCentre - start;
   if (d.len() > 0.0f)
      d.normalize();
   const Point3F end = start + direction * mProjectDistance;
   for (S32 a = 0; a < 3; a++)
   {
      const Point3F& axis = mGizmoAxes[a];
      const Point3F u = mCross(d, axis);
      const Point3F n = mCross(u, axis);
      // Seen end-on the strip has no plane: the test ends here.
      if (n.x * n.x <= 0.0001f && n.y * n.y <= 0.0001f && n.z * n.z <= 0.0001f)
         return false;
      const PlaneF plane(mGizmoCentre, n);
      const F32 t = plane.intersect(start, end);
      if (t < 0.0f || t > 1.0f)
         continue;
      const Point3F point = start + (end - start) * t;
      const Point3F w = u * mGizmoLength * 0.1f;
      const Point3F corners[4] = {mGizmoCentre + w, mGizmoCentre + w + axis * mGizmoLength,
                                  mGizmoCentre - w + axis * mGizmoLength, mGizmoCentre - w};
      bool inside = true;
      for (S32 k = 0; k < 4 && inside; k++)
      {
         const Point3F& from = corners[k];
         const Point3F& to = corners[(k + 1) % 4];
         if (mDot(point - to, to - from) > 0.0f)
            inside = false;
      }
      if (inside)
      {
         mGizmoAxis = a;
         return true;
      }
   }
   return false;
}

bool WorldEditor::collideAxisGizmo(const Editor3DMouseEvent& event)
{
   mGizmoAxis = -1;
   if (!mAxisGizmoActive || selection().empty() || !hasCamera() || event.vec.lenSquared() == 0.0f)
      return false;
   updateAxisGizmo();
   Point3F camera = event.pos;
   if (GameConnection* connection = GameConnection::getServerConnection())
   {
      MatrixF transform;
      if (connection->getControlCameraTransform(CameraStepSeconds, &transform))
         camera = transform.getPosition();
   }
   return collideGizmoRay(camera, event.vec);
}

// ---------------------------------------------------------------------------------------------
// Mouse

void WorldEditor::setModeFromModifier(U8 modifier)
{
   if (!(modifier & AltBits))
      mMode = Move;
   else
      mMode = (modifier & ControlBits) ? Scale : Rotate;
}

void WorldEditor::get3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent&)
{
   cursor = mCursors[mCurrentCursor];
   visible = true;
}

void WorldEditor::recordPress(const Editor3DMouseEvent& event)
{
   mPressPoint = event.mousePoint;
   mPressCentroid = selection().getCentroid();
   mPressRotation = selection().empty() ? Point3F(0.0f, 0.0f, 0.0f) : selection()[0]->getTransform().toEuler();
}

void WorldEditor::on3DMouseMove(const Editor3DMouseEvent& event)
{
   setModeFromModifier(event.modifier);
   setCursor(ArrowCursor);
   mHitInfo = RayInfo();
   mUsingAxisGizmo = false;
   if (collideAxisGizmo(event))
   {
      setCursor(HandCursor);
      mUsingAxisGizmo = true;
      recordPress(event);
   }
   else
   {
      RayInfo info;
      if (pickUnignored(event, &info))
      {
         setCursor(HandCursor);
         mHitInfo = info;
      }
   }
   mHitObject = mHitInfo.object;
   mLastMouseEvent = event;
}

void WorldEditor::on3DMouseDown(const Editor3DMouseEvent& event)
{
   SimObjectUse use(this);
   mLastRotation = 0.0f;
   mMouseDown = true;
   mMouseDragged = false;
   mouseLock();
   mControlHeldAtPress = (event.modifier & ControlBits) != 0;
   setModeFromModifier(event.modifier);
   mUsingAxisGizmo = false;
   mNoMouseDrag = false;

   if (collideAxisGizmo(event))
   {
      mUsingAxisGizmo = true;
      recordPress(event);
      mHitObject = selection()[0];
      mLastMouseEvent = event;
      return;
   }

   RayInfo info;
   SceneObject* hit = pickUnignored(event, &info);
   if (hit)
   {
      const SimObjectId hitId = hit->getId();
      auto hitStillThere = [&]() { return isRegistered() && Sim::findObject(hitId) == hit; };
      if (!mSelectionLocked)
      {
         if (event.modifier & ShiftBits)
         {
            if (selection().contains(hit))
            {
               selection().removeObject(hit);
               callEditor("onUnSelect", hitId);
            }
            else
            {
               callEditor("onSelect", hitId);
               if (hitStillThere())
                  selection().addObject(hit);
            }
            mNoMouseDrag = true;
         }
         else if (!selection().contains(hit))
         {
            const Vector<SimObjectId> members = selection().ids();
            for (SimObjectId id : members)
               if (isRegistered())
                  callEditor("onUnSelect", id);
            if (!isRegistered())
               return;
            selection().clear();
            callEditor("onSelect", hitId);
            if (hitStillThere())
               selection().addObject(hit);
            mNoMouseDrag = true;
         }
      }
      if (!hitStillThere())
         return;
      callRedirected(event.mouseClickCount > 1 ? "onDblClick" : "onClick", hitId);
      if (!isRegistered())
         return;
      if (!hitStillThere())
      {
         mLastMouseEvent = event;
         return;
      }
      mHitInfo = info;
      mHitObject = hit;
      mGrabOffset = info.point - selection().getCentroid();
      mPressPoint = event.mousePoint;
      mPressCentroid = selection().getCentroid();
      mPressRotation = hit->getTransform().toEuler();
   }
   else if (!mSelectionLocked)
   {
      if (!(event.modifier & ShiftBits))
         selection().clear();
      mDragRectActive = true;
      mDragStart = event.mousePoint;
      mDragRect = RectI(event.mousePoint, Point2I(0, 0));
      dragSelection().clear();
   }
   mLastMouseEvent = event;
}

bool WorldEditor::selectionHasLocked() const
{
   Selection& selected = const_cast<WorldEditor*>(this)->selection();
   for (U32 i = 0; i < selected.size(); i++)
      if (Platform::atob(selected[i]->getDataField(StringTable->insert("locked"), nullptr)))
         return true;
   return false;
}

void WorldEditor::on3DMouseDragged(const Editor3DMouseEvent& event)
{
   if (!mMouseDown || mNoMouseDrag)
      return;
   if (!mMouseDragged)
   {
      SceneObject* hit = mHitObject;
      if (!mUsingAxisGizmo && hit && !selection().contains(hit) && !mSelectionLocked)
      {
         selection().addObject(hit);
         mGrabOffset = mHitInfo.point - selection().getCentroid();
      }
      if (!mDragRectActive)
         addUndoState();
      mMouseDragged = true;
   }
   if (mDragRectActive)
   {
      mDragRect.point.set(getMin(mDragStart.x, event.mousePoint.x), getMin(mDragStart.y, event.mousePoint.y));
      mDragRect.extent.set(std::abs(event.mousePoint.x - mDragStart.x), std::abs(event.mousePoint.y - mDragStart.y));
      mLastMouseEvent = event;
      return;
   }
   SceneObject* hit = mHitObject;
   if (!(mUsingAxisGizmo || (hit && selection().contains(hit))) || selectionHasLocked() || selection().empty())
      return;
   switch (mMode)
   {
   case Move:
      setCursor(MoveCursor);
      dragMove(event);
      break;
   case Rotate:
      setCursor(RotateCursor);
      dragRotate(event);
      break;
   case Scale:
      setCursor(ScaleCursor);
      dragScale(event);
      break;
   }
   mLastMouseEvent = event;
}

void WorldEditor::dragMove(const Editor3DMouseEvent& event)
{
   Selection& selected = selection();
   if (mUsingAxisGizmo && mGizmoAxis >= 0)
   {
      const S32 a = mGizmoAxis;
      F32 amount;
      if (a == 2)
         amount = F32(mPressPoint.y - event.mousePoint.y) * mMouseMoveScale;
      else
      {
         amount = F32(event.mousePoint.x - mPressPoint.x) * mMouseMoveScale;
         const Point3F forward = gEditorCamera.transform.getColumn(1);
         if (mCross(selected[0]->getTransform().getColumn(a), forward).z < 0.0f)
            amount = -amount;
      }
      Point3F target = mPressCentroid;
      (&target.x)[a] += amount;
      if (selected.size() == 1 && !(event.modifier & ShiftBits))
      {
         Point3F local = target - mPressCentroid;
         selected[0]->getTransform().mulV(local);
         target = mPressCentroid + local;
      }
      else
         {
         const Point3F snapped = snapPoint(target);
         (&target.x)[a] = (&snapped.x)[a];
      }
      selected.offset(target - selected.getCentroid());
   }
   else if (mControlHeldAtPress)
   {
      if (mPlanarMovement)
      {
         const Point3F& hitPoint = mHitInfo.point;
         Point3F horizontal(hitPoint.x - event.pos.x, hitPoint.y - event.pos.y, 0.0f);
         const F32 distance = horizontal.len();
         if (distance == 0.0f)
            return;
         horizontal /= distance;
         const F32 c = mDot(event.vec, horizontal);
         if (c == 0.0f)
            return;
         const Point3F onRay = event.pos + event.vec * (distance / c);
         const Point3F newHit(hitPoint.x, hitPoint.y, onRay.z);
         selected.offset(newHit - mGrabOffset - selected.getCentroid());
         mHitInfo.point = newHit;
      }
      else
         selected.offset(Point3F(0.0f, 0.0f, F32(mLastMouseEvent.mousePoint.x - event.mousePoint.x) * mMouseMoveScale));
   }
   else if (mPlanarMovement)
   {
      if (event.vec.z == 0.0f)
         return;
      const F32 t = (mHitInfo.point.z - event.pos.z) / event.vec.z;
      Point3F target = event.pos + event.vec * t - mGrabOffset;
      const Point3F snapped = snapPoint(target);
      target.x = snapped.x;
      target.y = snapped.y;
      selected.offset(target - selected.getCentroid());
   }
   else
   {
      selected.disableCollision();
      RayInfo info;
      if (castRay(event, &info))
         selected.offset(info.point - selected.getCentroid() - mGrabOffset);
      selected.enableCollision();
   }
   updateClientTransforms();
}

void WorldEditor::dragRotate(const Editor3DMouseEvent& event)
{
   Selection& selected = selection();
   const S32 a = mUsingAxisGizmo && mGizmoAxis >= 0 ? mGizmoAxis : 2;
   F32 amount = F32(event.mousePoint.x - mPressPoint.x) * mMouseRotateScale;
   if (mSnapRotations)
   {
      amount = snapFloat(mRadToDeg(amount), mRotationSnap) * M_PI_F / 180.0f;
      if (selected.size() == 1)
         amount -= (&mPressRotation.x)[a];
   }
   Point3F euler(0.0f, 0.0f, 0.0f);
   (&euler.x)[a] = amount - mLastRotation;
   selected.rotate(euler, selectionCentre());
   updateClientTransforms();
   mLastRotation = amount;
}

void WorldEditor::dragScale(const Editor3DMouseEvent& event)
{
   Selection& selected = selection();
   if (selected.size() > 1)
      return;
   if (!(mUsingAxisGizmo && mGizmoAxis >= 0))
   {
      scaleFace(event);
      return;
   }
   const F32 k = F32(mLastMouseEvent.mousePoint.x - event.mousePoint.x);
   Point3F factors(1.0f, 1.0f, 1.0f);
   (&factors.x)[mGizmoAxis] = k * mMouseScaleScale + 1.0f;
   const Point3F scale = selected[0]->getScale();
   for (S32 i = 0; i < 3; i++)
   {
      F32& factor = (&factors.x)[i];
      const F32 s = (&scale.x)[i];
      // A zero scale keeps its axis: no factor can move it, and min / 0 would be infinite.
      if (s == 0.0f)
      {
         factor = 1.0f;
         continue;
      }
      if (factor * s < mMinScaleFactor)
         factor = mMinScaleFactor / s;
      else if (factor * s > mMaxScaleFactor)
         factor = mMaxScaleFactor / s;
   }
   selected.scale(factors);
   updateClientTransforms();
}

namespace
{
/// The face (0..5: -x, +x, -y, +y, -z, +z) that a normal in object space points at; later
/// axes win ties.
S32 majorFace(const Point3F& normal)
{
   S32 axis = 0;
   for (S32 i = 1; i < 3; i++)
      if (mFabs((&normal.x)[i]) >= mFabs((&normal.x)[axis]))
         axis = i;
   return axis * 2 + ((&normal.x)[axis] > 0.0f ? 1 : 0);
}
} // namespace

void WorldEditor::scaleFace(const Editor3DMouseEvent& event)
{
   SceneObject* object = mHitObject;
   if (!object)
      return;
   if (!mBoundingBoxCollision)
   {
      mBoundingBoxCollision = true;
      RayInfo info;
      const bool hit = castRay(event, &info);
      mBoundingBoxCollision = false;
      if (!hit || info.object != object)
         return;
      mHitInfo = info;
   }
   const Point3F& normal = mHitInfo.normal;
   const Point3F q = mCross(normal, event.vec);
   const Point3F p = mCross(normal, q);
   const PlaneF dragPlane(mHitInfo.point, p);
   const Point3F end = event.pos + event.vec * mProjectDistance;
   const F32 t = dragPlane.intersect(event.pos, end);
   if (t < 0.0f || t > 1.0f)
      return;
   const Point3F mouse = event.pos + (end - event.pos) * t;

   const MatrixF& transform = object->getTransform();
   MatrixF toObject = transform;
   toObject.inverse();
   Point3F localNormal = normal;
   toObject.mulV(localNormal);
   const S32 face = majorFace(localNormal);
   const S32 axis = face / 2;
   const bool positive = (face & 1) != 0;

   const Box3F& box = object->getObjBox();
   const Point3F oldScale = object->getScale();
   const Point3F size = box.max - box.min;
   const F32 axisSize = (&size.x)[axis];
   const F32 old = (&oldScale.x)[axis];
   // A zero box extent or scale keeps that axis's scale: the new scale would be NaN.
   if (axisSize == 0.0f || old == 0.0f)
      return;
   auto scaledCorner = [&](bool maximum) {
      Point3F c = maximum ? box.max : box.min;
      c.set(c.x * oldScale.x, c.y * oldScale.y, c.z * oldScale.z);
      transform.mulP(c);
      return c;
   };
   const Point3F dragged = scaledCorner(positive);
   const Point3F opposite = scaledCorner(!positive);
   const F32 dist = PlaneF(dragged, normal).distToPlane(mouse);
   const F32 scaled = mClampF((dist + axisSize * old) / axisSize, mMinScaleFactor, mMaxScaleFactor);

   Point3F toCentroid = selection().getCentroid() - opposite;
   toObject.mulV(toCentroid);
   Point3F shift(0.0f, 0.0f, 0.0f);
   (&shift.x)[axis] = (scaled / old - 1.0f) * (&toCentroid.x)[axis];
   transform.mulV(shift);
   selection().offset(shift);
   Point3F newScale = oldScale;
   (&newScale.x)[axis] = scaled;
   object->setScale(newScale);
   updateClientTransforms();
}

void WorldEditor::on3DMouseUp(const Editor3DMouseEvent& event)
{
   SimObjectUse use(this);
   mMouseDown = false;
   mUsingAxisGizmo = false;
   if (mDragRectActive)
   {
      mDragRectActive = false;
      clearSelection();
      const Vector<SimObjectId> members = dragSelection().ids();
      dragSelection().clear();
      for (SimObjectId id : members)
      {
         if (!isRegistered())
            return;
         SceneObject* object = dynamic_cast<SceneObject*>(Sim::findObject(id));
         if (!object || mSelectionLocked)
            continue;
         callEditor("onSelect", id);
         if (isRegistered() && Sim::findObject(id) == object)
            selection().addObject(object);
      }
      if (isRegistered() && !selection().empty())
         callRedirected("onClick", selection()[0]->getId());
   }
   else
   {
      if (mMouseDragged && !selection().empty() && editorHasMethod("onEndDrag"))
         callRedirected("onEndDrag", selection()[0]->getId());
      if (!isRegistered())
         return;
      // Only on an object still registered: the callbacks may have deleted it.
      if (SceneObject* hit = mHitInfo.object)
         if (SceneObject* alive = mHitObject; alive == hit && alive->isRegistered())
            alive->afterInspectorApply();
      if (!isRegistered())
         return;
      mHitInfo = RayInfo();
      if (collideAxisGizmo(event))
         setCursor(HandCursor);
      else
      {
         RayInfo info;
         if (pickUnignored(event, &info))
         {
            setCursor(HandCursor);
            mHitInfo = info;
         }
         else
            setCursor(ArrowCursor);
      }
      mHitObject = mHitInfo.object;
   }
   mouseUnlock();
}

void WorldEditor::on3DMouseLeave(const Editor3DMouseEvent&) { setCursor(DefaultCursor); }

// ---------------------------------------------------------------------------------------------
// Callbacks

SimObject* WorldEditor::callbackTarget() const
{
   if (mRedirectId)
      if (SimObject* redirect = Sim::findObject(mRedirectId))
         return redirect;
   return const_cast<WorldEditor*>(this);
}

bool WorldEditor::editorHasMethod(const char* method) const { return isMethod(method); }

void WorldEditor::callRedirected(const char* method, SimObjectId id)
{
   char text[16];
   std::snprintf(text, sizeof(text), "%u", id);
   Con::executef(callbackTarget(), 2, method, text);
}

void WorldEditor::callEditor(const char* method, SimObjectId id)
{
   char text[16];
   std::snprintf(text, sizeof(text), "%u", id);
   Con::executef(this, 2, method, text);
}
