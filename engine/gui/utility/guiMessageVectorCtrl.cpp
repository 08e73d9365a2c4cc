/*
 * Lays out and draws the messages of an attached vector, driven by that vector's notices. An
 * insertion runs text through findSpecialFromLine, createLineWrapping and createLineElement, and
 * updateRows then renumbers the rows and sets the control's height. Three arrays, mSpecialMarkers,
 * mLineWrappings and mLineElements, share the message index and must grow and shrink together.
 * Drawing and mouse hits both start from lineOfRow and walk the cached elements. Attachment needs
 * an awake control and ends when it sleeps or is removed.
 */
#include "gui/utility/guiMessageVectorCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "core/unicode.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "gui/containers/guiScrollCtrl.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiMessageVectorCtrl);

namespace
{
UTF16 lowerAscii(UTF16 c) { return c >= 'A' && c <= 'Z' ? UTF16(c - 'A' + 'a') : c; }

bool isBlank(UTF16 c) { return c == ' ' || c == '\t' || c == '\n'; }

/// Whether the scheme followed by "://" starts at text[at] (compared in lower case).
bool matchesScheme(const UTF16* text, U32 length, U32 at, const char* scheme, U32 schemeLength)
{
   // The 3 is for "://": a four-letter scheme needs seven characters from here on.
   if (at + schemeLength + 3 > length)
      return false;
   // Only the text is lowered, so an entry containing a capital letter never matches.
   for (U32 i = 0; i < schemeLength; i++)
      if (lowerAscii(text[at + i]) != UTF16(U8(scheme[i])))
         return false;
   return text[at + schemeLength] == ':' && text[at + schemeLength + 1] == '/' && text[at + schemeLength + 2] == '/';
}
} // namespace

GuiMessageVectorCtrl::GuiMessageVectorCtrl() : mSpecialColor(0, 0, 255, 255)
{
   // Every entry needs a valid string, because findSpecialFromLine takes the length of all of
   // them.
   const StringTableEntry empty = StringTable->insert("");
   for (StringTableEntry& match : mAllowedMatches)
      match = empty;
}

GuiMessageVectorCtrl::~GuiMessageVectorCtrl()
{
   // LineElement has no destructor of its own, so its text is freed by hand here and in
   // lineDeleted.
   for (LineElement& element : mLineElements)
      delete[] element.text;
}

void GuiMessageVectorCtrl::registerFields()
{
   Parent::registerFields();
   addField("lineSpacing", TypeS32, Offset(mLineSpacing, GuiMessageVectorCtrl));
   addField("lineContinuedIndex", TypeS32, Offset(mLineContinuedIndex, GuiMessageVectorCtrl));
   addField("allowedMatches", TypeString, Offset(mAllowedMatches, GuiMessageVectorCtrl), MaxAllowedMatches);
   addField("matchColor", TypeColorI, Offset(mSpecialColor, GuiMessageVectorCtrl));
   addField("maxColorIndex", TypeS32, Offset(mMaxColorIndex, GuiMessageVectorCtrl));
}

// ---------------------------------------------------------------------------------------------
// Attachment

void GuiMessageVectorCtrl::spectatorCallback(void* key, MessageVector::MessageCode code, U32 index)
{
   // The key is the control itself, as passed by attach.
   GuiMessageVectorCtrl* view = static_cast<GuiMessageVectorCtrl*>(key);
   switch (code)
   {
   case MessageVector::LineInserted: view->lineInserted(index); break;
   case MessageVector::LineDeleted: view->lineDeleted(index); break;
   case MessageVector::VectorDeletion: view->vectorDeletion(); break;
   }
}

bool GuiMessageVectorCtrl::attach(MessageVector* vector)
{
   if (!vector || !mAwake)
      return false;
   if (mMessageVector)
   {
      Con::warnf("GuiMessageVectorCtrl::attach: overriding attachment");
      detach();
   }
   // Set before registering, because lineInserted ignores notices while this pointer is null.
   mMessageVector = vector;
   vector->registerSpectator(spectatorCallback, this);
   return true;
}

void GuiMessageVectorCtrl::detach()
{
   MessageVector* vector = mMessageVector;
   if (!vector)
   {
      Con::warnf("GuiMessageVectorCtrl::detach: not attached!");
      return;
   }
   vector->unregisterSpectator(this);
   mMessageVector = nullptr;
}

void GuiMessageVectorCtrl::onRemove()
{
   // The test avoids detach's warning on a control that was never attached.
   if (mMessageVector)
      detach();
   Parent::onRemove();
}

bool GuiMessageVectorCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // createLineWrapping uses the profile's font without a check. Since attach demands an awake
   // control, refusing to wake without a font keeps that code from running without one.
   GuiControlProfile* profile = mProfile;
   return profile && !profile->mFont.isNull();
}

void GuiMessageVectorCtrl::onSleep()
{
   if (mMessageVector)
      detach();
   Parent::onSleep();
}

void GuiMessageVectorCtrl::parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent)
{
   Parent::parentResized(oldParentExtent, newParentExtent);
   // Every message is wrapped again for the new width.
   if (MessageVector* vector = mMessageVector)
   {
      // The local pointer is needed because detach clears mMessageVector.
      detach();
      attach(vector);
   }
}

// ---------------------------------------------------------------------------------------------
// Layout

S32 GuiMessageVectorCtrl::rowHeight() const
{
   GuiControlProfile* profile = mProfile;
   GFont* font = profile ? profile->mFont.getObject() : nullptr;
   // At least 1, even with a negative lineSpacing, because rendering and hit testing divide by
   // this height.
   return getMax(font ? S32(font->getHeight()) + mLineSpacing : 1, 1);
}

void GuiMessageVectorCtrl::findSpecialFromLine(const UTF16* text, U32 length, SpecialMarkers& markers) const
{
   U32 schemeLengths[MaxAllowedMatches];
   bool any = false;
   for (U32 i = 0; i < MaxAllowedMatches; i++)
   {
      // An entry longer than MaxMatchLength is compared by its first MaxMatchLength characters
      // only.
      schemeLengths[i] = getMin(U32(Platform::strlen(mAllowedMatches[i])), MaxMatchLength);
      any |= schemeLengths[i] != 0;
   }
   if (!any)
      return;
   U32 position = 0;
   while (position < length)
   {
      // The earliest occurrence of any scheme; at one place the lower entry wins.
      S32 type = -1;
      U32 start = position;
      for (; start < length && type < 0; start++)
         for (U32 i = 0; i < MaxAllowedMatches && type < 0; i++)
            if (schemeLengths[i] && matchesScheme(text, length, start, mAllowedMatches[i], schemeLengths[i]))
               type = S32(i);
      if (type < 0)
         return;
      // The for loop advanced start once more after the match was found; this takes that step
      // back.
      start--;
      U32 end = start;
      while (end < length && !isBlank(text[end]))
         end++;
      markers.specials.push_back({type, S32(start), S32(end) - 1});
      position = end;
   }
}

// Splits the text at newlines first, then cuts each row that is too wide, working in place on the
// growing list. The newline itself belongs to no row: "ab\ncd" gives 0 .. 1 and 3 .. 4. Empty text
// still yields one row, 0 .. -1, so every message has at least one row.
void GuiMessageVectorCtrl::createLineWrapping(const UTF16* text, U32 length, LineWrapping& wrapping) const
{
   Vector<LineWrapping::SEPair>& pairs = wrapping.startEndPairs;
   S32 start = 0;
   for (U32 i = 0; i < length; i++)
      if (text[i] == '\n')
      {
         pairs.push_back({start, S32(i) - 1});
         start = S32(i) + 1;
      }
   pairs.push_back({start, S32(length) - 1});

   GuiControlProfile* profile = mProfile;
   GFont* font = profile->mFont;
   S32 width = mBounds.extent.x;
   for (U32 i = 0; i < pairs.size(); i++)
   {
      // The first row has the full width; all later ones, including those after a newline, lose
      // the indent.
      if (i == 1)
         width = mBounds.extent.x - mLineContinuedIndex;
      // A copy, because the insert below may move the array and pair.end is still needed after
      // pairs[i].end changes.
      const LineWrapping::SEPair pair = pairs[i];
      const U32 count = U32(pair.end - pair.start + 1);
      // A row of one character is accepted at any width, as it can't be cut further.
      if (pair.start >= pair.end || S32(font->getStrNWidthPrecise(text + pair.start, count)) <= width)
         continue;
      const U32 fits = font->getBreakPos(text + pair.start, count, U32(getMax(width, 0)), false);
      // When nothing fits, one character is taken anyway so that the remainder keeps shrinking.
      const S32 lastFitting = pair.start + (fits ? S32(fits) - 1 : 0);
      S32 breakAt = lastFitting;
      // Walks back to a blank, which stays at the end of the upper row. For "hello world" with 8
      // characters fitting, it goes from index 7 to the space at 5, giving rows 0 .. 5 and 6 ..
      // 10.
      while (breakAt > pair.start && text[breakAt] != ' ' && text[breakAt] != '\t')
         breakAt--;
      // No blank was found after the row's first character, so the word is cut at the last
      // character that fits.
      if (breakAt == pair.start)
         breakAt = lastFitting;
      pairs[i].end = breakAt;
      // The remainder becomes the next pair, so the following pass measures it and cuts it again
      // if needed.
      pairs.insert(i + 1, {breakAt + 1, pair.end});
   }
}

// Cuts each row into plain and special runs. Row 0 .. 13 with a special at 4 .. 11 becomes plain 0
// .. 3, special 4 .. 11 and plain 12 .. 13. A special wrapped over two rows gives one element in
// each with the same reference, so both parts count as the same link.
void GuiMessageVectorCtrl::createLineElement(const LineWrapping& wrapping, const SpecialMarkers& markers,
                                             LineElement& element) const
{
   const Vector<SpecialMarkers::Special>& specials = markers.specials;
   for (const LineWrapping::SEPair& pair : wrapping.startEndPairs)
   {
      element.rowFirstElement.push_back(element.elements.size());
      S32 start = pair.start;
      const S32 end = pair.end;
      // Cut the row at every special that overlaps what is left of it, in special order.
      for (;;)
      {
         S32 overlapping = -1;
         for (U32 s = 0; s < specials.size() && overlapping < 0; s++)
            if (start <= end && specials[s].start <= end && specials[s].end >= start)
               overlapping = S32(s);
         if (overlapping < 0)
         {
            // An empty row lands here too and gets one element with end < start, so each row owns
            // at least one element.
            element.elements.push_back({-1, start, end});
            break;
         }
         const SpecialMarkers::Special& special = specials[U32(overlapping)];
         if (special.start > start)
            element.elements.push_back({-1, start, special.start - 1});
         const S32 specialStart = getMax(special.start, start);
         element.elements.push_back({overlapping, specialStart, getMin(end, special.end)});
         // The special reaches the row's end or runs on into the next row, so no plain text is
         // left here.
         if (end <= special.end)
            break;
         start = special.end + 1;
      }
   }
}

// Expects wrappings to be complete for every message from `from` on. Messages of 2, 1 and 3 rows
// start at rows 0, 2 and 3, and the total is 6.
void GuiMessageVectorCtrl::updateRows(U32 from)
{
   // Messages before `from` keep their rows: an append costs the same at any length.
   S32 row = 0;
   if (from > 0)
   {
      const U32 before = from - 1;
      row = mLineElements[before].physicalLineStart + S32(mLineWrappings[before].startEndPairs.size());
   }
   for (U32 i = from; i < mLineElements.size(); i++)
   {
      mLineElements[i].physicalLineStart = row;
      row += S32(mLineWrappings[i].startEndPairs.size());
   }
   mRowCount = U32(row);
   // An empty log keeps the height of one row.
   resize(mBounds.point, Point2I(mBounds.extent.x, getMax(1, S32(mRowCount)) * rowHeight()));
}

void GuiMessageVectorCtrl::lineInserted(U32 index)
{
   MessageVector* vector = mMessageVector;
   // An index equal to the size is an append; anything beyond it would leave a gap in the arrays.
   if (!vector || index >= vector->getNumLines() || index > mLineElements.size())
      return;
   GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
   // Measured before the layout changes, since updateRows moves the bottom edge. It is false
   // without a scroll parent, which also guards the use of scroll at the end.
   const bool bottomVisible =
      scroll && mBounds.point.y + mBounds.extent.y <= scroll->getContentOrigin().y + scroll->getContentExtent().y;

   UTF16* text = createUTF16string(reinterpret_cast<const UTF8*>(vector->getLine(index).message));
   const U32 length = utf16StrLen(text);
   // All three arrays get their entry first, so the references taken below stay valid while the
   // steps fill them. The element takes ownership of text.
   mSpecialMarkers.insert(index, SpecialMarkers());
   mLineWrappings.insert(index, LineWrapping());
   mLineElements.insert(index, LineElement{0, text, Vector<TextElement>(), Vector<U32>()});
   findSpecialFromLine(text, length, mSpecialMarkers[index]);
   createLineWrapping(text, length, mLineWrappings[index]);
   // Needs both earlier results: the rows to cut and the specials to cut them at.
   createLineElement(mLineWrappings[index], mSpecialMarkers[index], mLineElements[index]);

   updateRows(index);
   if (bottomVisible)
      scroll->moveContentTo(0, 2147483647);
}

void GuiMessageVectorCtrl::lineDeleted(U32 index)
{
   if (index >= mLineElements.size())
      return;
   // Freed before the erase, which would lose the only pointer to it.
   delete[] mLineElements[index].text;
   mLineElements.erase(index);
   mLineWrappings.erase(index);
   mSpecialMarkers.erase(index);
   updateRows(index);
}

void GuiMessageVectorCtrl::vectorDeletion()
{
   mMessageVector = nullptr;
   updateRows(0);
}

// ---------------------------------------------------------------------------------------------
// Drawing

U32 GuiMessageVectorCtrl::lineOfRow(S32 row) const
{
   // A binary search that keeps the answer in low .. high - 1. With first rows 0, 2 and 3, row 2
   // ends at message 1. A row past the end gives the last message, and an empty list gives 0, so
   // callers must check for that themselves.
   U32 low = 0;
   U32 high = mLineElements.size();
   while (high - low > 1)
   {
      const U32 middle = (low + high) / 2;
      if (mLineElements[middle].physicalLineStart <= row)
         low = middle;
      else
         high = middle;
   }
   return low;
}

void GuiMessageVectorCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   Parent::onRender(offset, updateRect);
   GuiControlProfile* profile = mProfile;
   GFont* font = profile ? profile->mFont.getObject() : nullptr;
   if (!mMessageVector || !font || mLineElements.empty())
      return;
   const S32 h = rowHeight();
   const S32 fontHeight = S32(font->getHeight());
   const S32 updateTop = updateRect.point.y;
   const S32 updateBottom = updateRect.point.y + updateRect.extent.y;
   // Bounded by the size of the profile's colour table, whatever script puts in the field.
   const U32 maxColorIndex = U32(mClamp(mMaxColorIndex, 0, GuiControlProfile::FontColorCount - 1));
   // Subtracting the font height starts a little early, so a row only partly inside the update
   // rectangle isn't missed.
   const S32 firstRow = getMax(0, (updateTop - offset.y - fontHeight) / h);
   ColorF saved;
   // The modulation colour is shared drawing state: it is saved here and put back after the loops.
   dglGetBitmapModulation(&saved);
   for (U32 line = lineOfRow(firstRow); line < mLineElements.size(); line++)
   {
      const LineElement& message = mLineElements[line];
      // First rows ascend with the message index, so no later message can be visible either.
      if (offset.y + message.physicalLineStart * h > updateBottom)
         break;
      // Each message starts from the profile's colour, so a colour code never leaks into the next
      // message.
      ColorF current = profile->mFontColor.toColorF();
      const U32 rows = message.rowFirstElement.size();
      for (U32 r = 0; r < rows; r++)
      {
         const S32 y = offset.y + (message.physicalLineStart + S32(r)) * h;
         if (y > updateBottom)
            break;
         // Rows above the update rectangle of a message that reaches into it are drawn too,
         // wholly clipped: their colour codes carry into the rows that show.
         S32 x = offset.x + (r ? mLineContinuedIndex : 0);
         // The last row has no successor, so its elements run to the end of the list.
         const U32 last = r + 1 < rows ? message.rowFirstElement[r + 1] : message.elements.size();
         for (U32 e = message.rowFirstElement[r]; e < last; e++)
         {
            const TextElement& element = message.elements[e];
            // Marks an empty row, whose single element has nothing to draw.
            if (element.end < element.start)
               break;
            const U32 count = U32(element.end - element.start + 1);
            const UTF16* chars = message.text + element.start;
            if (element.specialReference < 0)
            {
               dglSetBitmapModulation(current);
               dglSetTextAnchorColor(profile->mFontColor.toColorF());
               x += S32(dglDrawTextN(font, Point2I(x, y), chars, count, profile->mFontColors, maxColorIndex));
               // Keeps the colour the text ended in for the next plain run, even on another row.
               // Specials don't touch current, so text after a link resumes the colour it had
               // before.
               dglGetBitmapModulation(&current);
               continue;
            }
            dglSetBitmapModulation(mSpecialColor.toColorF());
            const S32 width = S32(dglDrawTextN(font, Point2I(x, y), chars, count));
            const S32 underline = y + S32(font->getBaseline()) + 1;
            dglDrawLine(x, underline, x + width, underline, mSpecialColor);
            x += width;
         }
      }
   }
   dglSetBitmapModulation(saved);
}

// ---------------------------------------------------------------------------------------------
// Mouse

void GuiMessageVectorCtrl::findSpecialFromCoord(const Point2I& point, S32* line, S32* special)
{
   *line = -1;
   *special = -1;
   GuiControlProfile* profile = mProfile;
   GFont* font = profile ? profile->mFont.getObject() : nullptr;
   if (mLineElements.empty() || !font || point.x < 0 || point.y < 0 || point.x >= mBounds.extent.x ||
       point.y >= mBounds.extent.y)
      return;
   // The point is inside the bounds here, so the row can't be negative.
   const S32 row = point.y / rowHeight();
   const U32 index = lineOfRow(row);
   const LineElement& message = mLineElements[index];
   const U32 r = U32(row - message.physicalLineStart);
   // lineOfRow returns the nearest message even for a row outside it, so the row is checked
   // against the message's own rows.
   if (row < message.physicalLineStart || r >= message.rowFirstElement.size())
      return;
   S32 width = 0;
   if (r > 0)
   {
      // The indent of a continuation row belongs to no element.
      if (point.x < mLineContinuedIndex)
         return;
      width = mLineContinuedIndex;
   }
   const U32 last = r + 1 < message.rowFirstElement.size() ? message.rowFirstElement[r + 1] : message.elements.size();
   for (U32 e = message.rowFirstElement[r]; e < last; e++)
   {
      const TextElement& element = message.elements[e];
      if (element.end < element.start)
         break;
      width += S32(font->getStrNWidth(message.text + element.start, U32(element.end - element.start + 1)));
      // Widths add up from the left, so the first element whose right edge passes the point is the
      // one hit. Over plain text the line is set but the special stays -1, so callers have to test
      // the special.
      if (width > point.x)
      {
         *line = S32(index);
         *special = element.specialReference;
         return;
      }
   }
}

void GuiMessageVectorCtrl::onMouseDown(const GuiEvent& event)
{
   mouseUnlock();
   mMouseDown = true;
   // Remembers what was pressed; onMouseUp compares it with what lies under the release.
   findSpecialFromCoord(globalToLocalCoord(event.mousePoint), &mMouseSpecialLine, &mMouseSpecialRef);
}

void GuiMessageVectorCtrl::onMouseUp(const GuiEvent& event)
{
   mouseUnlock();
   // A release whose press went elsewhere is ignored.
   if (!mMouseDown)
      return;
   S32 line;
   S32 special;
   findSpecialFromCoord(globalToLocalCoord(event.mousePoint), &line, &special);
   // Special indices restart at 0 in every message, so the line has to match as well.
   const bool same = special != -1 && line == mMouseSpecialLine && special == mMouseSpecialRef;
   mMouseDown = false;
   mMouseSpecialLine = -1;
   mMouseSpecialRef = -1;
   if (!same)
      return;
   const LineElement& message = mLineElements[U32(line)];
   const SpecialMarkers::Special& marker = mSpecialMarkers[U32(line)].specials[U32(special)];
   // Both ends are inclusive. An eight-character link gives count 8 and a buffer of 28 bytes.
   const U32 count = U32(marker.end - marker.start + 1);
   // The special's characters as UTF-8: at most three bytes each, the terminator, and the
   // converter's margin of three bytes.
   const U32 size = count * 3 + 4;
   // The link sits in the middle of the message without a terminator, so it is copied out to get
   // one.
   UTF16* chars = new UTF16[count + 1];
   Platform::memcpy(chars, message.text + marker.start, count * sizeof(UTF16));
   chars[count] = 0;
   char* url = new char[size];
   convertUTF16toUTF8(chars, reinterpret_cast<UTF8*>(url), size);
   delete[] chars;
   // The script may change the log, so message and marker aren't used after this call.
   Con::executef(this, 2, "urlClickCallback", url);
   delete[] url;
}

// ---------------------------------------------------------------------------------------------
// Script methods

ConsoleMethod(GuiMessageVectorCtrl, attach, bool, 3, 3)
{
   MessageVector* vector = nullptr;
   // The lookup fails for a missing object as well as for one that isn't a MessageVector.
   if (!Sim::findObject(argv[2], vector))
   {
      Con::errorf("Could not find MessageVector: %s", argv[2]);
      return false;
   }
   return object->attach(vector);
}

ConsoleMethod(GuiMessageVectorCtrl, detach, void, 2, 2)
{
   // Checked here so that script gets this warning instead of the one in detach.
   if (!object->isAttached())
   {
      Con::warnf("GuiMessageVectorCtrl: double detach");
      return;
   }
   object->detach();
}
