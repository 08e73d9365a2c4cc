// GuiMessageVectorCtrl: a chat log view of a MessageVector. Each message is word-wrapped to the
// control's width with continuation rows indented by "lineContinuedIndex"; colour codes in the
// text are honoured and carry over from row to row of one message; words that start with an
// allowed scheme followed by "://" (matched in lower case) are specials: drawn underlined in
// "matchColor" and reported to script by "urlClickCallback" when pressed and released on.
//
// The view keeps its layout in step through the vector's spectator notices: each inserted
// message is wrapped and cut into elements once and cached (UTF-16 text, character indices,
// ends inclusive), so appending costs the same at any length and drawing only walks the
// messages that meet the update rectangle (all rows of each, so colour codes carry on into rows
// below a row scrolled out of view). The height is always max(1, rows) x row height; inside a
// GuiScrollCtrl the view follows new lines while its bottom was visible.
#pragma once

#include "gui/core/guiControl.h"
#include "gui/utility/messageVector.h"

class GuiMessageVectorCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   static const U32 MaxAllowedMatches = 16;
   /// Longest scheme name matched, in characters.
   static const U32 MaxMatchLength = 496;

   struct LineWrapping
   {
      struct SEPair
      {
         S32 start;
         S32 end; ///< inclusive; end < start for an empty row
      };
      Vector<SEPair> startEndPairs; ///< one per row
   };
   struct SpecialMarkers
   {
      struct Special
      {
         S32 specialType; ///< index into "allowedMatches"
         S32 start;
         S32 end; ///< inclusive
      };
      Vector<Special> specials;
   };
   /// One run of characters drawn alike.
   struct TextElement
   {
      S32 specialReference; ///< -1 for plain text, else index into the message's specials
      S32 start;
      S32 end; ///< inclusive
   };
   struct LineElement
   {
      S32 physicalLineStart;        ///< the message's first row among all rows
      UTF16* text;                  ///< the message as drawn (owned)
      Vector<TextElement> elements; ///< every row's elements, rows in order
      Vector<U32> rowFirstElement;  ///< row r runs from rowFirstElement[r] to the next row's first
   };

   GuiMessageVectorCtrl();
   ~GuiMessageVectorCtrl() override;
   DECLARE_CONOBJECT(GuiMessageVectorCtrl);
   static void registerFields();

   virtual void lineInserted(U32 index);
   virtual void lineDeleted(U32 index);
   virtual void vectorDeletion();

   void onRemove() override;
   bool onWake() override;
   void onSleep() override;
   void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;

   /// False for no vector or a control that is not awake.
   bool attach(MessageVector* vector);
   void detach();
   bool isAttached() const { return mMessageVector != nullptr; }

   /// The message and special under a control-local point; -1, -1 when none.
   void findSpecialFromCoord(const Point2I& point, S32* line, S32* special);
   U32 getRowCount() const { return mRowCount; }
   const LineWrapping& getWrapping(U32 line) const { return mLineWrappings[line]; }
   const SpecialMarkers& getSpecials(U32 line) const { return mSpecialMarkers[line]; }
   const LineElement& getElements(U32 line) const { return mLineElements[line]; }

private:
   static void spectatorCallback(void* key, MessageVector::MessageCode code, U32 index);
   S32 rowHeight() const;
   void findSpecialFromLine(const UTF16* text, U32 length, SpecialMarkers& markers) const;
   void createLineWrapping(const UTF16* text, U32 length, LineWrapping& wrapping) const;
   void createLineElement(const LineWrapping& wrapping, const SpecialMarkers& markers, LineElement& element) const;
   /// Every message's first row from `from` on, the row total and the control's height.
   void updateRows(U32 from);
   /// The message holding the row (the last whose first row is at or above it).
   U32 lineOfRow(S32 row) const;

   SimObjectPtr<MessageVector> mMessageVector;
   bool mMouseDown = false;
   S32 mMouseSpecialLine = -1;
   S32 mMouseSpecialRef = -1;
   Vector<LineWrapping> mLineWrappings;
   Vector<SpecialMarkers> mSpecialMarkers;
   Vector<LineElement> mLineElements;
   U32 mRowCount = 0;

   S32 mLineSpacing = 0;
   S32 mLineContinuedIndex = 10;
   StringTableEntry mAllowedMatches[MaxAllowedMatches];
   ColorI mSpecialColor;
   S32 mMaxColorIndex = 9;
};
