// DbgFileView: the source pane of the script debugger, whose logic is script talking to the
// telnet debugger. One row per line of a script file (tabs as three spaces, carriage returns
// dropped); a 12-pixel margin shows breakable lines ("-") and breakpoints ("#"), then the stop
// marker ("=>"), then the text at 44 pixels. A margin press asks the scripts to set or remove
// a breakpoint; the text can be selected, searched without case, and the variable under the
// mouse is reported to the scripts for watching.
//
// File names come from the debuggee through the scripts: a file is read only through the
// resource manager's stream, by the stream's own length.
#pragma once

#include "gui/containers/guiArrayCtrl.h"

#include <string>
#include <vector>

class DbgFileView : public GuiArrayCtrl
{
   typedef GuiArrayCtrl Parent;

public:
   struct Line
   {
      bool breakable = false;
      bool breakpoint = false;
      std::string text;
   };

   static constexpr S32 MarginWidth = 12;
   static constexpr S32 TextLeft = 44;
   static constexpr U32 MaxNameLength = 255;

   DbgFileView();
   DECLARE_CONOBJECT(DbgFileView);

   bool onWake() override;
   void onPreRender() override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;

   bool open(const char* fileName);
   void setCurrentLine(S32 line, bool stopHere);
   /// "<stop file>\t<stop line>".
   std::string getCurrentLine() const;
   void clearBreakPositions();
   void setBreakPosition(S32 line);
   void setBreak(S32 line);
   void removeBreak(S32 line);
   bool findString(const char* text);

   const std::vector<Line>& getLines() const { return mLines; }
   S32 getHighlightStart() const { return mHighlightStart; }
   S32 getHighlightEnd() const { return mHighlightEnd; }
   S32 getFindLine() const { return mFindLine; }
   const std::string& getVariable() const { return mVariable; }
   bool isSelecting() const { return mSelecting; }
   /// Splits text into display lines: a final piece without a line feed counts when not empty.
   static std::vector<Line> splitLines(const char* text, U32 length);

private:
   void updateCellSize();
   /// Scrolls inside the parent so that the line (1-based) shows, then selects its row.
   void scrollToLine(S32 line);
   /// The character of a row under a local x position, -1 past the line's end.
   S32 charAt(S32 row, S32 x) const;
   S32 textWidth(const char* text, U32 length) const;
   /// Finds the variable under a canvas point into mVariable; false when none.
   bool findVariableAt(const Point2I& canvasPoint);
   Line* line(S32 oneBased);
   /// Keeps the highlight inside the selected row's line.
   void clampHighlight();

   std::vector<Line> mLines;
   StringTableEntry mFileName = nullptr;
   StringTableEntry mStopFile = nullptr;
   S32 mStopLine = -1;
   bool mSelecting = false;
   S32 mAnchor = 0;
   S32 mHighlightStart = -1;
   S32 mHighlightEnd = -1;
   std::string mVariable;
   S32 mVariableStart = 0;
   S32 mVariableEnd = 0;
   std::string mFindText;
   S32 mFindLine = -1;
   /// The variable last sent to "DbgSetCursorWatch"; "" after "" was sent.
   std::string mWatchSent;
};
