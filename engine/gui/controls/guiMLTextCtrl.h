// GuiMLTextCtrl: multi-line text with inline markup. The text is UTF-16 and carries tags between
// "<" and ">": fonts, colours, shadows, links, bitmaps that text flows around, justification,
// margins, clipped runs with an ellipsis, tab stops, highlighted lines and named scroll
// targets. reflow turns the text into lines of positioned text pieces (atoms) and placed
// bitmaps, sets the control's height to the content and reports it to script ("onResize").
//
// Layout records come from one arena emptied at each reflow; fonts and bitmaps come from a
// second arena and live until the control sleeps. The text may come from peers or files:
// font and bitmap names pass the path check and numbers from tags are clamped, so no tag can
// reach outside the working directory or overflow the layout's arithmetic. Script runs from the
// text only as "onURL" with a link's target as a plain argument.
//
// GuiMLTextEditCtrl (guiMLTextEditCtrl.h) is the editable variant.
#pragma once

#include "audio/audioDataBlock.h"
#include "core/dataChunker.h"
#include "core/stringBuffer.h"
#include "dgl/gFont.h"
#include "gui/core/guiControl.h"

/// The text without the markup tags and control characters, cut to size - 1 bytes (the body
/// of the script function StripMLControlChars).
void stripMLControlChars(const char* text, char* result, U32 size);

class GuiMLTextCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   struct Font
   {
      UTF16* face; ///< owned copy in the resource arena
      U32 faceLen;
      U32 size;
      ResourceHandle<GFont> fontRes;
      Font* next;
   };
   struct Bitmap
   {
      UTF16* name;
      U32 nameLen;
      TextureHandle bitmapHandle;
      Bitmap* next;
   };
   struct LineTag
   {
      U32 id;
      S32 y;
      LineTag* next;
   };
   struct URL
   {
      bool mouseDown;
      U32 textStart;
      U32 len;
      bool noUnderline;
   };
   struct Style
   {
      ColorI color;
      ColorI shadowColor;
      ColorI linkColor;
      ColorI linkColorHL;
      Point2I shadowOffset;
      Font* font;
      bool used; ///< an atom refers to it: a change copies it first
      Style* next; ///< the style below on the stack
   };
   struct Atom
   {
      U32 textStart;
      U32 len;
      S32 xStart;
      S32 yStart;
      S32 width;
      U32 baseLine;
      U32 descent;
      Style* style;
      bool isClipped; ///< "..." follows the piece
      URL* url;
      Atom* next;
   };
   struct Line
   {
      S32 y;
      S32 height;
      S32 divStyle; ///< 0 none
      U32 textStart;
      U32 len;
      Atom* atomList;
      Line* next;
   };
   struct Blocker
   {
      S32 x;
      S32 y;
      S32 width;
      S32 height;
      Blocker* nextBlocker; ///< kept in increasing x
   };
   struct BitmapRef : Blocker
   {
      Bitmap* bitmap;
      BitmapRef* next;
   };

   enum Justification
   {
      JustifyLeft = 0,
      JustifyRight = 1,
      JustifyCenter = 2,
   };

   /// Largest value a number in a tag takes; larger ones are clamped to it (and the negative
   /// likewise), so positions and sizes stay far from overflow.
   static const S32 MaxTagNumber = 8388607;

   GuiMLTextCtrl();
   ~GuiMLTextCtrl() override;
   DECLARE_CONOBJECT(GuiMLTextCtrl);
   static void registerFields();

   /// Rebuilds the layout of the whole text.
   virtual void reflow();

   // Layout resources.
   Font* allocFont(const UTF16* face, U32 faceLen, U32 size);
   Bitmap* allocBitmap(const UTF16* name, U32 nameLen);
   void addLineTag(U32 id);
   void freeResources();

   // Text.
   void setText(const char* text, U32 length);
   void addText(const char* text, U32 length, bool reformat);
   /// Clamps to 0..length: true when the position had to be clamped.
   bool setCursorPosition(S32 position);
   const char* getText();
   U32 getTextLength() const { return mTextBuffer.length(); }
   void setAlpha(F32 alpha) { mAlpha = alpha; }

   // Script-facing scroll operations (nothing when the parent is not a scroll control).
   void scrollToTag(U32 id);
   void scrollToTop();
   void scrollToBottom();

   // Hit tests in control coordinates; both reflow first when the layout is stale.
   Atom* findHitAtom(Point2I localPoint);
   S32 getTextPosition(Point2I localPoint);
   /// The cursor's rectangle in control coordinates and the colour it is drawn in.
   void getCursorPositionAndColor(Point2I& cursorTop, Point2I& cursorBottom, ColorI& color);
   void scrollCursorVisible();

   // GuiControl overrides.
   bool onAdd() override;
   void afterInspectorApply() override;
   bool onWake() override;
   void onSleep() override;
   void onPreRender() override;
   void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;
   const char* getScriptValue() override { return getText(); }
   void setScriptValue(const char* value) override;

   // What tests and the editor read of the layout.
   const Line* getLineList() const { return mLineList; }
   const BitmapRef* getBitmapRefList() const { return mBitmapRefList; }
   const StringBuffer& getTextBuffer() const { return mTextBuffer; }
   bool isDirty() const { return mDirty; }
   void setDirty() { mDirty = true; }
   S32 getCursorPosition() const { return mCursorPosition; }
   bool isSelectionActive() const { return mSelectionActive; }
   S32 getSelectionStart() const { return mSelectionStart; }
   S32 getSelectionEnd() const { return mSelectionEnd; }
   void setSelection(S32 start, S32 end);

protected:
   /// The line holding the cursor: the first whose text end is at or after it; null without lines.
   Line* findCursorLine() const;
   /// Copies the selection (both ends included) to the clipboard as UTF-8.
   void copySelectionToClipboard();
   /// The parent as a scroll control, or null.
   class GuiScrollCtrl* getScrollParent() const;

   bool mIsEditCtrl = false;
   U32* mTabStops = nullptr;
   U32 mTabStopCount = 0;
   U32 mCurTabStop = 0;
   F32 mAlpha = 1.0f;
   DataChunker mViewChunker;
   DataChunker mResourceChunker;
   Line* mLineList = nullptr;
   Bitmap* mBitmapList = nullptr;
   BitmapRef* mBitmapRefList = nullptr;
   Font* mFontList = nullptr;
   LineTag* mTagList = nullptr;
   bool mDirty = true;

   // Layout state of the reflow under way.
   S32 mLeftMargin = 0;
   S32 mRightMargin = 0; ///< an x position
   S32 mCurJustify = JustifyLeft;
   S32 mCurDiv = 0;
   S32 mCurY = 0;
   S32 mCurClipX = 0; ///< 0 none
   Atom* mLineAtoms = nullptr;
   Atom** mLineAtomPtr = nullptr;
   Atom* mEmitAtoms = nullptr;
   Atom** mEmitAtomPtr = nullptr;
   Blocker mSentinel{};
   Blocker* mBlockList = nullptr;
   U32 mScanPos = 0;
   S32 mCurX = 0;
   U32 mLineInsert = 0; ///< text start of the current line
   S32 mMaxY = 0;
   URL* mCurURL = nullptr;
   Style* mCurStyle = nullptr;
   Line** mLineListTail = nullptr;

   S32 mCursorPosition = 0;
   StringBuffer mTextBuffer;
   S32 mMaxBufferSize = -1;
   StringTableEntry mInitialText;
   bool mSelectionActive = false;
   S32 mSelectionStart = 0;
   S32 mSelectionEnd = 0;
   bool mVertMoveAnchorValid = false;
   S32 mVertMoveAnchor = 0;
   S32 mSelectionAnchor = 0;
   Point2I mSelectionAnchorDropped;
   URL* mHitURL = nullptr;
   S32 mLineSpacingPixels = 2;
   bool mAllowColorChars = false;
   SimObjectPtr<AudioProfile> mDeniedSound; ///< played by the editor when an insertion does not fit
   /// The "deniedSound" field's own slot. It stays null: the field's setter and getter go
   /// through mDeniedSound, and code that reads or copies field slots directly (a copy made
   /// from a named parent) finds no pointer it could leave dangling.
   AudioProfile* mDeniedSoundSlot = nullptr;

private:
   // Layout steps.
   void resetLayout();
   Style* makeStyleCopy(const Style& from);
   /// The current style, copied first when an atom already uses it.
   Style* writableStyle();
   bool scanTag();
   void emitTextRun();
   void processEmitAtoms();
   /// Fits waiting atoms into a room of the width; the number placed.
   U32 fitAtoms(S32 width);
   U32 fitClippedAtoms(S32 width);
   void placeAtom(Atom* atom);
   /// Places a chain of fitted atoms on the line from mCurX, shifted by the spare width of the
   /// room as the current justification asks.
   void placeJustified(Atom* placed, S32 spare);
   Atom* splitAtom(Atom* atom, U32 keep);
   void emitNewLine(U32 textPos);
   void placeBitmap(Bitmap* bitmap, bool belowBitmaps);
   void insertBlocker(Blocker* blocker, Blocker* before);
   void setLeftMargin(S32 value);
   void setRightMargin(S32 value);
   void setClip(S32 width);
   void setTabStops(U32 start, U32 end);
   void finishLayout();

   static bool setDeniedSoundField(ConsoleObject* object, const char* data);
   static const char* getDeniedSoundField(ConsoleObject* object, const char* data);

   // Drawing.
   void drawAtomText(bool selected, U32 start, U32 end, Atom* atom, Line* line, Point2I offset);
   /// The colour of an unselected piece of the atom.
   static ColorI atomColor(const Atom& atom);
   bool isOverSameLink(const GuiEvent& event);
};
