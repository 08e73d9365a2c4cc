/*
 * Shows one slot of a spell book as a button, with the slot's icon and a cooldown picture drawn
 * over it. A change of book or page, and each wake, leads to refresh, which asks the book for the
 * icon and passes it to setBitmap; that loads the state textures and sets whether the button is
 * active. onRender then reads the textures and the book's cooldown factor every time it draws. The
 * book is a plain pointer guarded by a delete notification, so it must be changed through
 * setSpellBook. The two bitmap preferences are static and shared by all buttons.
 */
#include "zph/zphSpellButton.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "dgl/dgl.h"
#include "gui/controls/guiBitmapButtonCtrl.h"
#include "math/mathTypes.h"
#include "platform/platform.h"
#include "zph/zphRPGMagicSpellData.h"
#include "zph/zphSpellBook.h"

#include <cstdio>
#include <string>

IMPLEMENT_CONOBJECT(zphSpellButton);

bool zphSpellButton::smPreferencesBound = false;
StringTableEntry zphSpellButton::smUnknownSpellBitmap = nullptr;
StringTableEntry zphSpellButton::smSpellCooldownBitmaps = nullptr;

namespace
{
const char* const kUnknownSpellBitmapVar = "$pref::zphSpellButton::unknownSpellBitmap";
const char* const kSpellCooldownBitmapsVar = "$pref::zphSpellButton::spellCooldownBitmaps";

/// The description buffer the button's script method writes into.
constexpr U32 kDescriptionSize = 1024;

/// Loads base + suffix as a clamped GUI bitmap; a missing file or a name too long loads nothing.
TextureHandle loadImage(const char* base, const char* suffix)
{
   // snprintf returns the length it needed, so a result of 1024 or more means the path was cut.
   // Loading a cut name could pick up the wrong file.
   char path[1024];
   const S32 written = std::snprintf(path, sizeof(path), "%s%s", base, suffix);
   if (written < 0 || written >= S32(sizeof(path)))
      return TextureHandle();
   return TextureHandle(TextureManager::loadOptionalTexture(path, TexBitmap, true));
}

/// Binds the preference to its storage, keeping the text script gave it before.
void bindPreference(const char* name, StringTableEntry* storage)
{
   // Copied into a string before the variable is bound to new storage, so the text does not depend
   // on what the console does with the old value. The storage gets the empty string first and is
   // therefore never null once bound.
   const std::string before = Con::getVariable(name);
   *storage = StringTable->insert("");
   Con::addVariable(name, TypeFilename, storage);
   if (!before.empty())
      Con::setVariable(name, before.c_str());
}
} // namespace

zphSpellButton::zphSpellButton() : mBitmapName(StringTable->insert(""))
{
   // Bound by the first button constructed, so refresh and loadCooldownFrames can dereference the
   // two preference strings without a null test.
   bindPreferences();
   mBounds.extent.set(140, 30);
}

void zphSpellButton::bindPreferences()
{
   if (smPreferencesBound)
      return;
   // Set before the binding, so the preferences are bound at most once however many buttons are
   // made.
   smPreferencesBound = true;
   bindPreference(kUnknownSpellBitmapVar, &smUnknownSpellBitmap);
   bindPreference(kSpellCooldownBitmapsVar, &smSpellCooldownBitmaps);
}

void zphSpellButton::registerFields()
{
   Parent::registerFields();
   addField("bitmap", TypeFilename, Offset(mBitmapName, zphSpellButton));
   addField("book_slot", TypePoint2I, Offset(mBookSlot, zphSpellButton));
}

bool zphSpellButton::onAdd()
{
   if (!Parent::onAdd())
      return false;
   loadCooldownFrames();
   return true;
}

// Frame 0 loads the base name plus "_00", frame 7 plus "_07". This runs only from onAdd, so a
// button keeps the frames of the preference as it was then, and sleeping does not release them.
void zphSpellButton::loadCooldownFrames()
{
   const char* base = smSpellCooldownBitmaps;
   for (S32 i = 0; i < CooldownFrames; i++)
   {
      char suffix[8];
      std::snprintf(suffix, sizeof(suffix), "_%.2d", i);
      mCooldownTextures[i] = *base ? loadImage(base, suffix) : TextureHandle();
   }
}

bool zphSpellButton::onWake()
{
   if (!Parent::onWake())
      return false;
   if (!isRegistered() || !mProfile)
      return true; // the wake callback deleted the control or its profile
   // Has to come before refresh, which turns the button inactive again when the slot is a
   // placeholder.
   setActive(true);
   refresh();
   return true;
}

void zphSpellButton::onSleep()
{
   releaseTextures();
   Parent::onSleep();
}

// Drops the four state textures only. The next wake loads them again through refresh.
void zphSpellButton::releaseTextures()
{
   mNormalTexture = TextureHandle();
   mHilightTexture = TextureHandle();
   mDepressedTexture = TextureHandle();
   mInactiveTexture = TextureHandle();
}

void zphSpellButton::setBitmap(const char* name, bool placeholder)
{
   mBitmapName = StringTable->insert(name ? name : "");
   // An unawake button only remembers the name and holds no textures; the refresh in onWake loads
   // what the slot needs by then.
   if (!mAwake)
      return;
   if (!*mBitmapName)
      releaseTextures();
   else if (placeholder)
   {
      // A placeholder has a single picture for all four states and cannot be clicked.
      mInactiveTexture = loadImage(mBitmapName, "_i");
      mNormalTexture = mInactiveTexture;
      mHilightTexture = mInactiveTexture;
      mDepressedTexture = mInactiveTexture;
      setActive(false);
   }
   else
   {
      mNormalTexture = loadImage(mBitmapName, "_n");
      mHilightTexture = loadImage(mBitmapName, "_h");
      // Missing pictures fall back in a chain: highlight to normal, depressed to highlight,
      // inactive to normal. With only an "_n" file all four states show it, so the order of these
      // loads matters.
      if (!mHilightTexture)
         mHilightTexture = mNormalTexture;
      mDepressedTexture = loadImage(mBitmapName, "_d");
      if (!mDepressedTexture)
         mDepressedTexture = mHilightTexture;
      mInactiveTexture = loadImage(mBitmapName, "_i");
      if (!mInactiveTexture)
         mInactiveTexture = mNormalTexture;
      // Undoes the inactive state left by a placeholder, for instance after a page turn.
      setActive(true);
   }
   setUpdate();
}

void zphSpellButton::refresh()
{
   const char* icon = mSpellBook ? mSpellBook->getSpellIcon(mBookSlot.x, mBookSlot.y) : nullptr;
   // Null means there is no book, the slot is out of range or it has no RPG data. The button is
   // then emptied and hidden, whereas an empty icon name still shows, using the unknown-spell
   // bitmap.
   if (!icon)
   {
      setBitmap("", false);
      setVisible(false);
      return;
   }
   if (!*icon)
      icon = smUnknownSpellBitmap;
   setBitmap(icon, mSpellBook->isPlaceholder(mBookSlot.x, mBookSlot.y));
   setVisible(true);
}

void zphSpellButton::setSpellBook(zphSpellBook* book, S32 page)
{
   // Keeps the low eight bits of the page: 256 becomes 0 and -1 becomes 255, which a book with
   // fewer pages answers with an empty slot. The slot in mBookSlot.y is left as it was set.
   mBookSlot.x = page & 0xFF;
   if (book != mSpellBook)
   {
      // The old book's notification is cleared before the pointer is replaced; otherwise its later
      // deletion would still be reported to this button.
      if (mSpellBook)
         clearNotify(mSpellBook);
      mSpellBook = book;
      if (mSpellBook)
         deleteNotify(mSpellBook);
   }
   // Runs even when the book is the same, since the page may differ.
   refresh();
}

void zphSpellButton::turnPage(S32 page)
{
   mBookSlot.x = page & 0xFF;
   refresh();
}

void zphSpellButton::onDeleteNotify(SimObject* object)
{
   // Other objects' notifications belong to the parent. For the book, the pointer is cleared first
   // so that nothing afterwards reaches the deleted object.
   if (object != mSpellBook)
   {
      Parent::onDeleteNotify(object);
      return;
   }
   mSpellBook = nullptr;
   setBitmap("", false);
   setVisible(false);
}

zphRPGMagicSpellData* zphSpellButton::getRPGData() const
{
   return mSpellBook ? mSpellBook->getSpellRPGDataAt(mBookSlot.x, mBookSlot.y) : nullptr;
}

const char* zphSpellButton::getSpellDescription(char* buffer, U32 size) const
{
   // Leaves the buffer unwritten, which the script method detects by comparing pointers.
   if (!mSpellBook)
      return "";
   return mSpellBook->formatDescription(mBookSlot.x, mBookSlot.y, buffer, size);
}

S32 zphSpellButton::getSpellDataBlockId() const
{
   const GameBaseData* data = mSpellBook ? mSpellBook->getSpellDataAt(mBookSlot.x, mBookSlot.y) : nullptr;
   // Gives -1 for no datablock, unlike the book's own script methods, which give 0.
   return data ? S32(data->getId()) : -1;
}

S32 zphSpellButton::getSpellRPGDataBlockId() const
{
   const zphRPGMagicSpellData* data = getRPGData();
   return data ? S32(data->getId()) : -1;
}

S32 zphSpellButton::getCooldownFrame() const
{
   if (!mSpellBook)
      return -1;
   const F32 cooldown = mSpellBook->getCooldownFactor(mBookSlot.x, mBookSlot.y);
   // Written as a negated comparison so that a factor that is not a number also counts as ready
   // and draws no frame.
   if (!(cooldown < 1.0f))
      return -1;
   // One second after a restart the factor is 0.5, which picks the frame at half of
   // CooldownFrames. The clamp keeps the index inside the texture array.
   return mClamp(S32(cooldown * F32(CooldownFrames)), 0, CooldownFrames - 1);
}

bool zphSpellButton::hasCooldownFrame(S32 frame) const
{
   // Accepts the -1 that getCooldownFrame gives for no cooldown, and also rejects a frame whose
   // picture was not loaded.
   return frame >= 0 && frame < CooldownFrames && bool(mCooldownTextures[frame]);
}

void zphSpellButton::onRender(Point2I offset, const RectI& updateRect)
{
   const GuiBitmapButtonCtrl::State state =
      GuiBitmapButtonCtrl::buttonState(mActive, mDepressed || mStateOn, mMouseOver);
   TextureObject* texture = GuiBitmapButtonCtrl::stateTexture(state, mNormalTexture, mHilightTexture,
                                                              mDepressedTexture, mInactiveTexture);
   // Without a picture the parent draws the control, and the return skips the cooldown frame and
   // the renderChildren call below.
   if (!texture)
   {
      Parent::onRender(offset, updateRect);
      return;
   }
   const RectI bounds(offset, mBounds.extent);
   // Resets the tint so that a colour set by earlier drawing does not stain the icon.
   dglClearBitmapModulation();
   dglDrawBitmapStretch(texture, bounds);
   const S32 frame = getCooldownFrame();
   if (hasCooldownFrame(frame))
      dglDrawBitmapStretch(mCooldownTextures[frame], bounds);
   renderChildren(offset, updateRect);
}

void zphSpellButton::onMouseEnter(const GuiEvent& event)
{
   Parent::onMouseEnter(event);
   if (isRegistered())
      Con::executef(this, 1, "onMouseEnter");
}

void zphSpellButton::onMouseLeave(const GuiEvent& event)
{
   Parent::onMouseLeave(event);
   if (isRegistered())
      Con::executef(this, 1, "onMouseLeave");
}

// ---- Script ------------------------------------------------------------------------------------------------

ConsoleMethod(zphSpellButton, onSpellbookChange, void, 4, 4)
{
   // An id that names nothing, or something other than a spell book, becomes null, which detaches
   // the current book and hides the button.
   object->setSpellBook(dynamic_cast<zphSpellBook*>(Sim::findObject(argv[2])), Platform::atoi(argv[3]));
}

ConsoleMethod(zphSpellButton, onTurnPage, void, 3, 3) { object->turnPage(Platform::atoi(argv[2])); }

ConsoleMethod(zphSpellButton, getSpellDescription, const char*, 2, 2)
{
   char* result = Con::getReturnBuffer(kDescriptionSize);
   const char* text = object->getSpellDescription(result, kDescriptionSize);
   // Returns the console's buffer only if the description was written there; without a book the
   // script gets an empty string.
   return text == result ? result : "";
}

ConsoleMethod(zphSpellButton, getSpellDataBlock, S32, 2, 2) { return object->getSpellDataBlockId(); }

ConsoleMethod(zphSpellButton, getSpellRPGDataBlock, S32, 2, 2) { return object->getSpellRPGDataBlockId(); }

ConsoleMethod(zphSpellButton, useFreeTargeting, bool, 2, 2)
{
   const zphRPGMagicSpellData* data = object->getRPGData();
   // An empty slot or a missing book answers false.
   return data && data->target == zphRPGMagicSpellDefs::TargetFree;
}

ConsoleMethod(zphSpellButton, getFreeTargetStyle, S32, 2, 2)
{
   const zphRPGMagicSpellData* data = object->getRPGData();
   // 0 is also the answer when the slot has no RPG data, so it does not prove that a spell is
   // there.
   return data ? S32(data->freeTargetStyle) : 0;
}
