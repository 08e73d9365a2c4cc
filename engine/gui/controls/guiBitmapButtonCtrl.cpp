/*
 * Loads the images of a bitmap button, picks one by the button's state and draws it stretched over
 * the control. The base name outlives sleep, while the textures are held only when awake: waking
 * passes the stored name through setBitmap again and sleeping releases the handles. Gaps are
 * filled at load time, so rendering only has to choose a handle, and a state that still has none
 * is drawn by the parent class.
 */
#include "gui/controls/guiBitmapButtonCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiBitmapButtonCtrl);
IMPLEMENT_CONOBJECT(GuiBitmapButtonTextCtrl);

namespace
{
/// Loads name + suffix as a kept bitmap; names too long for the 1024-byte buffer load nothing.
/// Every variant is optional here: the caller reports a button left without any image.
TextureHandle loadVariant(const char* name, const char* suffix)
{
   char path[1024];
   // A result as large as the buffer means the path did not fit with its terminator: a
   // 1022-character name plus "_n" gives 1024 and is refused, while one of 1021 characters still
   // fits.
   const S32 written = Platform::sprintf(path, sizeof(path), "%s%s", name, suffix);
   if (written < 0 || written >= S32(sizeof(path)))
      return TextureHandle();
   return TextureHandle(TextureManager::loadOptionalTexture(path, TexBitmapKeep, true));
}
} // namespace

GuiBitmapButtonCtrl::GuiBitmapButtonCtrl() : mBitmapName(StringTable->insert(""))
{
   mBounds.extent.set(140, 30);
}

bool GuiBitmapButtonCtrl::setBitmapField(ConsoleObject* object, const char* data)
{
   static_cast<GuiBitmapButtonCtrl*>(object)->setBitmap(data);
   // setBitmap has already stored the name, so false tells the field system not to write the value
   // itself.
   return false;
}

void GuiBitmapButtonCtrl::registerFields()
{
   Parent::registerFields();
   addProtectedField("bitmap", TypeFilename, Offset(mBitmapName, GuiBitmapButtonCtrl), &setBitmapField);
}

void GuiBitmapButtonCtrl::releaseTextures()
{
   mNormalTexture = TextureHandle();
   mHilightTexture = TextureHandle();
   mDepressedTexture = TextureHandle();
   mInactiveTexture = TextureHandle();
}

void GuiBitmapButtonCtrl::setBitmap(const char* name)
{
   mBitmapName = StringTable->insert(name ? name : "");
   // While asleep only the name is kept; onWake loads the images from it.
   if (!mAwake)
      return;
   if (*mBitmapName)
   {
      // The order of loading matters, since later images fall back to earlier ones. With only ok_n
      // and ok_h on disk, the base name "ok" gives ok_n for normal and inactive, and ok_h for
      // highlighted and pressed. Every handle is assigned anew, so no image of the previous name
      // is left behind.
      mNormalTexture = loadVariant(mBitmapName, "");
      if (!mNormalTexture)
         mNormalTexture = loadVariant(mBitmapName, "_n");
      if (!mNormalTexture)
         Con::warnf("GuiBitmapButtonCtrl::setBitmap: no image %s or %s_n", mBitmapName, mBitmapName);
      mHilightTexture = loadVariant(mBitmapName, "_h");
      if (!mHilightTexture)
         mHilightTexture = mNormalTexture;
      mDepressedTexture = loadVariant(mBitmapName, "_d");
      if (!mDepressedTexture)
         mDepressedTexture = mHilightTexture;
      mInactiveTexture = loadVariant(mBitmapName, "_i");
      if (!mInactiveTexture)
         mInactiveTexture = mNormalTexture;
   }
   else
      releaseTextures();
   setUpdate();
}

bool GuiBitmapButtonCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (!isRegistered() || !mProfile)
      return true; // the wake callback deleted the control or its profile
   setActive(true);
   // Passing the stored name back in does the loading that was put off while the control was
   // asleep.
   setBitmap(mBitmapName);
   return true;
}

void GuiBitmapButtonCtrl::onSleep()
{
   releaseTextures();
   Parent::onSleep();
}

void GuiBitmapButtonCtrl::afterInspectorApply()
{
   Parent::afterInspectorApply();
   // An extent of 0 by 0 asks for the normal image's own size. It is honoured only while that
   // image is loaded; if either side is non-zero the extent is kept.
   if (mBounds.extent.x == 0 && mBounds.extent.y == 0 && mNormalTexture)
      mBounds.extent.set(S32(mNormalTexture.getWidth()), S32(mNormalTexture.getHeight()));
}

// Tested in order of precedence, so an inactive button looks inactive even when it is also pressed
// or under the mouse.
GuiBitmapButtonCtrl::State GuiBitmapButtonCtrl::buttonState(bool active, bool pressed, bool mouseOver)
{
   if (!active)
      return StateInactive;
   if (pressed)
      return StatePressed;
   return mouseOver ? StateHilight : StateNormal;
}

TextureObject* GuiBitmapButtonCtrl::stateTexture(State state, const TextureHandle& normal,
                                                 const TextureHandle& hilight, const TextureHandle& depressed,
                                                 const TextureHandle& inactive)
{
   switch (state)
   {
      case StateInactive:
         return inactive ? inactive : normal;
      case StateHilight:
         return hilight ? hilight : normal;
      case StatePressed:
         // There is no fallback here, so a null pressed image makes onRender use the parent's
         // drawing. After setBitmap that happens only when the normal and highlighted images are
         // missing too.
         return depressed;
      case StateNormal:
         break;
   }
   return normal;
}

void GuiBitmapButtonCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   TextureObject* texture = stateTexture(currentState());
   if (!texture)
   {
      Parent::onRender(offset, updateRect);
      return;
   }
   dglClearBitmapModulation();
   dglDrawBitmapStretch(texture, RectI(offset, mBounds.extent));
   renderChildren(offset, updateRect);
}

void GuiBitmapButtonTextCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   const State state = currentState();
   TextureObject* texture = stateTexture(state);
   // The caption's colours come from the profile, so without one the parent draws the image alone;
   // without an image the parent falls back further, to the plain button.
   if (!texture || !profile)
   {
      Parent::onRender(offset, updateRect);
      return;
   }
   // Indexed by State, so the entries must keep the order of that enum: normal, highlighted,
   // pressed, inactive.
   const ColorI* colors[] = {&profile->mFontColor, &profile->mFontColorHL, &profile->mFontColorSEL,
                             &profile->mFontColorNA};
   dglClearBitmapModulation();
   dglDrawBitmapStretch(texture, RectI(offset, mBounds.extent));
   renderCaption(offset + profile->mTextOffset, mBounds.extent, *colors[state]);
   renderChildren(offset, updateRect);
}

ConsoleMethod(GuiBitmapButtonCtrl, setBitmap, void, 3, 3) { object->setBitmap(argv[2]); }
