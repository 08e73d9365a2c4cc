// The shared records of the GUI: the event a control receives, the profile that gives controls
// their colours, font, bitmap and behaviour flags, and the mouse cursor image.
//
// A profile is a named script object shared by many controls. Its font and bitmap are loaded
// only while some awake control uses it (incRefCount / decRefCount); with a bitmap border
// style its bitmap is cut into a bitmap array of sub-images, separated by rows and columns of
// the colour of pixel (0, 0). Its two button sounds are audio profiles that the controls play
// unpositioned; a sound deleted while a profile names it leaves the field empty. Both profiles
// and cursors file themselves in "GuiDataGroup".
#pragma once

#include "console/consoleTypes.h"
#include "console/simObject.h"
#include "core/color.h"
#include "core/resManager.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "math/mPoint.h"
#include "math/mRect.h"

class AudioProfile;
class GFont;

/// What a control receives for mouse and keyboard events; the canvas refills one per event.
struct GuiEvent
{
   U16 ascii = 0;          ///< character of a key event
   U8 modifier = 0;        ///< InputModifier bits
   U8 keyCode = 0;         ///< low byte of the input event's object instance
   Point2I mousePoint;     ///< canvas coordinates
   U8 mouseClickCount = 0; ///< 1 single, 2 double press and so on
};

class GuiCursor : public SimObject
{
   typedef SimObject Parent;

public:
   GuiCursor();
   DECLARE_CONOBJECT(GuiCursor);
   static void registerFields();
   bool onAdd() override;

   /// Draws the image so that the render offset (fractions of its size) sits on the point.
   void render(const Point2I& point);
   const Point2I& getHotSpot() const { return mHotSpot; }
   const Point2I& getExtent() const { return mExtent; }

private:
   StringTableEntry mBitmapName;
   Point2I mHotSpot;
   Point2F mRenderOffset;
   Point2I mExtent;
   TextureHandle mTextureHandle;
   bool mTriedLoad = false;
};

class GuiControlProfile : public SimObject
{
   typedef SimObject Parent;

public:
   GuiControlProfile();
   ~GuiControlProfile() override;
   DECLARE_CONOBJECT(GuiControlProfile);
   static void registerFields();
   bool onAdd() override;
   /// Awake controls that use the profile go on with the profile they would wake with, and
   /// one console line names the profile.
   void onRemove() override;
   void onFieldModified(const char* slotName) override;
   /// A deleted sound leaves the fields that named it empty.
   void onDeleteNotify(SimObject* object) override;
   /// None: the profile lets go of a sound that is deleted (onDeleteNotify), so its sounds never
   /// hold their deletion back.
   void visitDataBlocks(DataBlockVisit, void*) override {}

   /// The first user loads the font, the bitmap and (for bitmap borders) the bitmap array.
   void incRefCount();
   /// The last user releases the font and the texture; the bitmap array stays.
   void decRefCount();
   S32 getRefCount() const { return mRefCount; }
   /// Cuts the bitmap into sub-images once; the number of rectangles, 0 without a bitmap.
   S32 constructBitmapArray();

   enum Alignment
   {
      LeftJustify,
      RightJustify,
      CenterJustify,
   };
   static const S32 FontColorCount = 10;

   S32 mRefCount = 0;
   bool mTabable;
   bool mCanKeyFocus;
   bool mModal;
   bool mOpaque;
   ColorI mFillColor;
   ColorI mFillColorHL;
   ColorI mFillColorNA;
   S32 mBorder;
   S32 mBorderThickness;
   ColorI mBorderColor;
   ColorI mBorderColorHL;
   ColorI mBorderColorNA;
   ColorI mBevelColorHL;
   ColorI mBevelColorLL;
   StringTableEntry mFontType;
   S32 mFontSize;
   S32 mFontCharset;
   ColorI mFontColors[FontColorCount];
   ColorI& mFontColor;
   ColorI& mFontColorHL;
   ColorI& mFontColorNA;
   ColorI& mFontColorSEL;
   ResourceHandle<GFont> mFont;
   S32 mAlignment;
   bool mAutoSizeWidth;
   bool mAutoSizeHeight;
   bool mReturnTab;
   bool mNumbersOnly;
   bool mMouseOverSelected = false;
   ColorI mCursorColor;
   Point2I mTextOffset;
   StringTableEntry mBitmapName;
   TextureHandle mTextureHandle;
   Vector<RectI> mBitmapArrayRects;
   AudioProfile* mSoundButtonDown;
   AudioProfile* mSoundButtonOver;
   SimObject* mProfileForChildren;

private:
   void copyFromDefault();
   /// Asks to be told when a sound the fields name is deleted (one notice per sound, however
   /// often it is assigned), so that no field outlives its sound.
   void watchSounds();
};

/// A field of this type is a SimObjectPtr<GuiControlProfile> that holds a use of its profile.
DefineConsoleType(TypeGuiProfile)
