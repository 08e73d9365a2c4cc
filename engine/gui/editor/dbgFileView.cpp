/*
 * Keeps a script file as display lines and draws them with break marks, a stop marker and a
 * highlight. A successful open replaces the lines and resets the search and highlight, while the
 * console methods at the end let scripts set the marks and the stop line. Searching, dragging and
 * double presses share one highlight, a half-open character range within the selected row. Each
 * frame the name under the mouse is looked up again, and a change is passed to the scripts while a
 * stop line is set.
 */
#include "gui/editor/dbgFileView.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "dgl/dgl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiTypes.h"
#include "platform/platform.h"

#include <algorithm>
#include <cctype>

IMPLEMENT_CONOBJECT(DbgFileView);

namespace
{
constexpr U32 MeasuredChars = 512; ///< only this much of a line is measured for the mouse
constexpr S32 TabSpaces = 3;

// The colon keeps a name such as $Pref::Width in one piece; the U8 cast is needed because isalnum
// is undefined for negative char values.
bool isIdentifierChar(char c) { return std::isalnum(U8(c)) || c == '_' || c == ':'; }

/// The first position at or after from where needle matches without case; -1 when none.
S32 findWithoutCase(const std::string& haystack, S32 from, const std::string& needle)
{
   // The start is clamped to the string, so a position past its end searches an empty range and
   // gives -1.
   const auto it = std::search(haystack.begin() + std::min<size_t>(size_t(getMax(from, 0)), haystack.size()),
                               haystack.end(), needle.begin(), needle.end(),
                               [](char a, char b) { return std::tolower(U8(a)) == std::tolower(U8(b)); });
   return it == haystack.end() ? -1 : S32(it - haystack.begin());
}
} // namespace

DbgFileView::DbgFileView() { mSize.set(1, 0); }

std::vector<DbgFileView::Line> DbgFileView::splitLines(const char* text, U32 length)
{
   // "a\n\nb" gives three lines, the middle one empty, while "a\n" gives one, as nothing is left
   // over after the last line feed.
   std::vector<Line> lines;
   std::string current;
   for (U32 i = 0; i < length; i++)
   {
      const char c = text[i];
      if (c == '\n')
      {
         lines.push_back(Line{false, false, current});
         current.clear();
      }
      else if (c == '\t')
         current.append(TabSpaces, ' ');
      else if (c != '\r')
         current.push_back(c);
   }
   if (!current.empty())
      lines.push_back(Line{false, false, current});
   return lines;
}

bool DbgFileView::open(const char* fileName)
{
   if (!fileName || !*fileName)
      return false;
   // The file already shown is not read again, so its break marks, highlight and search position
   // stay.
   if (mFileName && Platform::stricmp(mFileName, fileName) == 0)
      return true;
   Stream* stream = ResourceManager ? ResourceManager->openStream(fileName) : nullptr;
   if (!stream)
   {
      Con::printf("DbgFileView: unable to open file %s.", fileName);
      return false;
   }
   std::string text(stream->getStreamSize(), '\0');
   // An empty file counts as read and gives no rows.
   const bool read = text.empty() || stream->read(U32(text.size()), &text[0]);
   ResourceManager->closeStream(stream);
   if (!read)
   {
      Con::printf("DbgFileView: unable to open file %s.", fileName);
      return false;
   }
   // Members change only from here on, so a file that fails to open or read leaves the previous
   // one on show. The new lines start without break marks.
   mLines = splitLines(text.data(), U32(text.size()));
   // The name is interned, which lets onRenderCell compare mStopFile with it by pointer.
   mFileName = StringTable->insert(fileName, true);
   mHighlightStart = mHighlightEnd = -1;
   mFindLine = -1;
   mSelectedCell.set(-1, -1);
   updateCellSize();
   setSize(Point2I(1, S32(mLines.size())));
   return true;
}

S32 DbgFileView::textWidth(const char* text, U32 length) const
{
   GFont* font = mFont;
   if (!font || !length)
      return 0;
   const std::string part(text, length);
   return S32(font->getStrWidth(part.c_str()));
}

void DbgFileView::updateCellSize()
{
   S32 widest = 0;
   for (const Line& line : mLines)
      widest = getMax(widest, textWidth(line.text.c_str(), U32(line.text.size())));
   GFont* font = mFont;
   // A widest line of 200 pixels and a font height of 14 give cells of 244 by 16; without a font
   // they are 44 by 2.
   mCellSize.set(getMax(widest + TextLeft, 1), (font ? S32(font->getHeight()) : 0) + 2);
}

bool DbgFileView::onWake()
{
   if (!Parent::onWake())
      return false;
   mVariable.clear();
   mSelecting = false;
   // Measured again on waking, because a file opened while mFont was empty got only the fallback
   // cell size.
   updateCellSize();
   setSize(Point2I(1, S32(mLines.size())));
   return true;
}

DbgFileView::Line* DbgFileView::line(S32 oneBased)
{
   // Row numbers from scripts start at 1. Null for a number outside the file lets the break mark
   // methods ignore it. The pointer is good until mLines is replaced.
   return oneBased >= 1 && oneBased <= S32(mLines.size()) ? &mLines[U32(oneBased - 1)] : nullptr;
}

void DbgFileView::scrollToLine(S32 n)
{
   GuiControl* parent = getParent();
   if (!parent || n < 1 || n > S32(mLines.size()))
      return;
   const S32 r = mCellSize.y;
   const S32 top = mBounds.point.y + r * (n - 1);
   const S32 parentHeight = parent->getExtent().y;
   if (top < 0 || top >= parentHeight - r)
   {
      S32 y = -(r * (n - 5));
      y = getMax(y, parentHeight - mBounds.extent.y);
      // This clamp comes last so that content shorter than the parent stays at the top, where the
      // previous clamp would give a positive y.
      y = getMin(y, 0);
      resize(Point2I(mBounds.point.x, y), mBounds.extent);
   }
   setSelectedCell(Point2I(0, n - 1));
}

void DbgFileView::setCurrentLine(S32 lineNumber, bool stopHere)
{
   // With stopHere the shown file and the line become the stop position, and a negative line
   // removes the marker. Without it the view just scrolls and the marker stays where it was.
   if (stopHere)
   {
      mStopFile = mFileName;
      mStopLine = lineNumber;
      mHighlightStart = mHighlightEnd = -1;
      if (lineNumber < 0)
         return;
   }
   // A line past the end is recorded as the stop line; there is no row to scroll to.
   if (line(lineNumber))
      scrollToLine(lineNumber);
}

std::string DbgFileView::getCurrentLine() const
{
   return std::string(mStopFile ? mStopFile : "") + "\t" + std::to_string(mStopLine);
}

void DbgFileView::clearBreakPositions()
{
   for (Line& l : mLines)
      l.breakable = l.breakpoint = false;
}

void DbgFileView::setBreakPosition(S32 n)
{
   if (Line* l = line(n))
      l->breakable = true;
}

void DbgFileView::setBreak(S32 n)
{
   if (Line* l = line(n))
      l->breakpoint = true;
}

void DbgFileView::removeBreak(S32 n)
{
   if (Line* l = line(n))
      l->breakpoint = false;
}

bool DbgFileView::findString(const char* text)
{
   if (!text || !*text)
      return false;
   // Cut before the comparison below, so that repeating an overlong search still matches the
   // stored text.
   const std::string wanted(text, getMin<size_t>(Platform::strlen(text), MaxNameLength));
   S32 startLine = 0, startChar = 0;
   // The same text again, in any case, goes on one character after the highlight's start, so "aa"
   // in "aaa" is found at 0 and then at 1. If a press has cleared the highlight, -1 + 1 restarts
   // at the line's first character.
   if (mFindLine >= 0 && Platform::stricmp(wanted.c_str(), mFindText.c_str()) == 0)
   {
      startLine = mFindLine;
      startChar = mHighlightStart + 1;
   }
   else
      mFindLine = -1;
   mFindText = wanted;
   for (S32 i = startLine; i < S32(mLines.size()); i++)
   {
      const S32 at = findWithoutCase(mLines[U32(i)].text, i == startLine ? startChar : 0, wanted);
      if (at < 0)
         continue;
      mFindLine = i;
      scrollToLine(i + 1);
      // Set here as well because scrollToLine returns before selecting when there is no parent.
      mSelectedCell.set(0, i);
      mHighlightStart = at;
      mHighlightEnd = at + S32(wanted.size());
      return true;
   }
   // The search does not wrap; after a miss the next call starts at the top of the file.
   mHighlightStart = mHighlightEnd = -1;
   mFindLine = -1;
   mSelectedCell.set(-1, -1);
   return false;
}

// ---------------------------------------------------------------------------------------------
// Mouse

S32 DbgFileView::charAt(S32 row, S32 x) const
{
   if (row < 0 || row >= S32(mLines.size()))
      return -1;
   const std::string& text = mLines[U32(row)].text;
   // Finds the first character whose right edge lies beyond x. With 7-pixel characters, x = 60 is
   // 16 pixels into the text, and the prefix widths 7, 14, 21 give character 2. An x left of the
   // text gives character 0 on a line that is not empty.
   const U32 count = getMin<U32>(U32(text.size()), MeasuredChars);
   for (U32 c = 0; c < count; c++)
      if (textWidth(text.c_str(), c + 1) > x - TextLeft)
         return S32(c);
   return -1;
}

bool DbgFileView::findVariableAt(const Point2I& canvasPoint)
{
   mVariable.clear();
   const Point2I cell = cellAt(canvasPoint);
   if (!isValidCell(cell))
      return false;
   const Point2I local = globalToLocalCoord(canvasPoint);
   const S32 c = charAt(cell.y, local.x);
   if (c < 0)
      return false;
   const std::string& text = mLines[U32(cell.y)].text;
   S32 start = c;
   // Walks left to the $ or % that begins a name and gives up at any other non-identifier
   // character. In "%obj.name" the mouse over "obj" finds %obj, but over "name" the dot ends the
   // walk.
   while (start >= 0 && text[U32(start)] != '$' && text[U32(start)] != '%')
   {
      if (!isIdentifierChar(text[U32(start)]))
         return false;
      start--;
   }
   if (start < 0)
      return false;
   // The end is exclusive: in "x = %count;" the range is 4 to 10.
   S32 end = start + 1;
   while (end < S32(text.size()) && isIdentifierChar(text[U32(end)]))
      end++;
   mVariable = text.substr(U32(start), getMin<size_t>(size_t(end - start), MaxNameLength));
   mVariableStart = start;
   mVariableEnd = end;
   return true;
}

void DbgFileView::onPreRender()
{
   setUpdate();
   GuiCanvas* canvas = getRoot();
   const bool found = canvas && findVariableAt(canvas->getCursorPos());
   if (found && mStopLine >= 0)
   {
      // Sent on a change of name, not on every frame the mouse rests on it.
      if (mVariable != mWatchSent)
      {
         mWatchSent = mVariable;
         Con::executef(2, "DbgSetCursorWatch", mVariable.c_str());
      }
      return;
   }
   // "" is sent once after a name, not every frame: the scripts may not define the function.
   if (!mWatchSent.empty())
   {
      mWatchSent.clear();
      Con::executef(2, "DbgSetCursorWatch", "");
   }
}

void DbgFileView::clampHighlight()
{
   // Needed after a script callback, which may have opened another file or moved the selection.
   const S32 row = mSelectedCell.y;
   if (row < 0 || row >= S32(mLines.size()) || mHighlightStart < 0)
   {
      mHighlightStart = mHighlightEnd = -1;
      return;
   }
   const S32 length = S32(mLines[U32(row)].text.size());
   mHighlightStart = mClamp(mHighlightStart, 0, length);
   mHighlightEnd = mClamp(mHighlightEnd, mHighlightStart, length);
}

void DbgFileView::onMouseDown(const GuiEvent& event)
{
   if (!mActive)
   {
      Parent::onMouseDown(event);
      return;
   }
   const Point2I local = globalToLocalCoord(event.mousePoint);
   const Point2I cell = cellAt(event.mousePoint);
   if (!isValidCell(cell))
      return;
   SimObjectUse use(this);
   // A margin press returns before the parent sees it, so the selection stays. It leaves the mark
   // alone too: the scripts answer through setBreak or removeBreak. Row 0 is sent as line "1".
   if (local.x <= MarginWidth)
   {
      const Line& l = mLines[U32(cell.y)];
      if (l.breakable)
         Con::executef(this, 2, l.breakpoint ? "onRemoveBreakPoint" : "onSetBreakPoint",
                       std::to_string(cell.y + 1).c_str());
      return;
   }
   // Taken before the parent handles the press and can move the selection; a double press counts
   // only on a cell that was already selected.
   const Point2I previous = mSelectedCell;
   Parent::onMouseDown(event);
   // Handling the press may run scripts that delete this control, so nothing more is touched once
   // it is unregistered.
   if (!isRegistered())
      return;
   mHighlightStart = mHighlightEnd = -1;
   if (event.mouseClickCount > 1 && previous == cell && findVariableAt(event.mousePoint))
   {
      // Copied because the script may cause another lookup that overwrites the members.
      const std::string variable = mVariable;
      const S32 start = mVariableStart, end = mVariableEnd;
      Con::executef(this, 2, "onSetWatch", variable.c_str());
      if (!isRegistered())
         return;
      mHighlightStart = start;
      mHighlightEnd = end;
      clampHighlight();
      return;
   }
   const S32 c = charAt(cell.y, local.x);
   if (c < 0)
      return;
   mouseLock();
   setFirstResponder();
   mAnchor = c;
   mSelecting = true;
}

void DbgFileView::onMouseDragged(const GuiEvent& event)
{
   if (!mActive)
   {
      Parent::onMouseDragged(event);
      return;
   }
   const S32 row = mSelectedCell.y;
   // The row is checked again, since the file may have been replaced during the drag.
   if (!mSelecting || row < 0 || row >= S32(mLines.size()))
      return;
   const S32 length = S32(mLines[U32(row)].text.size());
   const S32 c = charAt(row, globalToLocalCoord(event.mousePoint).x);
   if (c < 0)
   {
      // Past the end of the text the selection runs to the line's end; onRenderCell clamps the
      // extra 1.
      mHighlightStart = mAnchor;
      mHighlightEnd = length + 1;
   }
   else if (c < mAnchor)
   {
      // The anchor character stays selected in both directions: from anchor 5, dragging to 2 gives
      // 2 to 6 and dragging to 8 gives 5 to 9.
      mHighlightStart = c;
      mHighlightEnd = mAnchor + 1;
   }
   else
   {
      mHighlightStart = mAnchor;
      mHighlightEnd = c + 1;
   }
}

void DbgFileView::onMouseUp(const GuiEvent& event)
{
   if (!mActive)
   {
      Parent::onMouseUp(event);
      return;
   }
   mouseUnlock();
   mSelecting = false;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void DbgFileView::onRenderCell(Point2I offset, Point2I cell, bool selected, bool)
{
   GuiControlProfile* profile = mProfile;
   GFont* font = mFont;
   if (!profile || !font || cell.y < 0 || cell.y >= S32(mLines.size()))
      return;
   const Line& l = mLines[U32(cell.y)];
   const S32 x = offset.x, y = offset.y;
   auto text = [&](S32 at, const char* string, const ColorI& colour) {
      dglSetBitmapModulation(colour.toColorF());
      dglDrawText(font, Point2I(at, y), string);
   };
   if (l.breakpoint)
      text(x + 4, "#", profile->mFontColorHL);
   else if (l.breakable)
      text(x + 4, "-", profile->mFontColor);
   if (mStopFile && mStopFile == mFileName && mStopLine == cell.y + 1)
      text(x + 12, "=>", profile->mFontColorHL);
   // The fill is drawn before the line's text, which would otherwise be covered.
   if (selected)
   {
      const S32 rowHeight = mCellSize.y;
      if (mHighlightStart < 0)
         dglDrawRectFill(RectI(x + 42, y - 3, mCellSize.x + 4, rowHeight + 6), profile->mFillColorHL);
      else
      {
         // The range is measured within the line: a highlight past its end stops there.
         const U32 length = U32(l.text.size());
         // Both edges are widths of the text before them. With 7-pixel characters, a highlight of
         // 5 to 9 fills from x + 79 to x + 109.
         const S32 from = textWidth(l.text.c_str(), getMin<U32>(U32(mHighlightStart), length));
         const S32 to = textWidth(l.text.c_str(), getMin<U32>(U32(getMax(mHighlightEnd, 0)), length));
         dglDrawRectFill(Point2I(x + TextLeft + from, y - 3), Point2I(x + TextLeft + to + 2, y + rowHeight + 3),
                         profile->mFillColorHL);
      }
   }
   text(x + TextLeft, l.text.c_str(), l.breakpoint ? profile->mFontColorHL : profile->mFontColor);
   // Ends the colour set by the text lambda, so it does not tint what is drawn next.
   dglClearBitmapModulation();
}

// ---------------------------------------------------------------------------------------------
// Console methods

ConsoleMethod(DbgFileView, open, bool, 3, 3) { return object->open(argv[2]); }

ConsoleMethod(DbgFileView, setCurrentLine, void, 4, 4)
{
   // Takes a non-zero number or "true" in any case as the flag.
   object->setCurrentLine(Platform::atoi(argv[2]), Platform::atoi(argv[3]) != 0 || !Platform::stricmp(argv[3], "true"));
}

ConsoleMethod(DbgFileView, getCurrentLine, const char*, 2, 2)
{
   const std::string text = object->getCurrentLine();
   // The local string dies on return, so the console gets a copy.
   return Con::getReturnCopy(text.c_str(), U32(text.size()));
}

ConsoleMethod(DbgFileView, clearBreakPositions, void, 2, 2) { object->clearBreakPositions(); }

ConsoleMethod(DbgFileView, setBreakPosition, void, 3, 3) { object->setBreakPosition(Platform::atoi(argv[2])); }

ConsoleMethod(DbgFileView, setBreak, void, 3, 3) { object->setBreak(Platform::atoi(argv[2])); }

ConsoleMethod(DbgFileView, removeBreak, void, 3, 3) { object->removeBreak(Platform::atoi(argv[2])); }

ConsoleMethod(DbgFileView, findString, bool, 3, 3) { return object->findString(argv[2]); }
