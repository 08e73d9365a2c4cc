/*
 * Shows the text of a chosen entry and opens a list of all entries on a canvas-wide layer to pick
 * another. onAction builds a text list inside a scroll control inside a background, places it
 * below or above the control and pushes it. A press or Return in the list, or Escape or a press
 * outside it as a cancel, leads to closePopUp, which turns the selected row into an entry index,
 * deletes the three controls and then tells script. mInAction marks an open list, and mRevNum lets
 * closePopUp undo the reversed row order of a list opened upward.
 */
#include "gui/controls/guiPopUpMenuCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiDefaultControlRender.h"
#include "platform/event.h"
#include "platform/platform.h"
#include "platform/platformInput.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_CONOBJECT(GuiPopUpTextListCtrl);
IMPLEMENT_CONOBJECT(GuiPopUpBackgroundCtrl);
IMPLEMENT_CONOBJECT(GuiPopUpMenuCtrl);

namespace
{
// Shift, Ctrl and Alt of either side; a modifier bit outside this mask does not stop Return or
// Escape.
const U8 ModifierMask = LShiftModifier | RShiftModifier | LCtrlModifier | RCtrlModifier | LAltModifier | RAltModifier;
/// The layer the open list is pushed at, above every ordinary dialog.
const S32 PopUpLayer = 99;
} // namespace

// ---------------------------------------------------------------------------------------------
// The open list and its background

void GuiPopUpTextListCtrl::closeOwner()
{
   // Closing an open popup deletes this list, so callers return without using it again.
   if (GuiPopUpMenuCtrl* popUp = mPopUpCtrl)
      popUp->closePopUp();
}

void GuiPopUpTextListCtrl::onMouseDown(const GuiEvent& event)
{
   SimObjectUse use(this);
   // The parent's handling selects the row under the mouse, which closePopUp then reads as the
   // choice.
   Parent::onMouseDown(event);
   if (isRegistered())
      closeOwner();
}

bool GuiPopUpTextListCtrl::onKeyDown(const GuiEvent& event)
{
   if (!mVisible || !mActive || !mAwake)
      return false;
   if (event.modifier & ModifierMask)
      return Parent::onKeyDown(event);
   SimObjectUse use(this);
   switch (event.keyCode)
   {
   case KEY_RETURN: closeOwner(); return true;
   case KEY_ESCAPE:
      // With row -1 closePopUp reports a cancel instead of a choice.
      setSelectedCell(Point2I(-1, -1));
      closeOwner();
      return true;
   default: return Parent::onKeyDown(event);
   }
}

void GuiPopUpTextListCtrl::onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver)
{
   GuiPopUpMenuCtrl* popUp = mPopUpCtrl;
   GFont* font = mFont;
   if (!popUp || !font || cell.y < 0 || U32(cell.y) >= mList.size())
      return;
   const Entry& row = mList[U32(cell.y)];
   ColorI colour;
   // The row's id is looked up among the owner's entries for its colour; a row whose entry is gone
   // is not drawn. Rows that share an id take the colour of the first entry with it.
   if (!popUp->getFontColor(colour, S32(row.id), selected, mouseOver))
      return;
   dglSetBitmapModulation(colour.toColorF());
   dglDrawText(font, Point2I(offset.x + 4, offset.y), reinterpret_cast<const UTF8*>(row.text));
}

void GuiPopUpBackgroundCtrl::onMouseDown(const GuiEvent&)
{
   SimObjectUse use(this);
   if (GuiPopUpTextListCtrl* list = mTextList)
      list->setSelectedCell(Point2I(-1, -1));
   if (GuiPopUpMenuCtrl* popUp = mPopUpCtrl)
      popUp->closePopUp();
}

// ---------------------------------------------------------------------------------------------
// Entries

GuiPopUpMenuCtrl::GuiPopUpMenuCtrl() { mActive = true; }

void GuiPopUpMenuCtrl::registerFields()
{
   Parent::registerFields();
   addField("maxPopupHeight", TypeS32, Offset(mMaxPopupHeight, GuiPopUpMenuCtrl));
}

bool GuiPopUpMenuCtrl::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Registration resets these two, so a replace-text setting made earlier does not last.
   mSelIndex = -1;
   mReplaceText = true;
   return true;
}

void GuiPopUpMenuCtrl::onSleep()
{
   Parent::onSleep();
   // Does nothing when no list is open; otherwise the list goes with the control, and the close is
   // reported as usual.
   closePopUp();
}

void GuiPopUpMenuCtrl::addEntry(const char* text, S32 id, U32 scheme)
{
   PopUpEntry entry;
   Platform::strncpy(entry.buf, text, MaxEntryText);
   // A longer text is cut to MaxEntryText characters, and the copy may then lack a terminator, so
   // one is written here.
   entry.buf[MaxEntryText] = 0;
   entry.id = id;
   const char* tilde = std::strchr(entry.buf, '~');
   // The character after the first tilde is kept as a code: "a~bc" gives that of 'b'. A tilde at
   // the end reads the terminator and gives 0, the same as no tilde.
   entry.ascii = tilde ? U16(U8(tilde[1])) : 0;
   entry.scheme = U16(scheme);
   mEntries.push_back(entry);
   if (mInAction)
      if (GuiPopUpTextListCtrl* list = mTl)
         list->addEntry(U32(id), mEntries.last().buf);
}

void GuiPopUpMenuCtrl::addScheme(U32 id, ColorI fontColor, ColorI fontColorHL, ColorI fontColorSEL)
{
   // Id 0 is reserved: an entry with scheme 0 uses the profile's colours.
   if (id == 0)
      return;
   mSchemes.push_back(PopUpScheme{id, fontColor, fontColorHL, fontColorSEL});
}

void GuiPopUpMenuCtrl::clear()
{
   mEntries.clear();
   setText("");
   mSelIndex = -1;
   mRevNum = 0;
}

// Ignores case. The sort is not stable, so entries that differ in case alone may end up in either
// order.
void GuiPopUpMenuCtrl::sort()
{
   // The chosen index stays: it then names whichever entry moved there.
   std::sort(mEntries.begin(), mEntries.end(),
             [](const PopUpEntry& a, const PopUpEntry& b) { return Platform::stricmp(a.buf, b.buf) < 0; });
}

S32 GuiPopUpMenuCtrl::getSelected() const
{
   // No choice gives 0, which a caller cannot tell from an entry whose id is 0.
   return mSelIndex >= 0 && U32(mSelIndex) < mEntries.size() ? mEntries[U32(mSelIndex)].id : 0;
}

void GuiPopUpMenuCtrl::runCommand()
{
   if (!mConsoleCommand || !*mConsoleCommand)
      return;
   // Set before the command runs, so that its script can find the control it was run for.
   Con::setIntVariable("$ThisControl", S32(getId()));
   Con::evaluate(mConsoleCommand, false);
}

// Takes the first entry with the id and sends onSelect without running the console command. An
// unknown id clears the text and the choice, sends onCancel and then runs the command, unless the
// callback removed the control.
void GuiPopUpMenuCtrl::setSelected(S32 id)
{
   for (U32 i = 0; i < mEntries.size(); i++)
   {
      if (mEntries[i].id != id)
         continue;
      mSelIndex = S32(i);
      setText(mEntries[i].buf);
      char idText[16];
      Platform::sprintf(idText, sizeof(idText), "%d", id);
      Con::executef(this, 3, "onSelect", idText, mEntries[i].buf);
      // Leaves the loop at once, because the callback may have changed the entries.
      return;
   }
   setText("");
   mSelIndex = -1;
   SimObjectUse use(this);
   Con::executef(this, 1, "onCancel");
   if (isRegistered())
      runCommand();
}

// The result points into the entry itself, so it holds until the entries change.
const char* GuiPopUpMenuCtrl::getTextById(S32 id) const
{
   for (const PopUpEntry& entry : mEntries)
      if (entry.id == id)
         return entry.buf;
   return "";
}

// The whole text must match, case included. -1 means not found, but an entry may have that id too.
S32 GuiPopUpMenuCtrl::findText(const char* text) const
{
   for (const PopUpEntry& entry : mEntries)
      if (Platform::strcmp(entry.buf, text) == 0)
         return entry.id;
   return -1;
}

// Selected wins over mouse-over. A scheme id that no scheme carries falls back to the profile's
// colours, and of two schemes with one id the first counts. On false the colour is left as it was.
bool GuiPopUpMenuCtrl::getFontColor(ColorI& colour, S32 id, bool selected, bool mouseOver) const
{
   const PopUpEntry* found = nullptr;
   for (const PopUpEntry& entry : mEntries)
      if (entry.id == id)
      {
         found = &entry;
         break;
      }
   if (!found)
      return false;
   if (found->scheme != 0)
      for (const PopUpScheme& scheme : mSchemes)
         if (scheme.id == found->scheme)
         {
            colour = selected ? scheme.fontColorSEL : mouseOver ? scheme.fontColorHL : scheme.fontColor;
            return true;
         }
   GuiControlProfile* profile = mProfile;
   if (!profile)
      return false;
   colour = selected ? profile->mFontColorSEL : mouseOver ? profile->mFontColorHL : profile->mFontColor;
   return true;
}

// Finds the class and the field by name, ignoring case, and appends one entry per value of the
// enumeration, its label as text and its number as id. Existing entries stay, and a failed lookup
// adds nothing but a warning.
void GuiPopUpMenuCtrl::setEnumContent(const char* className, const char* fieldName)
{
   AbstractClassRep* rep = nullptr;
   for (AbstractClassRep* each = AbstractClassRep::getClassList(); each && !rep; each = each->getNextClass())
      if (Platform::stricmp(each->getClassName(), className) == 0)
         rep = each;
   if (!rep)
   {
      Con::warnf("failed to locate class rep for '%s'", className);
      return;
   }
   const AbstractClassRep::Field* field = nullptr;
   for (const AbstractClassRep::Field& each : rep->getFieldList())
      if (each.name && Platform::stricmp(each.name, fieldName) == 0)
      {
         field = &each;
         break;
      }
   if (!field)
   {
      Con::warnf("failed to locate field '%s' for class '%s'", fieldName, className);
      return;
   }
   if (field->type != TypeEnum || !field->table)
   {
      Con::warnf("field '%s' is not an enumeration for class '%s'", fieldName, className);
      return;
   }
   for (S32 i = 0; i < field->table->size; i++)
      addEntry(field->table->table[i].label, field->table->table[i].index);
}

// ---------------------------------------------------------------------------------------------
// Drawing and input

void GuiPopUpMenuCtrl::onRender(Point2I offset, const RectI&)
{
   GuiControlProfile* profile = mProfile;
   if (!profile)
      return;
   const Point2I& extent = mBounds.extent;
   if (profile->mBorder && profile->mOpaque)
   {
      renderFilledBorder(RectI(offset, extent), profile->mBorderColorHL, profile->mFillColor);
      // The box at the right end is 16 wide and 2 pixels in from the edge: in a control 100 wide
      // it covers 82 to 98.
      renderFilledBorder(RectI(offset.x + extent.x - 18, offset.y + 2, 16, extent.y - 4), profile->mBorderColorHL,
                         profile->mFillColorNA);
   }
   GFont* font = profile->mFont;
   if (!font)
      return;
   const S32 textWidth = S32(font->getStrWidth(reinterpret_cast<const UTF8*>(mTextBuffer)));
   Point2I at(4, (extent.y - S32(font->getHeight())) / 2);
   if (profile->mAlignment == GuiControlProfile::RightJustify)
      at.x = extent.x - textWidth;
   else if (profile->mAlignment == GuiControlProfile::CenterJustify)
      at.x = (extent.x - textWidth) / 2;
   dglSetBitmapModulation(profile->mFontColor.toColorF());
   dglDrawText(font, offset + at, reinterpret_cast<const UTF8*>(mTextBuffer), profile->mFontColors);
}

void GuiPopUpMenuCtrl::onMouseDown(const GuiEvent&) { onAction(); }

bool GuiPopUpMenuCtrl::onKeyDown(const GuiEvent& event)
{
   if (!mVisible || !mActive || !mAwake)
      return false;
   if (event.keyCode == KEY_RETURN && !(event.modifier & ModifierMask))
   {
      onAction();
      return true;
   }
   const S32 count = S32(mEntries.size());
   // setSelected runs script that may delete the control, so registration is tested before the
   // parent gets the key.
   SimObjectUse use(this);
   switch (event.keyCode)
   {
   case KEY_LEFT:
   case KEY_UP:
      // Stops at the first entry, and does nothing while none is chosen.
      if (mSelIndex > 0 && mSelIndex < count)
         setSelected(mEntries[U32(mSelIndex - 1)].id);
      break;
   case KEY_RIGHT:
   case KEY_DOWN:
      // With no choice mSelIndex is -1, so this picks entry 0; at the last entry it does nothing.
      if (mSelIndex + 1 < count)
         setSelected(mEntries[U32(mSelIndex + 1)].id);
      break;
   default: break;
   }
   if (!isRegistered())
      return true;
   return Parent::onKeyDown(event);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void GuiPopUpMenuCtrl::buildPopUp()
{
   // Creates the three controls and sets their fields by name; onAction registers them after
   // sizing, and closePopUp deletes them.
   GuiControlProfile* profile = mProfile;
   const char* profileName = profile ? profile->getIdString() : "";
   GuiPopUpTextListCtrl* list = new GuiPopUpTextListCtrl(this);
   list->setDataField(StringTable->insert("profile"), nullptr, profileName);
   list->setDataField(StringTable->insert("noDuplicates"), nullptr, "false");
   GuiScrollCtrl* scroll = new GuiScrollCtrl;
   scroll->setDataField(StringTable->insert("profile"), nullptr, profileName);
   scroll->setDataField(StringTable->insert("hScrollBar"), nullptr, "AlwaysOff");
   scroll->setDataField(StringTable->insert("vScrollBar"), nullptr, "dynamic");
   GuiPopUpBackgroundCtrl* background = new GuiPopUpBackgroundCtrl(this, list);
   mTl = list;
   mSc = scroll;
   mBackground = background;
}

// Puts the last entry on top, so that a list opened upward has its first entry nearest the
// control. Entry i lands on row mRevNum - i: with 5 entries mRevNum is 4 and entry 1 is on row 3.
void GuiPopUpMenuCtrl::reverseTextList()
{
   GuiPopUpTextListCtrl* list = mTl;
   list->clear();
   for (U32 i = mEntries.size(); i-- > 0;)
      list->addEntry(U32(mEntries[i].id), mEntries[i].buf);
   mRevNum = S32(mEntries.size()) - 1;
   if (mSelIndex >= 0)
      list->setSelectedCell(Point2I(0, mRevNum - mSelIndex));
}

void GuiPopUpMenuCtrl::onAction()
{
   GuiCanvas* root = getRoot();
   GuiControlProfile* profile = mProfile;
   if (mInAction || !root || !profile || profile->mFont.isNull())
      return;
   GFont* font = profile->mFont;
   buildPopUp();
   GuiPopUpTextListCtrl* list = mTl;
   GuiScrollCtrl* scroll = mSc;
   GuiPopUpBackgroundCtrl* background = mBackground;
   background->resize(Point2I(0, 0), root->getExtent());

   S32 widest = 0;
   for (const PopUpEntry& entry : mEntries)
      widest = getMax(widest, S32(font->getStrWidth(reinterpret_cast<const UTF8*>(entry.buf))));
   const bool textDecides = widest > mBounds.extent.x;
   // The list is at least as wide as the control: texts up to 120 wide under a control of 100 give
   // 130, texts up to 95 give 100.
   S32 width = textDecides ? widest + 10 : mBounds.extent.x;
   const S32 fontHeight = S32(font->getHeight());
   list->setCellSize(Point2I(width, fontHeight + 3));
   for (const PopUpEntry& entry : mEntries)
      list->addEntry(U32(entry.id), entry.buf);
   if (mSelIndex >= 0)
      list->setSelectedCell(Point2I(0, mSelIndex));

   const Point2I at = localToGlobalCoord(Point2I(0, 0));
   const S32 listHeight = list->getExtent().y;
   // On a canvas 600 high, a control at y 400 and 20 high has 600 - 20 - 400 - 5 = 175 below and
   // 395 above.
   const S32 roomBelow = root->getExtent().y - mBounds.extent.y - at.y - 5;
   const S32 roomAbove = at.y - 5;
   Point2I scrollPoint(at.x, at.y + mBounds.extent.y);
   S32 height = listHeight;
   bool limited = false;
   // Zero stands for normal order and must be set before reverseTextList, which stores its own
   // value.
   mRevNum = 0;
   // With the room above, a list 300 high does not fit in 175 and opens upward at 400 - 300 - 1 =
   // 99. One 500 high is cut to 395 and starts at 4, ending just above the control. When there is
   // at least as much room below, it stays there and scrolls.
   if (listHeight + 2 > roomBelow)
   {
      limited = true;
      if (roomBelow < roomAbove)
      {
         reverseTextList();
         if (listHeight + 2 <= roomAbove)
         {
            limited = false;
            scrollPoint.y = at.y - listHeight - 1;
         }
         else
         {
            height = roomAbove;
            scrollPoint.y = 4;
         }
      }
      else
         height = roomBelow;
   }
   if (limited)
   {
      // Room for the vertical bar when the text decided the width.
      if (textDecides)
         width += 20;
      list->setCellSize(Point2I(width, fontHeight + 2));
   }
   if (scrollPoint.x + width > root->getExtent().x && width > mBounds.extent.x)
      scrollPoint.x -= width - mBounds.extent.x;
   scroll->resize(scrollPoint, Point2I(width - 1, height));

   scroll->registerObject();
   list->registerObject();
   background->registerObject();
   scroll->addObject(list);
   background->addObject(scroll);
   SimObjectUse use(this);
   root->pushDialog(background, PopUpLayer);
   if (!isRegistered() || !list->isRegistered())
      return;
   if (limited)
      list->scrollCellVisible(Point2I(0, mSelIndex));
   // Gives the list the keyboard, so that Return and Escape reach it.
   list->setFirstResponder();
   mInAction = true;
}

void GuiPopUpMenuCtrl::closePopUp()
{
   if (!mInAction)
      return;
   // Cleared first, so a second call made while the list is being taken down returns at once.
   mInAction = false;
   SimObjectUse use(this);
   GuiPopUpTextListCtrl* list = mTl;
   GuiScrollCtrl* scroll = mSc;
   GuiPopUpBackgroundCtrl* background = mBackground;
   const S32 row = list ? list->getSelectedCell().y : -1;
   // Undoes the reversed order: with mRevNum 4, row 3 is entry 1. In normal order mRevNum is 0, so
   // row 3 stays 3 and row 0 gives 0 - 0 = 0.
   mSelIndex = (row != -1 && mRevNum >= row) ? mRevNum - row : row;
   // The entries may have been cleared while the list was open.
   if (mSelIndex >= S32(mEntries.size()))
      mSelIndex = -1;
   if (mSelIndex != -1)
   {
      if (mReplaceText)
         setText(mEntries[U32(mSelIndex)].buf);
      setIntVariable(mEntries[U32(mSelIndex)].id);
   }
   if (list)
      list->mouseUnlock();
   if (GuiCanvas* root = getRoot(); root && background)
      root->popDialog(background);
   // The scroll control is taken out of the background and the deletes run from the inside out,
   // since a container deletes what it holds and the later calls would meet freed controls.
   if (background && scroll)
      background->removeObject(scroll);
   if (list)
      list->deleteObject();
   if (scroll)
      scroll->deleteObject();
   if (background)
      background->deleteObject();
   if (!isRegistered())
      return;

   setFirstResponder();
   // On a cancel the earlier choice is gone, though its text is still shown.
   if (mSelIndex == -1)
      Con::executef(this, 1, "onCancel");
   else
   {
      char id[16];
      Platform::sprintf(id, sizeof(id), "%d", mEntries[U32(mSelIndex)].id);
      Con::executef(this, 3, "onSelect", id, mEntries[U32(mSelIndex)].buf);
   }
   // The command follows a choice and a cancel alike, if the callback left the control registered.
   if (isRegistered())
      runCommand();
}

// ---------------------------------------------------------------------------------------------
// Script methods

namespace
{
/// Three integers "r g b" (missing parts 0), alpha 255.
ColorI readColour(const char* text)
{
   S32 r = 0;
   S32 g = 0;
   S32 b = 0;
   Platform::sscanf(text, "%d %d %d", &r, &g, &b);
   // A part outside 0 to 255 wraps around: 256 becomes 0.
   return ColorI(U8(r), U8(g), U8(b), 255);
}
} // namespace

ConsoleMethod(GuiPopUpMenuCtrl, add, void, 4, 5)
{
   // The optional third argument is the colour scheme; without it the entry uses the profile's
   // colours.
   object->addEntry(argv[2], Platform::atoi(argv[3]), argc > 4 ? U32(Platform::atoi(argv[4])) : 0);
}

ConsoleMethod(GuiPopUpMenuCtrl, addScheme, void, 6, 6)
{
   object->addScheme(U32(Platform::atoi(argv[2])), readColour(argv[3]), readColour(argv[4]), readColour(argv[5]));
}

ConsoleMethod(GuiPopUpMenuCtrl, setText, void, 3, 3) { object->setText(argv[2]); }

ConsoleMethod(GuiPopUpMenuCtrl, getText, const char*, 2, 2) { return object->getText(); }

ConsoleMethod(GuiPopUpMenuCtrl, clear, void, 2, 2) { object->clear(); }

ConsoleMethod(GuiPopUpMenuCtrl, sort, void, 2, 2) { object->sort(); }

ConsoleMethod(GuiPopUpMenuCtrl, forceOnAction, void, 2, 2) { object->onAction(); }

// Closes as a click in the list would: a selected row is taken as the choice, and none counts as a
// cancel.
ConsoleMethod(GuiPopUpMenuCtrl, forceClose, void, 2, 2) { object->closePopUp(); }

ConsoleMethod(GuiPopUpMenuCtrl, getSelected, S32, 2, 2) { return object->getSelected(); }

ConsoleMethod(GuiPopUpMenuCtrl, setSelected, void, 3, 3) { object->setSelected(Platform::atoi(argv[2])); }

ConsoleMethod(GuiPopUpMenuCtrl, getTextById, const char*, 3, 3)
{
   return object->getTextById(Platform::atoi(argv[2]));
}

ConsoleMethod(GuiPopUpMenuCtrl, setEnumContent, void, 4, 4) { object->setEnumContent(argv[2], argv[3]); }

ConsoleMethod(GuiPopUpMenuCtrl, findText, S32, 3, 3) { return object->findText(argv[2]); }

ConsoleMethod(GuiPopUpMenuCtrl, size, S32, 2, 2) { return S32(object->size()); }

ConsoleMethod(GuiPopUpMenuCtrl, replaceText, void, 3, 3) { object->setReplaceText(Platform::atob(argv[2])); }
