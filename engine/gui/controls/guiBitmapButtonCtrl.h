// GuiBitmapButtonCtrl: a button whose look is up to four images named after one base name:
// the name itself or name + "_n" (normal), "_h" (highlighted), "_d" (pressed) and "_i"
// (inactive), each missing one falling back to another. GuiBitmapButtonTextCtrl draws its
// caption over the image. Without any image they draw as a plain GuiButtonCtrl.
#pragma once

#include "dgl/gTexManager.h"
#include "gui/controls/guiButtonCtrl.h"

class GuiBitmapButtonCtrl : public GuiButtonCtrl
{
   typedef GuiButtonCtrl Parent;

public:
   GuiBitmapButtonCtrl();
   DECLARE_CONOBJECT(GuiBitmapButtonCtrl);
   static void registerFields();

   /// Stores the base name; while awake loads the four images (an empty name releases them).
   void setBitmap(const char* name);

   bool onWake() override;
   void onSleep() override;
   void afterInspectorApply() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   const TextureHandle& getNormalTexture() const { return mNormalTexture; }
   const TextureHandle& getHilightTexture() const { return mHilightTexture; }
   const TextureHandle& getDepressedTexture() const { return mDepressedTexture; }
   const TextureHandle& getInactiveTexture() const { return mInactiveTexture; }

   enum State
   {
      StateNormal,
      StateHilight,
      StatePressed,
      StateInactive,
   };
   /// Inactive before pressed before highlighted before normal.
   static State buttonState(bool active, bool pressed, bool mouseOver);
   /// The state's image of the four; a missing inactive or highlighted one falls back to the
   /// normal one, a missing pressed one to none.
   static TextureObject* stateTexture(State state, const TextureHandle& normal, const TextureHandle& hilight,
                                      const TextureHandle& depressed, const TextureHandle& inactive);

protected:
   State currentState() const { return buttonState(mActive, mDepressed || mStateOn, mMouseOver); }
   TextureObject* stateTexture(State state) const
   {
      return stateTexture(state, mNormalTexture, mHilightTexture, mDepressedTexture, mInactiveTexture);
   }

   StringTableEntry mBitmapName;
   TextureHandle mNormalTexture;
   TextureHandle mHilightTexture;
   TextureHandle mDepressedTexture;
   TextureHandle mInactiveTexture;

private:
   static bool setBitmapField(ConsoleObject* object, const char* data);
   void releaseTextures();
};

class GuiBitmapButtonTextCtrl : public GuiBitmapButtonCtrl
{
   typedef GuiBitmapButtonCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiBitmapButtonTextCtrl);
   void onRender(Point2I offset, const RectI& updateRect) override;
};
