// zphSpellButton: a button that shows one slot of a spell book (page and slot from "book_slot",
// the page replaced by the book's owner as pages turn) with the icon of the slot's RPG data and,
// while the book cools down, one of 36 overlay frames over it.
//
// The icon is a base name: base + "_n", "_h", "_d" and "_i" are the normal, highlighted, pressed
// and inactive images, the last three falling back to another; a placeholder slot shows its "_i"
// image in every state and is inactive. A slot without RPG data hides the button; RPG data with
// no icon name shows $pref::zphSpellButton::unknownSpellBitmap. The cooldown frames are
// $pref::zphSpellButton::spellCooldownBitmaps + "_00" .. "_35", loaded when the button is added.
// Both preferences keep a value script gave them before the first button was made.
//
// The book is delete-notified: a deleted book leaves the button hidden and without a bitmap.
#pragma once

#include "dgl/gTexManager.h"
#include "gui/controls/guiButtonCtrl.h"
#include "math/mPoint.h"

class zphRPGMagicSpellData;
class zphSpellBook;

class zphSpellButton : public GuiButtonCtrl
{
   typedef GuiButtonCtrl Parent;

public:
   enum
   {
      CooldownFrames = 36,
   };

   zphSpellButton();
   DECLARE_CONOBJECT(zphSpellButton);
   /// At the kit's start-up: the next button made binds the preferences again (a console made
   /// anew has lost the binding).
   static void forgetPreferences() { smPreferencesBound = false; }
   static void registerFields();

   bool onAdd() override;
   bool onWake() override;
   void onSleep() override;
   void onDeleteNotify(SimObject* object) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;

   /// Shows the book (null for none) from that page (taken modulo 256).
   void setSpellBook(zphSpellBook* book, S32 page);
   /// Turns to that page (modulo 256).
   void turnPage(S32 page);
   /// Takes the slot's icon from the book again; hides the button without RPG data.
   void refresh();
   /// Stores the base name and, while awake, loads the state images (see the file's head).
   void setBitmap(const char* name, bool placeholder);

   zphSpellBook* getSpellBook() const { return mSpellBook; }
   /// The slot's RPG data; null without a book or data.
   zphRPGMagicSpellData* getRPGData() const;
   /// The slot's description; "" without a book. The buffer holds at least 1024 characters.
   const char* getSpellDescription(char* buffer, U32 size) const;
   S32 getSpellDataBlockId() const;
   S32 getSpellRPGDataBlockId() const;
   /// The frame the cooldown shows now, or -1 for none (no book or a finished cooldown).
   S32 getCooldownFrame() const;
   bool hasCooldownFrame(S32 frame) const;

private:
   /// Reads what script set before the first button, then binds both preferences to it.
   static void bindPreferences();
   void loadCooldownFrames();
   void releaseTextures();

   StringTableEntry mBitmapName;
   TextureHandle mNormalTexture;
   TextureHandle mHilightTexture;
   TextureHandle mDepressedTexture;
   TextureHandle mInactiveTexture;
   zphSpellBook* mSpellBook = nullptr;
   Point2I mBookSlot = Point2I(0, 0); ///< x is the page, y the slot
   TextureHandle mCooldownTextures[CooldownFrames];

   static bool smPreferencesBound;
   static StringTableEntry smUnknownSpellBitmap;
   static StringTableEntry smSpellCooldownBitmaps;
};
