/*
 * Holds the cursor and the style profiles that controls share. A profile starts as a copy of
 * GuiDefaultProfile, takes its fields from script and loads its font and bitmap only while
 * something uses it. The TypeGuiProfile setter drives that count: assigning a profile releases the
 * old one and takes the new one, and the first and last users trigger loading and release.
 * constructBitmapArray cuts the bitmap into the rectangles used for bitmap frames. Deleted sounds
 * are cleared through notices, and a deleted profile is replaced in the canvases by onRemove.
 */
#include "gui/core/guiTypes.h"

#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "gui/core/guiCanvas.h"
#include "math/mathTypes.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiCursor);
IMPLEMENT_CONOBJECT(GuiControlProfile);

namespace
{
/// Files a registered GUI record in "GuiDataGroup".
void fileInDataGroup(SimObject* object)
{
   // Without the group the object is simply not filed.
   if (SimGroup* group = Sim::getGuiDataGroup())
      group->addObject(object);
}

GuiControlProfile* findDefaultProfile()
{
   // Stays null when there is no default profile, which callers must allow for.
   GuiControlProfile* profile = nullptr;
   Sim::findObject("GuiDefaultProfile", profile);
   return profile;
}

const EnumTable::Enums sCharsetEnums[] = {
   {0, "ANSI"},      {1, "SYMBOL"},   {2, "SHIFTJIS"}, {3, "HANGEUL"},  {4, "HANGUL"},
   {5, "GB2312"},    {6, "CHINESEBIG5"}, {7, "OEM"},   {8, "JOHAB"},    {9, "HEBREW"},
   {10, "ARABIC"},   {11, "GREEK"},   {12, "TURKISH"}, {13, "VIETNAMESE"}, {14, "THAI"},
   {15, "EASTEUROPE"}, {16, "RUSSIAN"}, {17, "MAC"},   {18, "BALTIC"},
};
const EnumTable sCharsetTable(sizeof(sCharsetEnums) / sizeof(sCharsetEnums[0]), sCharsetEnums);

const EnumTable::Enums sAlignEnums[] = {
   {GuiControlProfile::LeftJustify, "left"},
   {GuiControlProfile::RightJustify, "right"},
   {GuiControlProfile::CenterJustify, "center"},
};
// The count is written out here, so a new alignment needs it raised as well.
const EnumTable sAlignTable(3, sAlignEnums);
} // namespace

// ---------------------------------------------------------------------------------------------
// GuiCursor

GuiCursor::GuiCursor()
   : mBitmapName(StringTable->insert("")), mHotSpot(0, 0), mRenderOffset(0.0f, 0.0f), mExtent(1, 1)
{
}

void GuiCursor::registerFields()
{
   Parent::registerFields();
   addField("hotSpot", TypePoint2I, Offset(mHotSpot, GuiCursor));
   addField("renderOffset", TypePoint2F, Offset(mRenderOffset, GuiCursor));
   addField("bitmapName", TypeFilename, Offset(mBitmapName, GuiCursor));
}

bool GuiCursor::onAdd()
{
   if (!Parent::onAdd())
      return false;
   fileInDataGroup(this);
   return true;
}

void GuiCursor::render(const Point2I& point)
{
   // The bitmap is loaded on first use. The flag is set before loading, so a file that fails is
   // not tried again on every frame; an empty name does not set it, so a name given later still
   // loads.
   if (!mTriedLoad && mBitmapName && *mBitmapName)
   {
      mTriedLoad = true;
      mTextureHandle = TextureHandle(mBitmapName, TexBitmap);
      if (mTextureHandle)
         mExtent.set(S32(mTextureHandle.getWidth()), S32(mTextureHandle.getHeight()));
   }
   if (!mTextureHandle)
      return;
   // The render offset is a fraction of the bitmap size: 0.5 on a bitmap 32 wide moves it 16
   // pixels to the left.
   const Point2I corner(point.x - S32(mRenderOffset.x * F32(mExtent.x)),
                        point.y - S32(mRenderOffset.y * F32(mExtent.y)));
   dglClearBitmapModulation();
   dglDrawBitmap(mTextureHandle, corner);
}

// ---------------------------------------------------------------------------------------------
// GuiControlProfile

GuiControlProfile::GuiControlProfile()
   : mFontColor(mFontColors[0]), mFontColorHL(mFontColors[1]), mFontColorNA(mFontColors[2]),
     mFontColorSEL(mFontColors[3])
{
   copyFromDefault();
}

GuiControlProfile::~GuiControlProfile() = default;

// Takes a snapshot, so later changes to the default profile do not reach profiles that already
// exist. While there is no default, as when it is itself being constructed, the plain fallback
// values apply. The font and texture are not copied, because each profile loads its own in
// incRefCount.
void GuiControlProfile::copyFromDefault()
{
   GuiControlProfile* def = findDefaultProfile();
   mTabable = def && def->mTabable;
   mCanKeyFocus = def && def->mCanKeyFocus;
   mModal = def && def->mModal;
   mOpaque = def && def->mOpaque;
   mFillColor = def ? def->mFillColor : ColorI(0, 0, 0, 0);
   mFillColorHL = def ? def->mFillColorHL : ColorI(0, 0, 0, 0);
   mFillColorNA = def ? def->mFillColorNA : ColorI(0, 0, 0, 0);
   mBorder = def ? def->mBorder : 0;
   mBorderThickness = def ? def->mBorderThickness : 1;
   mBorderColor = def ? def->mBorderColor : ColorI(0, 0, 0, 0);
   mBorderColorHL = def ? def->mBorderColorHL : ColorI(0, 0, 0, 0);
   mBorderColorNA = def ? def->mBorderColorNA : ColorI(0, 0, 0, 0);
   mBevelColorHL = def ? def->mBevelColorHL : ColorI(0, 0, 0, 0);
   mBevelColorLL = def ? def->mBevelColorLL : ColorI(0, 0, 0, 0);
   mFontType = def ? def->mFontType : StringTable->insert("");
   mFontSize = def ? def->mFontSize : 0;
   mFontCharset = def ? def->mFontCharset : 0;
   for (S32 i = 0; i < FontColorCount; i++)
      mFontColors[i] = def ? def->mFontColors[i] : ColorI(0, 0, 0, 0);
   mAlignment = def ? def->mAlignment : LeftJustify;
   mAutoSizeWidth = def && def->mAutoSizeWidth;
   mAutoSizeHeight = def && def->mAutoSizeHeight;
   mReturnTab = def && def->mReturnTab;
   mNumbersOnly = def && def->mNumbersOnly;
   mCursorColor = def ? def->mCursorColor : ColorI(0, 0, 0, 0);
   mTextOffset = def ? def->mTextOffset : Point2I(0, 0);
   mBitmapName = def ? def->mBitmapName : StringTable->insert("");
   mSoundButtonDown = def ? def->mSoundButtonDown : nullptr;
   mSoundButtonOver = def ? def->mSoundButtonOver : nullptr;
   mProfileForChildren = def ? def->mProfileForChildren : nullptr;
}

void GuiControlProfile::registerFields()
{
   Parent::registerFields();
   addField("tab", TypeBool, Offset(mTabable, GuiControlProfile));
   addField("canKeyFocus", TypeBool, Offset(mCanKeyFocus, GuiControlProfile));
   addField("mouseOverSelected", TypeBool, Offset(mMouseOverSelected, GuiControlProfile));
   addField("modal", TypeBool, Offset(mModal, GuiControlProfile));
   addField("opaque", TypeBool, Offset(mOpaque, GuiControlProfile));
   addField("fillColor", TypeColorI, Offset(mFillColor, GuiControlProfile));
   addField("fillColorHL", TypeColorI, Offset(mFillColorHL, GuiControlProfile));
   addField("fillColorNA", TypeColorI, Offset(mFillColorNA, GuiControlProfile));
   addField("border", TypeS32, Offset(mBorder, GuiControlProfile));
   addField("borderThickness", TypeS32, Offset(mBorderThickness, GuiControlProfile));
   addField("borderColor", TypeColorI, Offset(mBorderColor, GuiControlProfile));
   addField("borderColorHL", TypeColorI, Offset(mBorderColorHL, GuiControlProfile));
   addField("borderColorNA", TypeColorI, Offset(mBorderColorNA, GuiControlProfile));
   addField("bevelColorHL", TypeColorI, Offset(mBevelColorHL, GuiControlProfile));
   addField("bevelColorLL", TypeColorI, Offset(mBevelColorLL, GuiControlProfile));
   addField("fontType", TypeString, Offset(mFontType, GuiControlProfile));
   addField("fontSize", TypeS32, Offset(mFontSize, GuiControlProfile));
   addField("fontCharset", TypeEnum, Offset(mFontCharset, GuiControlProfile), 1, &sCharsetTable);
   // The whole array and its single slots are both registered: fontColors[0] and fontColor write
   // the same memory. The offsets are taken from the array and not from the reference members,
   // which are only aliases.
   addField("fontColors", TypeColorI, Offset(mFontColors, GuiControlProfile), FontColorCount);
   addField("fontColor", TypeColorI, Offset(mFontColors[0], GuiControlProfile));
   addField("fontColorHL", TypeColorI, Offset(mFontColors[1], GuiControlProfile));
   addField("fontColorNA", TypeColorI, Offset(mFontColors[2], GuiControlProfile));
   addField("fontColorSEL", TypeColorI, Offset(mFontColors[3], GuiControlProfile));
   addField("fontColorLink", TypeColorI, Offset(mFontColors[4], GuiControlProfile));
   addField("fontColorLinkHL", TypeColorI, Offset(mFontColors[5], GuiControlProfile));
   addField("justify", TypeEnum, Offset(mAlignment, GuiControlProfile), 1, &sAlignTable);
   addField("textOffset", TypePoint2I, Offset(mTextOffset, GuiControlProfile));
   addField("autoSizeWidth", TypeBool, Offset(mAutoSizeWidth, GuiControlProfile));
   addField("autoSizeHeight", TypeBool, Offset(mAutoSizeHeight, GuiControlProfile));
   addField("returnTab", TypeBool, Offset(mReturnTab, GuiControlProfile));
   addField("numbersOnly", TypeBool, Offset(mNumbersOnly, GuiControlProfile));
   addField("cursorColor", TypeColorI, Offset(mCursorColor, GuiControlProfile));
   addField("bitmap", TypeFilename, Offset(mBitmapName, GuiControlProfile));
   addField("soundButtonDown", TypeAudioProfilePtr, Offset(mSoundButtonDown, GuiControlProfile));
   addField("soundButtonOver", TypeAudioProfilePtr, Offset(mSoundButtonOver, GuiControlProfile));
   addField("profileForChildren", TypeSimObjectPtr, Offset(mProfileForChildren, GuiControlProfile));
}

bool GuiControlProfile::onAdd()
{
   if (!Parent::onAdd())
      return false;
   fileInDataGroup(this);
   // Has to follow the parent's onAdd: fields set before registration are not watched by
   // onFieldModified.
   watchSounds();
   return true;
}

void GuiControlProfile::onRemove()
{
   // The canvases are the roots of every awake tree; they live in the root group.
   // Kept by id: the controls' wake and sleep callbacks may delete a canvas.
   Vector<SimObjectId> canvases;
   if (SimGroup* root = Sim::getRootGroup())
      for (SimObject* member : *root)
         if (dynamic_cast<GuiCanvas*>(member))
            canvases.push_back(member->getId());
   U32 replaced = 0;
   for (SimObjectId id : canvases)
   {
      GuiCanvas* canvas = nullptr;
      // Looked up again for each id, because an earlier replacement may have deleted this canvas.
      if (Sim::findObject(id, canvas))
         replaced += canvas->replaceDeletedProfile(this);
   }
   if (replaced)
      Con::warnf("GuiControlProfile::onRemove: %s was deleted while %u controls used it; they take the profile "
                 "they would wake with",
                 getName() ? getName() : getIdString(), replaced);
   // Comes last, so the replacement and the warning still work with a registered profile.
   Parent::onRemove();
}

void GuiControlProfile::onFieldModified(const char*)
{
   // Only a profile in the simulation drops its notices when it goes; one not yet added
   // watches from onAdd.
   if (isProperlyAdded() && !isRemoved())
      watchSounds();
}

// May run many times, on adding and after any field change, so it must be repeatable.
void GuiControlProfile::watchSounds()
{
   for (AudioProfile* sound : {mSoundButtonDown, mSoundButtonOver})
      if (sound)
      {
         // Clearing first keeps a single notice per sound, even when both buttons use the same
         // one.
         clearNotify(sound);
         deleteNotify(sound);
      }
}

void GuiControlProfile::onDeleteNotify(SimObject* object)
{
   // Two separate tests, because one sound may fill both slots.
   if (object == mSoundButtonDown)
      mSoundButtonDown = nullptr;
   if (object == mSoundButtonOver)
      mSoundButtonOver = nullptr;
}

// Only the step from 0 to 1 loads anything; further users just count. A font or bitmap that fails
// to load is logged and the user is counted all the same, so drawing code must cope with either
// being absent.
void GuiControlProfile::incRefCount()
{
   if (mRefCount++ > 0)
      return;
   const char* cacheDirectory = Con::getVariable("$GUI::fontCacheDirectory");
   mFont.purge();
   // A negative font size is passed on as 0, since the cast would turn it into a huge number.
   mFont = GFont::create(mFontType, U32(mFontSize > 0 ? mFontSize : 0), cacheDirectory, 0);
   if (mFont.isNull())
      Con::errorf("Failed to load/create profile font (%s/%d)", mFontType, mFontSize);
   if (mBitmapName && *mBitmapName)
   {
      mTextureHandle = TextureHandle(mBitmapName, TexBitmapKeep);
      if (!mTextureHandle)
         Con::errorf("Failed to load profile bitmap (%s)", mBitmapName);
   }
   // Must follow the texture load, because the scan reads the pixels of that bitmap.
   if (mBorder == -1 || mBorder == -2)
      constructBitmapArray();
}

void GuiControlProfile::decRefCount()
{
   // A surplus release is ignored, so the count cannot fall below zero.
   if (mRefCount == 0)
      return;
   if (--mRefCount > 0)
      return;
   // The last user has gone. The rectangles stay, so the next load skips the scan.
   mFont.purge();
   mTextureHandle = TextureHandle();
}

// Cuts the bitmap into pieces, numbered left to right and then top to bottom. The pixel at (0, 0)
// sets the separator colour, and column 0 decides where rows begin and end, so the first piece of
// each row must start at x = 0. Returns the number of pieces, or 0 without a readable bitmap.
S32 GuiControlProfile::constructBitmapArray()
{
   if (mBitmapArrayRects.size())
      return mBitmapArrayRects.size();
   GBitmap* bitmap = mTextureHandle.getBitmap();
   if (!bitmap)
      return 0;
   const U32 width = bitmap->getWidth();
   const U32 height = bitmap->getHeight();
   ColorI separator;
   if (!bitmap->getColor(0, 0, separator))
   {
      Con::errorf("Failed to create bitmap array from %s for profile %s - couldn't ascertain seperator color!",
                  mBitmapName, getName() ? getName() : "");
      return 0;
   }
   auto isSeparator = [&](U32 x, U32 y) {
      ColorI color;
      // A pixel that cannot be read does not count as a separator, so the loops check their bounds
      // themselves.
      return bitmap->getColor(x, y, color) && color == separator;
   };

   U32 y = 0;
   while (y < height)
   {
      if (isSeparator(0, y))
      {
         y++;
         continue;
      }
      const U32 rowStart = y;
      U32 x = 0;
      // Walks along the top line of the row. With a width of 14 and separators at x = 4 and x = 9,
      // it finds pieces at 0, 5 and 10, each 4 wide.
      while (x < width)
      {
         if (isSeparator(x, rowStart))
         {
            x++;
            continue;
         }
         const U32 startX = x;
         while (x < width && !isSeparator(x, rowStart))
            x++;
         // The height is measured down the piece's own left column, so pieces in one row may
         // differ in height.
         U32 endY = rowStart;
         while (endY < height && !isSeparator(startX, endY))
            endY++;
         mBitmapArrayRects.push_back(RectI(S32(startX), S32(rowStart), S32(x - startX), S32(endY - rowStart)));
      }
      // Moves past the row by the height of its first piece; the separator lines below are skipped
      // at the top of the loop.
      y = rowStart;
      while (y < height && !isSeparator(0, y))
         y++;
   }
   return mBitmapArrayRects.size();
}

// ---------------------------------------------------------------------------------------------
// TypeGuiProfile

ConsoleType(TypeGuiProfile, SimObjectPtr<GuiControlProfile>, "GuiProfile")

ConsoleSetType(TypeGuiProfile)
{
   GuiControlProfile* profile = nullptr;
   // An unknown name, or more than one value, falls back to the default profile. If that is
   // missing too, the field becomes null.
   if (argc != 1 || !Sim::findObject(argv[0], profile))
      profile = findDefaultProfile();
   SimObjectPtr<GuiControlProfile>& held = *static_cast<SimObjectPtr<GuiControlProfile>*>(dptr);
   // Assigning the same profile must not touch the count: for a sole user, the release below would
   // drop the font and texture only to load them again.
   if (held == profile)
      return;
   if (held)
      held->decRefCount();
   held = profile;
   if (profile)
      profile->incRefCount();
}

ConsoleGetType(TypeGuiProfile)
{
   GuiControlProfile* profile = *static_cast<SimObjectPtr<GuiControlProfile>*>(dptr);
   // Gives the name, or the id for an unnamed profile; the setter looks up either form. No profile
   // gives an empty string.
   char* buffer = Con::getReturnBuffer(256);
   if (!profile)
      buffer[0] = 0;
   else if (profile->getName())
      Platform::sprintf(buffer, 256, "%s", profile->getName());
   else
      Platform::sprintf(buffer, 256, "%u", profile->getId());
   return buffer;
}
