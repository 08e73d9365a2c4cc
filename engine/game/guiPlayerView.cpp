// The player view: model and weapon, skin, the orbit camera and the mouse.
#include "game/guiPlayerView.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "math/mRandom.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include <cstring>

// Shows one player model with a weapon in its hand, seen from a camera that the mouse moves round
// it. setPlayerModel replaces both shape instances, skins the model's materials and finds the two
// nodes that join weapon and hand. The mouse handlers change only angles and distance; queryCamera
// turns these into a camera matrix, and renderWorld draws the model, then the weapon at the place
// getWeaponTransform works out. The view owns both instances and deletes them on a new model or on
// destruction.
IMPLEMENT_CONOBJECT(GuiPlayerView);

namespace
{
const F32 DragRadiansPerPixel = 0.01f;
const F32 ZoomUnitsPerPixel = 0.01f;
const F32 MaxOrbitDist = 5.0f;
const F32 NearPlane = 0.1f;
const F32 FarPlane = 2100.0f;
const F32 FieldOfView = 0.8975714f; // radians

const char SkinKey[] = "base.";

/// The weapon each known model holds; every other model holds the last.
struct ModelWeapon
{
   const char* model;
   const char* weapon;
};
// Names are compared whole and with case, so "Heavy_male" gets the default weapon.
const ModelWeapon sWeapons[] = {
   {"heavy_male", "shapes/weapon_mortar.dts"},    {"Varrok_heavy", "shapes/weapon_mortar.dts"},
   {"heavy_female", "shapes/weapon_mortar.dts"},  {"medium_male", "shapes/weapon_plasma.dts"},
   {"Varrok_medium", "shapes/weapon_plasma.dts"}, {"medium_female", "shapes/weapon_plasma.dts"},
};
const char sDefaultWeapon[] = "shapes/weapon_disc.dts";

/// A skin name that can stand in a file name: no separators, no "..", no control bytes.
bool isSafeSkin(const char* skin)
{
   if (std::strstr(skin, ".."))
      return false;
   // The casts to U8 let bytes from 0x80 up, as in UTF-8 letters, pass; as signed chars they would
   // be negative and count as control bytes.
   for (const char* c = skin; *c; c++)
      if (*c == '/' || *c == '\\' || U8(*c) < 0x20 || U8(*c) == 0x7f)
         return false;
   return true;
}

/// A texture for a material of the model, looked up beside the shape file.
TextureObject* loadModelTexture(const TSShapeInstance& model, const char* name)
{
   char path[512];
   const char* dir = model.getPath();
   // A shape without a directory has its textures looked up by name alone. A negative length means
   // the path could not be built, and the caller gets null.
   const S32 length = dir && dir[0] ? Platform::sprintf(path, sizeof(path), "%s/%s", dir, name)
                                    : Platform::sprintf(path, sizeof(path), "%s", name);
   if (length < 0 || !TextureManager::isCreated())
      return nullptr;
   return TextureManager::loadOptionalTexture(path, TexMesh, false);
}
} // namespace

GuiPlayerView::GuiPlayerView()
{
   mActive = true; // the mouse turns and zooms the view
}

GuiPlayerView::~GuiPlayerView()
{
   deleteInstances();
}

// The pointers are cleared because renderWorld and the next setPlayerModel test or delete them
// again, also after a load that failed.
void GuiPlayerView::deleteInstances()
{
   delete mModel;
   delete mWeapon;
   mModel = nullptr;
   mWeapon = nullptr;
}

bool GuiPlayerView::onWake()
{
   if (!Parent::onWake())
      return false;
   // Each wake starts the view afresh: earlier drags are forgotten and the orbit centre returns to
   // the origin until setPlayerModel sets it to a shape's centre.
   mCameraPos.set(0.0f, 1.75f, 1.25f);
   mCameraMatrix.identity();
   mCameraMatrix.setPosition(mCameraPos);
   mCameraRotX = 0.0f;
   mCameraRotZ = 3.9f;
   mOrbitPos.set(0.0f, 0.0f, 0.0f);
   mOrbitDist = 3.5f;
   return true;
}

const char* GuiPlayerView::getWeaponFile(const char* shapeName)
{
   // The base name: after the last separator, before the last dot.
   const char* base = shapeName;
   for (const char* c = shapeName; *c; c++)
      if (*c == '/' || *c == '\\')
         base = c + 1;
   const char* dot = std::strrchr(base, '.');
   const size_t length = dot ? size_t(dot - base) : std::strlen(base);
   // The base name is not terminated at its dot, so the comparison is limited to its length, and
   // the equal-length test keeps a mere prefix such as "heavy" from matching.
   // "shapes/heavy_male.dts" compares the 10 characters "heavy_male" and gets the mortar.
   for (const ModelWeapon& entry : sWeapons)
      if (std::strlen(entry.model) == length && std::strncmp(entry.model, base, length) == 0)
         return entry.weapon;
   return sDefaultWeapon;
}

// Needs a loaded model that owns its material list, since the textures are replaced in that list.
void GuiPlayerView::applySkin(const char* skinName)
{
   // A refused skin name skins nothing: every material keeps the texture of its own name.
   const bool skinnable = isSafeSkin(skinName);
   if (!skinnable)
      Con::warnf("GuiPlayerView::setModel - refused skin name \"%s\"", skinName);
   TSMaterialList* materials = mModel->getMaterialList();
   if (!materials)
      return;
   const U32 keyLength = sizeof(SkinKey) - 1;
   for (U32 i = 0; i < materials->size(); i++)
   {
      const char* name = materials->getMaterialName(i);
      const size_t length = name ? std::strlen(name) : 0;
      // A name that is nothing but "base." has no rest to look up and is left alone.
      const char* key = length > keyLength ? std::strstr(name, SkinKey) : nullptr;
      if (!key)
         continue;
      // Such a material keeps the texture it already has; the loop goes on with the others.
      if (length > MaxSkinnedNameLength)
      {
         Con::warnf("GuiPlayerView::setModel - material name too long to skin: %.32s...", name);
         continue;
      }
      TextureObject* texture = nullptr;
      char skinned[512];
      // Text before the key is kept: with the skin "red", "base.torso" becomes "red.torso" and
      // "x_base.torso" becomes "x_red.torso".
      if (skinnable && Platform::sprintf(skinned, sizeof(skinned), "%.*s%s.%s", S32(key - name), name, skinName,
                                         key + keyLength) >= 0)
         texture = loadModelTexture(*mModel, skinned);
      // A skin without a texture for this material falls back to the unskinned name; if that fails
      // too, the handle is made from null.
      if (!texture)
         texture = loadModelTexture(*mModel, name);
      materials->getMaterial(i) = TextureHandle(texture);
   }
}

void GuiPlayerView::setPlayerModel(const char* shapeName, const char* skinName)
{
   // A draw of 0.5 gives an angle of -2.57 radians. The turn happens before the load, so it also
   // applies when the shape is not found.
   mCameraRotZ = MRandom::scriptGenerator().randF() * 3.14f - 4.14f;
   deleteInstances();
   mAnimationCount = 0;

   ResourceHandle<TSShape> shape(shapeName);
   if (shape.isNull())
   {
      Con::errorf("GuiPlayerView::setModel - unable to load shape %s", shapeName);
      return;
   }
   mModel = new TSShapeInstance(shape, true);
   // The list must be the instance's own before applySkin runs, or the skin would be written into
   // a list that it shares.
   if (!mModel->ownMaterialList())
      mModel->cloneMaterialList();
   applySkin(skinName);
   mOrbitPos = shape->center;
   mMinOrbitDist = shape->radius;

   ResourceHandle<TSShape> weapon(getWeaponFile(shapeName));
   if (weapon.isNull())
      return;
   mMountNode = shape->findNodeByName("mount0");
   mMountPoint = weapon->findNodeByName("mountPoint");
   // A model without a hand holds nothing.
   if (mMountNode < 0)
      return;
   mWeapon = new TSShapeInstance(weapon, true);
   // renderWorld animates only the model, so the weapon's node transforms, which
   // getWeaponTransform reads, are set up once here.
   mWeapon->animate();
   mLastRenderTime = Platform::getVirtualMilliseconds();
}

void GuiPlayerView::setPlayerSeq(S32 index)
{
   // The cast turns a negative index into a huge one, so a single comparison checks both ends: -1
   // becomes 4294967295 and is refused.
   if (U32(index) <= 6)
      mSeq = index;
}

void GuiPlayerView::beginDrag(MouseMode mode, const GuiEvent& event)
{
   // The mode tells the drag handlers which button started the drag, and the stored point is what
   // their first movement is measured from.
   mMouseState = mode;
   mLastMousePoint = event.mousePoint;
   mouseLock();
}

void GuiPlayerView::onMouseDown(const GuiEvent& event)
{
   if (!isVisible() || !isActive() || !isAwake())
      return;
   beginDrag(MouseRotating, event);
}

void GuiPlayerView::onMouseDragged(const GuiEvent& event)
{
   if (mMouseState != MouseRotating)
      return;
   const Point2I delta = event.mousePoint - mLastMousePoint;
   mCameraRotX += F32(delta.y) * DragRadiansPerPixel;
   mCameraRotZ += F32(delta.x) * DragRadiansPerPixel;
   // Moving the reference point makes each event add just its own movement; 100 pixels in all turn
   // the view by 1 radian.
   mLastMousePoint = event.mousePoint;
}

void GuiPlayerView::onRightMouseDown(const GuiEvent& event)
{
   beginDrag(MouseZooming, event);
}

void GuiPlayerView::onRightMouseDragged(const GuiEvent& event)
{
   if (mMouseState != MouseZooming)
      return;
   // Dragging down by 50 pixels moves the camera 0.5 units away. No limit is applied here;
   // queryCamera does that.
   mOrbitDist += F32(event.mousePoint.y - mLastMousePoint.y) * ZoomUnitsPerPixel;
   mLastMousePoint = event.mousePoint;
}

void GuiPlayerView::endDrag()
{
   // The release of either button ends the drag, whichever button began it.
   mMouseState = MouseNone;
   mouseUnlock();
}

void GuiPlayerView::onMouseUp(const GuiEvent&)
{
   endDrag();
}

void GuiPlayerView::onRightMouseUp(const GuiEvent&)
{
   endDrag();
}

void GuiPlayerView::onMouseEnter(const GuiEvent&)
{
   Con::executef(this, 1, "onMouseEnter");
}

void GuiPlayerView::onMouseLeave(const GuiEvent&)
{
   Con::executef(this, 1, "onMouseLeave");
}

bool GuiPlayerView::queryCamera(CameraQuery* query)
{
   // Drags and setOrbitDistance store any distance, so it is corrected here, before use. With a
   // model radius of 1.2, a distance of 0.8 becomes 1.2 and one of 7 becomes 5.
   if (mMinOrbitDist > mOrbitDist)
      mOrbitDist = mMinOrbitDist;
   else if (mOrbitDist > MaxOrbitDist)
      mOrbitDist = MaxOrbitDist;

   MatrixF rotation(Point3F(0.0f, 0.0f, mCameraRotZ));
   // The tilt about x is applied inside the turn about z, which keeps the horizon level at any
   // turn.
   rotation.mul(MatrixF(Point3F(mCameraRotX, 0.0f, 0.0f)));
   // Column 1 is the view direction, so stepping back along it keeps the orbit centre in the
   // middle of the view. With both angles 0, centre (0, 0, 1) and distance 3.5, the camera stands
   // at (0, -3.5, 1).
   mCameraPos = mOrbitPos - rotation.getColumn(1) * mOrbitDist;
   mCameraMatrix = rotation;
   mCameraMatrix.setPosition(mCameraPos);

   query->object = nullptr;
   query->nearPlane = NearPlane;
   query->farPlane = FarPlane;
   query->fov = FieldOfView;
   query->cameraMatrix = mCameraMatrix;
   query->ortho = false;
   return true;
}

MatrixF GuiPlayerView::getWeaponTransform() const
{
   MatrixF transform = mModel->mNodeTransforms[U32(mMountNode)];
   Point3F mountPoint(0.0f, 0.0f, 0.0f);
   // The weapon is shifted by the opposite of its mount node's position, measured along the hand's
   // axes, which brings that node onto the hand. Only the node's position counts; the rotation is
   // the hand's.
   if (mMountPoint >= 0)
      mountPoint = -mWeapon->mNodeTransforms[U32(mMountPoint)].getPosition();
   Point3F position;
   transform.mulP(mountPoint, &position);
   transform.setPosition(position);
   return transform;
}

void GuiPlayerView::renderWorld(const RectI& updateRect)
{
   if (!mModel)
      return;
   mLastRenderTime = Platform::getVirtualMilliseconds();
   // Depth left by earlier drawing could otherwise hide the model.
   glClear(GL_DEPTH_BUFFER_BIT);
   glMatrixMode(GL_MODELVIEW);
   glEnable(GL_DEPTH_TEST);
   glDepthFunc(GL_LEQUAL);

   // Must come before getWeaponTransform, which reads the hand's node transform, or the weapon
   // would trail behind the model's pose.
   mModel->animate();
   mModel->render();
   if (mWeapon)
   {
      glPushMatrix();
      dglMultMatrix(getWeaponTransform());
      mWeapon->render();
      glPopMatrix();
   }

   // The GUI drawn after this view expects no depth test and the usual 2D state.
   glDisable(GL_DEPTH_TEST);
   dglSetClipRect(updateRect);
   dglSetCanonicalState();
}

// The counts include the method name and the object, so the script's own arguments start at
// argv[2].
ConsoleMethod(GuiPlayerView, setModel, void, 4, 4) { object->setPlayerModel(argv[2], argv[3]); }
ConsoleMethod(GuiPlayerView, setSeq, void, 3, 3) { object->setPlayerSeq(Platform::atoi(argv[2])); }
