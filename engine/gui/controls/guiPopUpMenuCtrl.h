// GuiPopUpMenuCtrl: the drop-down list of the GUI. A one-line control shows the chosen entry's
// text with a button at its right edge; a click or Return opens a list of the entries over the
// whole canvas, below the control or, when there is more room above, above it in reverse
// order. Choosing a row, Return, Escape or a click outside closes the list and calls script
// back ("onSelect" (id, text) or "onCancel", then the command).
//
// While the list is open three controls made by code exist: a GuiPopUpBackgroundCtrl covering
// the canvas (pushed as a dialog at layer 99), a GuiScrollCtrl in it and a GuiPopUpTextListCtrl
// in that. They are deleted when the list closes; the list may close from inside its own mouse
// or key handler, which holds a use of itself across the close.
#pragma once

#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/controls/guiTextListCtrl.h"

class GuiPopUpMenuCtrl;

/// The open list: selects the row under a press and closes; Return closes with the selected
/// row, Escape cancels. Rows draw in the entry's scheme colours without a highlight.
class GuiPopUpTextListCtrl : public GuiTextListCtrl
{
   typedef GuiTextListCtrl Parent;

public:
   GuiPopUpTextListCtrl() = default;
   explicit GuiPopUpTextListCtrl(GuiPopUpMenuCtrl* popUp) : mPopUpCtrl(popUp) {}
   DECLARE_CONOBJECT(GuiPopUpTextListCtrl);

   void onMouseDown(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;
   void onCellSelected(Point2I) override {}
   void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;

private:
   /// Closes the owner's list when the owner is still there.
   void closeOwner();

   SimObjectPtr<GuiPopUpMenuCtrl> mPopUpCtrl;
};

/// The layer under the open list: a press on it cancels the list.
class GuiPopUpBackgroundCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiPopUpBackgroundCtrl() = default;
   GuiPopUpBackgroundCtrl(GuiPopUpMenuCtrl* popUp, GuiPopUpTextListCtrl* textList)
      : mPopUpCtrl(popUp), mTextList(textList)
   {
   }
   DECLARE_CONOBJECT(GuiPopUpBackgroundCtrl);

   void onMouseDown(const GuiEvent& event) override;
   /// The layer takes every point under it whatever its profile: a click beside the open list
   /// closes it and reaches nothing below.
   bool isModal() const override { return true; }

private:
   SimObjectPtr<GuiPopUpMenuCtrl> mPopUpCtrl;
   SimObjectPtr<GuiPopUpTextListCtrl> mTextList;
};

class GuiPopUpMenuCtrl : public GuiTextCtrl
{
   typedef GuiTextCtrl Parent;

public:
   /// Longest entry text kept, in bytes, without the terminating zero.
   static const U32 MaxEntryText = 255;

   struct PopUpEntry
   {
      char buf[MaxEntryText + 1];
      S32 id;
      U16 ascii;  ///< the character after the first '~' of the text, 0 when none
      U16 scheme; ///< scheme id, 0 for none
   };
   struct PopUpScheme
   {
      U32 id;
      ColorI fontColor;
      ColorI fontColorHL;
      ColorI fontColorSEL;
   };

   GuiPopUpMenuCtrl();
   DECLARE_CONOBJECT(GuiPopUpMenuCtrl);
   static void registerFields();

   /// Makes the list, its scroll control and the background (not yet registered).
   virtual void buildPopUp();
   virtual void closePopUp();

   bool onAdd() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onSleep() override;
   void onMouseDown(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;
   /// Opens the list.
   void onAction() override;

   void addEntry(const char* text, S32 id, U32 scheme = 0);
   void addScheme(U32 id, ColorI fontColor, ColorI fontColorHL, ColorI fontColorSEL);
   void clear();
   void sort();
   /// The chosen entry's id; 0 when none is chosen.
   S32 getSelected() const;
   void setSelected(S32 id);
   const char* getTextById(S32 id) const;
   /// The id of the first entry of exactly that text; -1 when none.
   S32 findText(const char* text) const;
   U32 size() const { return mEntries.size(); }
   const PopUpEntry& entry(U32 index) const { return mEntries[index]; }
   /// The colour of the entry's row; false when no entry has the id.
   bool getFontColor(ColorI& colour, S32 id, bool selected, bool mouseOver) const;
   void setEnumContent(const char* className, const char* fieldName);
   void setReplaceText(bool value) { mReplaceText = value; }

   bool isOpen() const { return mInAction; }
   S32 getSelIndex() const { return mSelIndex; }
   S32 getRevNum() const { return mRevNum; }
   GuiPopUpTextListCtrl* getTextList() const { return mTl; }
   GuiScrollCtrl* getScrollCtrl() const { return mSc; }
   GuiPopUpBackgroundCtrl* getBackground() const { return mBackground; }

protected:
   /// Stored for scripts; the list's height is limited by the room on the canvas instead.
   S32 mMaxPopupHeight = 200;

private:
   /// Fills the list with the entries last to first; the chosen entry's mirrored row is
   /// selected.
   void reverseTextList();
   /// Runs the command with $ThisControl set, when there is one.
   void runCommand();

   SimObjectPtr<GuiPopUpTextListCtrl> mTl;
   SimObjectPtr<GuiScrollCtrl> mSc;
   SimObjectPtr<GuiPopUpBackgroundCtrl> mBackground;
   Vector<PopUpEntry> mEntries;
   Vector<PopUpScheme> mSchemes;
   S32 mSelIndex = -1;
   S32 mRevNum = 0;
   bool mInAction = false;
   bool mReplaceText = false;
};
