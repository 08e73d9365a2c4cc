// GuiMLTextCtrl: drawing of the laid-out text, hit tests, the mouse (selection and links), the
// copy key, scrolling and the script interface, with the script function StripMLControlChars.
#include "gui/controls/guiMLTextCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "math/mMathFn.h"
#include "platform/event.h"
#include "platform/platform.h"
#include "platform/platformInput.h"

namespace
{
// Matches either control key, so copying works from both sides of the keyboard.
const U8 CtrlModifiers = LCtrlModifier | RCtrlModifier;
const UTF8 Ellipsis[] = "...";

// Scales the colour's own alpha instead of replacing it: alpha 200 at 0.5 becomes 100. setAlpha
// stores its value unclamped, so the clamp here is what keeps the product within 0..255 and the
// cast to U8 from wrapping.
ColorI withAlpha(ColorI color, F32 alpha)
{
   color.alpha = U8(S32(F32(color.alpha) * mClampF(alpha, 0.0f, 1.0f)));
   return color;
}
} // namespace

// ---- Drawing ----------------------------------------------------------------------------

ColorI GuiMLTextCtrl::atomColor(const Atom& atom)
{
   if (!atom.url)
      return atom.style->color;
   return atom.url->mouseDown ? atom.style->linkColorHL : atom.style->linkColor;
}

void GuiMLTextCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   Parent::onRender(offset, updateRect);
   // Bitmaps are drawn before the lines, so text that shares pixels with one ends up on top.
   for (BitmapRef* ref = mBitmapRefList; ref; ref = ref->next)
   {
      const RectI rect(offset.x + ref->x, offset.y + ref->y, ref->width, ref->height);
      if (!rect.overlaps(updateRect))
         continue;
      // Text drawing leaves its colour set as the modulation, which would tint the bitmap.
      dglClearBitmapModulation();
      dglDrawBitmap(ref->bitmap->bitmapHandle, rect.point);
   }
   GuiControlProfile* profile = mProfile;
   for (Line* line = mLineList; line; line = line->next)
   {
      const RectI lineRect(offset.x, offset.y + line->y, mBounds.extent.x, line->height);
      if (!lineRect.overlaps(updateRect))
         continue;
      // The highlight spans the full control width, not only the text, and goes down before the
      // atoms so that they stay readable.
      if (line->divStyle && profile)
         dglDrawRectFill(lineRect, profile->mFillColorHL);
      for (Atom* atom = line->atomList; atom; atom = atom->next)
      {
         const U32 start = atom->textStart;
         const U32 end = start + atom->len;
         // Both selection ends are inclusive while the atom's end is exclusive, hence < on one
         // side and >= on the other. An atom that passes this test overlaps the selection by at
         // least one character.
         if (!mSelectionActive || mSelectionEnd < S32(start) || mSelectionStart >= S32(end))
         {
            drawAtomText(false, start, end, atom, line, offset);
            continue;
         }
         const U32 selStart = getMax(U32(mSelectionStart), start);
         // The +1 turns the inclusive end into an exclusive one. An atom over 10..15 with the
         // selection 12..13 is drawn as 10..12 plain, 12..14 selected and 14..15 plain.
         const U32 selEnd = getMin(U32(mSelectionEnd) + 1, end);
         if (selStart > start)
            drawAtomText(false, start, selStart, atom, line, offset);
         drawAtomText(true, selStart, selEnd, atom, line, offset);
         if (selEnd < end)
            drawAtomText(false, selEnd, end, atom, line, offset);
      }
   }
   // Leaves no text colour behind to tint whatever is drawn next.
   dglClearBitmapModulation();
}

// Draws the characters from start up to, not including, end; both are positions in the whole text
// and must lie within the atom. onRender calls it up to three times for an atom that the selection
// cuts.
void GuiMLTextCtrl::drawAtomText(bool selected, U32 start, U32 end, Atom* atom, Line* line, Point2I offset)
{
   GuiControlProfile* profile = mProfile;
   if (!profile)
      return;
   GFont* font = atom->style->font->fontRes;
   const UTF16* text = mTextBuffer.getPtr();
   // The piece is placed by measuring the atom's text in front of it, so the pieces of a cut atom
   // line up as if drawn in one go.
   const Point2I at(offset.x + atom->xStart + S32(font->getStrNWidth(text + atom->textStart, start - atom->textStart)),
                    offset.y + atom->yStart);
   const U32 count = end - start;
   const S32 width = S32(font->getStrNWidthPrecise(text + start, count));
   // Without a table, colour characters in the text cannot switch to the profile's colours.
   const ColorI* colorTable = mAllowColorChars ? profile->mFontColors : nullptr;
   ColorI color;
   if (selected)
   {
      dglDrawRectFill(RectI(at.x, offset.y + line->y, width + 1, line->height + 1), profile->mFillColorHL);
      color = profile->mFontColorHL;
   }
   else
   {
      color = withAlpha(atomColor(*atom), mAlpha);
      const Point2I& shadow = atom->style->shadowOffset;
      // The shadow goes first so the text covers it. A zero offset means no shadow, and selected
      // pieces have none.
      if (shadow.x || shadow.y)
      {
         dglSetBitmapModulation(withAlpha(atom->style->shadowColor, mAlpha).toColorF());
         dglDrawTextN(font, at + shadow, text + start, count, colorTable);
      }
   }
   dglSetBitmapModulation(color.toColorF());
   dglDrawTextN(font, at, text + start, count, colorTable);
   // Only the piece that reaches the atom's end gets the dots; otherwise a clipped atom cut by the
   // selection would show them several times.
   if (atom->isClipped && end == atom->textStart + atom->len)
      dglDrawText(font, Point2I(at.x + width, at.y), Ellipsis, colorTable);
   if (atom->url && !atom->url->noUnderline)
   {
      // Two pixels below the baseline, which is measured from the atom's top. The underline covers
      // the piece itself, not the dots after it.
      const S32 y = at.y + S32(atom->baseLine) + 2;
      dglDrawLine(at.x, y, at.x + width, y, color);
   }
}

// ---- Hit tests and the cursor -----------------------------------------------------------

GuiMLTextCtrl::Atom* GuiMLTextCtrl::findHitAtom(Point2I p)
{
   if (mDirty)
      reflow();
   for (Line* line = mLineList; line; line = line->next)
   {
      // Relies on lines being listed from top to bottom: once one starts below the point, no later
      // one can hold it.
      if (p.y < line->y)
         return nullptr;
      if (p.y >= line->y + line->height)
         continue;
      for (Atom* atom = line->atomList; atom; atom = atom->next)
      {
         // The point is in a gap before this atom, such as the room kept for a bitmap. Atoms are
         // listed from left to right, so the search can end.
         if (p.x < atom->xStart)
            return nullptr;
         if (p.x < atom->xStart + atom->width)
            return atom;
      }
      return nullptr;
   }
   return nullptr;
}

// Unlike findHitAtom, this gives a position for a point outside the text too: above a line its
// start, in a gap the next atom's start, to the right of the last atom the line's end.
S32 GuiMLTextCtrl::getTextPosition(Point2I p)
{
   if (mDirty)
      reflow();
   const UTF16* text = mTextBuffer.getPtr();
   for (Line* line = mLineList; line; line = line->next)
   {
      if (p.y < line->y)
         return S32(line->textStart);
      if (p.y >= line->y + line->height)
         continue;
      for (Atom* atom = line->atomList; atom; atom = atom->next)
      {
         if (p.x < atom->xStart)
            return S32(atom->textStart);
         if (p.x < atom->xStart + atom->width)
         {
            GFont* font = atom->style->font->fontRes;
            return S32(atom->textStart +
                       font->getBreakPos(text + atom->textStart, atom->len, U32(p.x - atom->xStart), false));
         }
      }
      return S32(line->textStart + line->len);
   }
   // Reached below the last line or when there are no lines. Empty text gives -1, so the mouse
   // handlers clamp the result to 0..length.
   return S32(mTextBuffer.length()) - 1;
}

GuiMLTextCtrl::Line* GuiMLTextCtrl::findCursorLine() const
{
   Line* last = nullptr;
   for (Line* line = mLineList; line; line = line->next)
   {
      // A position shared by two lines belongs to the earlier one: with lines over 0..10 and
      // 10..20, cursor 10 is found on the first.
      if (S32(line->textStart + line->len) >= mCursorPosition)
         return line;
      last = line;
   }
   return last; // a cursor past a trailing tag belongs to the last line
}

// Works from the layout as it stands, without a reflow. The colour starts as the profile's cursor
// colour and changes to the style's text colour when the cursor touches an atom.
void GuiMLTextCtrl::getCursorPositionAndColor(Point2I& cursorTop, Point2I& cursorBottom, ColorI& color)
{
   GuiControlProfile* profile = mProfile;
   color = profile ? profile->mCursorColor : ColorI(0, 0, 0, 255);
   Line* line = findCursorLine();
   // Without lines there is no line height, so the profile's font gives the cursor its size.
   if (!line)
   {
      const S32 height = profile && !profile->mFont.isNull() ? S32(profile->mFont->getHeight()) : 0;
      cursorTop.set(0, 0);
      cursorBottom.set(0, height);
      return;
   }
   const U32 cursor = U32(mCursorPosition);
   S32 x = 0;
   for (Atom* atom = line->atomList; atom; atom = atom->next)
   {
      // The cursor is in text that no atom covers, such as a tag, so it shows at the next visible
      // piece. With atoms over 10..15 and 22..30, cursor 18 is drawn at the start of the second,
      // while cursor 15 still counts as the end of the first.
      if (atom->textStart > cursor)
      {
         x = atom->xStart;
         break;
      }
      if (cursor <= atom->textStart + atom->len)
      {
         GFont* font = atom->style->font->fontRes;
         x = atom->xStart + S32(font->getStrNWidth(mTextBuffer.getPtr() + atom->textStart, cursor - atom->textStart));
         color = atom->style->color;
         break;
      }
      // Remembers the right edge, where the cursor goes if it lies after the line's last atom.
      x = atom->xStart + atom->width;
   }
   cursorTop.set(x, line->y);
   cursorBottom.set(x, line->y + line->height);
}

void GuiMLTextCtrl::scrollCursorVisible()
{
   GuiScrollCtrl* scroll = getScrollParent();
   if (!scroll)
      return;
   Point2I top, bottom;
   ColorI color;
   getCursorPositionAndColor(top, bottom, color);
   scroll->ensureRectVisible(RectI(top.x, top.y, 1, bottom.y - top.y));
}

// ---- Mouse and keys ---------------------------------------------------------------------

void GuiMLTextCtrl::onMouseDown(const GuiEvent& event)
{
   if (!mActive)
      return;
   const Point2I p = globalToLocalCoord(event.mousePoint);
   mHitURL = nullptr;
   // Links react only in the read-only control; in the editor a click just places the cursor.
   if (!mIsEditCtrl)
      if (Atom* atom = findHitAtom(p))
      {
         mouseLock();
         mHitURL = atom->url;
         // Switches the link's atoms to the highlight colour, see atomColor.
         if (mHitURL)
            mHitURL->mouseDown = true;
      }
   setFirstResponder();
   mouseLock();
   mSelectionActive = false;
   // The anchor is a gap between characters, so the text's full length is a valid value.
   mSelectionAnchor = mClamp(getTextPosition(p), 0, S32(mTextBuffer.length()));
   mSelectionAnchorDropped = event.mousePoint;
   mVertMoveAnchorValid = false;
   setUpdate();
}

bool GuiMLTextCtrl::isOverSameLink(const GuiEvent& event)
{
   Atom* atom = findHitAtom(globalToLocalCoord(event.mousePoint));
   // mHitURL is read after the hit test because that may reflow, and a reflow empties the arena
   // that link records live in.
   return atom && mHitURL && atom->url == mHitURL;
}

void GuiMLTextCtrl::onMouseDragged(const GuiEvent& event)
{
   if (!mActive || !isMouseLocked())
      return;
   // A press that began on a link tracks that link until release and never selects text.
   if (mHitURL)
   {
      const bool over = isOverSameLink(event);
      // mHitURL is tested again since the hit test may have rebuilt the layout. The link is
      // highlighted only while the mouse is over it.
      if (mHitURL && over != mHitURL->mouseDown)
      {
         mHitURL->mouseDown = over;
         setUpdate();
      }
      return;
   }
   const S32 position = mClamp(getTextPosition(globalToLocalCoord(event.mousePoint)), 0, S32(mTextBuffer.length()));
   // Anchor and position are gaps, the selection holds characters, so its last one is the larger
   // gap minus 1. Anchor 4 dragged to 9 selects 4..8, dragged back to 2 it selects 2..3. Equal
   // gaps would put the end before the start, so they mean no selection.
   if (position == mSelectionAnchor)
      mSelectionActive = false;
   else
      setSelection(getMin(position, mSelectionAnchor), getMax(position, mSelectionAnchor) - 1);
   mCursorPosition = position;
   mDirty = true;
   setUpdate();
}

void GuiMLTextCtrl::onMouseUp(const GuiEvent& event)
{
   if (!mActive || !isMouseLocked())
      return;
   mouseUnlock();
   // A link fires only when the button is released over the link it was pressed on. A true result
   // from isOverSameLink also means that mHitURL is still set after a possible reflow.
   if (mHitURL && mHitURL->mouseDown && isOverSameLink(event))
   {
      // The press is fully finished before script runs, and nothing after the callback touches a
      // member or the link record.
      URL* url = mHitURL;
      url->mouseDown = false;
      mHitURL = nullptr;
      setUpdate();
      // The target goes to script as plain text; the callback may change or delete this control.
      UTF8* target = mTextBuffer.createSubstring8(url->textStart, url->len);
      SimObjectUse use(this);
      Con::executef(this, 2, "onURL", reinterpret_cast<const char*>(target));
      delete[] target;
      return;
   }
   if (mHitURL)
   {
      mHitURL->mouseDown = false;
      mHitURL = nullptr;
   }
   const Point2I moved = event.mousePoint - mSelectionAnchorDropped;
   // A move of less than 3 pixels counts as a click and drops the selection. The distance is
   // compared squared: (2, 2) gives 8 and is a click, (3, 0) gives 9 and is a drag.
   if (moved.x * moved.x + moved.y * moved.y < 9)
      mSelectionActive = false;
   mCursorPosition = mClamp(getTextPosition(globalToLocalCoord(event.mousePoint)), 0, S32(mTextBuffer.length()));
   mVertMoveAnchorValid = false;
   setUpdate();
}

void GuiMLTextCtrl::copySelectionToClipboard()
{
   if (!mSelectionActive)
      return;
   // The +1 counts the inclusive end: 4..8 copies 5 characters. They come from the raw text, so
   // tags inside the range are copied too.
   UTF8* text = mTextBuffer.createSubstring8(U32(mSelectionStart), U32(mSelectionEnd - mSelectionStart + 1));
   Platform::setClipboard(reinterpret_cast<const char*>(text));
   delete[] text;
}

bool GuiMLTextCtrl::onKeyDown(const GuiEvent& event)
{
   // The key counts as handled even without a selection, in which case the clipboard keeps its
   // content.
   if ((event.modifier & CtrlModifiers) && event.keyCode == KEY_C)
   {
      copySelectionToClipboard();
      setUpdate();
      return true;
   }
   return Parent::onKeyDown(event);
}

// ---- Scrolling --------------------------------------------------------------------------

void GuiMLTextCtrl::scrollToTag(U32 id)
{
   GuiScrollCtrl* scroll = getScrollParent();
   if (!scroll)
      return;
   // Tag positions date from the last reflow. If an id occurs twice, the first in the list wins.
   for (LineTag* tag = mTagList; tag; tag = tag->next)
      if (tag->id == id)
      {
         scroll->ensureRectVisible(RectI(0, tag->y, 1, 1));
         return;
      }
   Con::warnf("GuiMLTextCtrl::scrollToTag - tag id %d not found!", S32(id));
}

void GuiMLTextCtrl::scrollToTop()
{
   if (GuiScrollCtrl* scroll = getScrollParent())
      scroll->ensureRectVisible(RectI(0, 0, 0, 0));
}

void GuiMLTextCtrl::scrollToBottom()
{
   if (GuiScrollCtrl* scroll = getScrollParent())
      scroll->ensureRectVisible(RectI(0, mBounds.extent.y + mBounds.point.y, 1, 1));
}

// ---- Script interface -------------------------------------------------------------------

ConsoleMethod(GuiMLTextCtrl, setText, void, 3, 3)
{
   object->setText(argv[2], U32(Platform::strlen(argv[2])));
}

ConsoleMethod(GuiMLTextCtrl, getText, const char*, 2, 2)
{
   return object->getText();
}

ConsoleMethod(GuiMLTextCtrl, addText, void, 4, 4)
{
   object->addText(argv[2], U32(Platform::strlen(argv[2])), Platform::atob(argv[3]));
}

ConsoleMethod(GuiMLTextCtrl, setCursorPosition, bool, 3, 3)
{
   return object->setCursorPosition(Platform::atoi(argv[2]));
}

ConsoleMethod(GuiMLTextCtrl, scrollToTag, void, 3, 3)
{
   object->scrollToTag(U32(Platform::atoi(argv[2])));
}

ConsoleMethod(GuiMLTextCtrl, scrollToTop, void, 2, 2)
{
   object->scrollToTop();
}

ConsoleMethod(GuiMLTextCtrl, scrollToBottom, void, 2, 2)
{
   object->scrollToBottom();
}

ConsoleMethod(GuiMLTextCtrl, forceReflow, void, 2, 2)
{
   // Fonts and bitmaps are held only while the control is awake, and a layout needs them.
   if (!object->isAwake())
      Con::errorf("GuiMLTextCtrl::forceReflow can only be called on visible controls.");
   else
      object->reflow();
}

ConsoleMethod(GuiMLTextCtrl, setAlpha, void, 3, 3)
{
   // The value is used at the next draw and is clamped there.
   object->setAlpha(Platform::atof(argv[2]));
}

// ---- StripMLControlChars ----------------------------------------------------------------

namespace
{
/// Keyword length when the text starts with it, ignoring case; 0 otherwise.
size_t startsWith(const char* text, const char* keyword)
{
   // Text shorter than the keyword differs at its terminator, so the comparison stops there.
   const size_t n = Platform::strlen(keyword);
   return Platform::strnicmp(text, keyword, n) == 0 ? n : 0;
}

/// The length of a non-empty run up to '>' (the '>' included), 0 when there is none.
size_t argumentToClose(const char* text)
{
   size_t i = 0;
   while (text[i] && text[i] != '>')
      i++;
   // "12>" gives 3; a lone ">" or text that ends before any '>' gives 0, which leaves the tag in
   // place as text.
   return text[i] == '>' && i > 0 ? i + 1 : 0;
}

/// The length of the tag that starts just after a '<' and is removed, 0 for text.
size_t strippedTagLength(const char* text)
{
   // These include their '>' and take no argument, so a match is the complete tag.
   static const char* const wholeTags[] = {"spush>", "spop>", "sbreak>", "just:left>", "just:right>",
                                           "just:center>", "/a>", "/clip>"};
   for (const char* tag : wholeTags)
      if (size_t n = startsWith(text, tag))
         return n;
   // Needs both a face and a size, neither empty. "font:Arial:14>" adds up as 5 + 5 + 1 + 3 = 14.
   if (size_t n = startsWith(text, "font:"))
   {
      size_t face = 0;
      while (text[n + face] && text[n + face] != ':' && text[n + face] != '>')
         face++;
      if (face == 0 || text[n + face] != ':')
         return 0;
      const size_t size = argumentToClose(text + n + face + 1);
      return size ? n + face + 1 + size : 0;
   }
   if (size_t n = startsWith(text, "color:"))
   {
      // Any six characters pass as the colour. The loop only makes sure the text does not end
      // among them, so that reading the one after is within the string.
      for (size_t i = 0; i < 6; i++)
         if (!text[n + i])
            return 0;
      return text[n + 6] == '>' ? n + 7 : 0;
   }
   static const char* const argumentTags[] = {"tag:",     "bitmap:",  "a:",    "lmargin%:", "lmargin:",
                                              "rmargin%:", "rmargin:", "clip:", "div:",      "tab:"};
   // The first matching keyword decides; if its argument is empty or unclosed, the whole tag stays
   // as text.
   for (const char* tag : argumentTags)
      if (size_t n = startsWith(text, tag))
      {
         const size_t argument = argumentToClose(text + n);
         return argument ? n + argument : 0;
      }
   return 0;
}
} // namespace

// size counts the terminator, and a size of 0 writes nothing at all. Tags are skipped in a single
// pass, without room being used up for them.
void stripMLControlChars(const char* text, char* result, U32 size)
{
   if (!size)
      return;
   size_t out = 0;
   for (size_t i = 0; text[i] && out < size - 1;)
   {
      // Taken as unsigned so that the bytes of multi-byte UTF-8 characters, 128 and above, pass
      // the test for control characters.
      const U8 c = U8(text[i]);
      if (c == '<')
         if (const size_t tag = strippedTagLength(text + i + 1))
         {
            // The extra 1 is the '<' itself: for "<spop>Hi" the tag length is 5 and i moves by 6,
            // to the 'H'.
            i += tag + 1;
            continue;
         }
      // Line breaks and tabs are below 32 and are dropped as well, without a space in their place.
      if (c >= 32)
         result[out++] = char(c);
      i++;
   }
   result[out] = 0;
}

ConsoleFunction(StripMLControlChars, const char*, 2, 2)
{
   const char* text = argv[1];
   if (!text)
      return nullptr;
   // Script gets at most 63 bytes of text plus the terminator, however long the argument is.
   const U32 ResultSize = 64;
   char* result = Con::getReturnBuffer(ResultSize);
   stripMLControlChars(text, result, ResultSize);
   return result;
}
