// GuiMLTextCtrl: fields, text, resources and the layout (reflow). Drawing, the mouse, keys and
// the script interface are in guiMLTextCtrlInput.cpp.
#include "gui/controls/guiMLTextCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/stringEscape.h"
#include "core/unicode.h"
#include "gui/controls/guiDeniedSound.h"
#include "gui/containers/guiScrollCtrl.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

#include <new>

// Turns marked-up UTF-16 text into positioned lines, text atoms and bitmaps, ready for drawing.
// Changes to text or size only set mDirty; onPreRender then runs reflow, which scans the buffer
// once, character by character. Text runs wait in the mEmitAtoms queue until a newline, tab,
// layout tag or the end of the text makes processEmitAtoms fit them between the blockers, and
// emitNewLine closes each finished line. Layout records live in mViewChunker and are dropped at
// the start of a reflow, while fonts and bitmaps live in mResourceChunker until freeResources.
// Atoms refer to the text by offset and to styles by pointer, so a style that an atom uses must
// not be changed.
IMPLEMENT_CONOBJECT(GuiMLTextCtrl);

namespace
{
const S32 SentinelHeight = 8388607;
// Bounds font face names as well as bitmap names, counted in UTF-16 units.
const U32 MaxBitmapNameLength = 255;
// Applies to font tags only: a tag with a size outside 1 to this value is left as plain text. The
// profile's own font size is not held to it.
const U32 MaxFontSize = 64;
/// Distinct fonts one control makes until it sleeps: each font tag of a text (which may come
/// from a peer) could otherwise make a new font and its glyph sheets.
const U32 MaxFonts = 64;

UTF16 lowerAscii(UTF16 c) { return c >= 'A' && c <= 'Z' ? UTF16(c + ('a' - 'A')) : c; }

/// The keyword's length when the text at pos starts with it (ASCII, ignoring case), else 0.
U32 matchKeyword(const UTF16* text, U32 length, U32 pos, const char* keyword)
{
   // Only the text is lowered, so keywords must be passed in lower case or they can never match.
   U32 i = 0;
   for (; keyword[i]; i++)
      if (pos + i >= length || lowerAscii(text[pos + i]) != UTF16(keyword[i]))
         return 0;
   return i;
}

/// The length of the argument at pos: it runs up to the first newline, ':' or '>' and counts
/// only when that character is `end` and the run is not empty; 0 otherwise.
U32 scanArgument(const UTF16* text, U32 length, U32 pos, UTF16 end)
{
   U32 i = pos;
   while (i < length && text[i] != '\n' && text[i] != ':' && text[i] != '>')
      i++;
   if (i >= length || text[i] != end)
      return 0;
   return i - pos;
}

/// A decimal integer (an optional '-' and digits, read up to the first other character),
/// clamped to +-MaxTagNumber.
S32 parseNumber(const UTF16* text, U32 len)
{
   U32 i = 0;
   const bool negative = len > 0 && text[0] == '-';
   if (negative)
      i++;
   S64 value = 0;
   // Clamping at each digit, not after the loop, keeps the running value small, so a very long row
   // of digits cannot overflow the S64.
   for (; i < len && text[i] >= '0' && text[i] <= '9'; i++)
      value = getMin<S64>(value * 10 + (text[i] - '0'), GuiMLTextCtrl::MaxTagNumber);
   return S32(negative ? -value : value);
}

/// RRGGBB or RRGGBBAA; false for another length or a digit that is not hexadecimal.
bool parseColor(const UTF16* text, U32 len, ColorI& color)
{
   if (len != 6 && len != 8)
      return false;
   // Alpha starts at 255 and is overwritten only by the eight-digit form: "ff8000" gives 255, 128,
   // 0, 255.
   U8 channels[4] = {0, 0, 0, 255};
   for (U32 c = 0; c < len / 2; c++)
   {
      const S32 high = hexDigit(text[2 * c]);
      const S32 low = hexDigit(text[2 * c + 1]);
      if (high < 0 || low < 0)
         return false;
      channels[c] = U8(high * 16 + low);
   }
   color.set(channels[0], channels[1], channels[2], channels[3]);
   return true;
}

/// A UTF-16 name as UTF-8 into the buffer; false when it does not fit.
bool nameToUTF8(const UTF16* name, U32 len, char* buffer, U32 size)
{
   // The name is a run inside a longer text with no terminator of its own, so it is copied and
   // ended with a zero before the conversion.
   UTF16 units[MaxBitmapNameLength + 1];
   if (len > MaxBitmapNameLength)
      return false;
   for (U32 i = 0; i < len; i++)
      units[i] = name[i];
   units[len] = 0;
   convertUTF16toUTF8(units, reinterpret_cast<UTF8*>(buffer), size);
   return true;
}

// Font and bitmap records need their own copy of the name, because they outlast the text it was
// read from: setText replaces the buffer but keeps the loaded resources.
UTF16* copyUnits(DataChunker& arena, const UTF16* text, U32 len)
{
   UTF16* copy = static_cast<UTF16*>(arena.alloc(S32((len + 1) * sizeof(UTF16))));
   for (U32 i = 0; i < len; i++)
      copy[i] = text[i];
   copy[len] = 0;
   return copy;
}
} // namespace

GuiMLTextCtrl::GuiMLTextCtrl() : mInitialText(StringTable->insert(""))
{
   mActive = true;
   mDeniedSound = GuiDeniedSound::findDefault();
}

// The value is stored through GuiDeniedSound::set; returning false tells the field system not to
// write the raw data into the slot as well.
bool GuiMLTextCtrl::setDeniedSoundField(ConsoleObject* object, const char* data)
{
   GuiDeniedSound::set(static_cast<GuiMLTextCtrl*>(object)->mDeniedSound, data, "GuiMLTextCtrl");
   return false;
}

const char* GuiMLTextCtrl::getDeniedSoundField(ConsoleObject* object, const char*)
{
   return GuiDeniedSound::get(static_cast<GuiMLTextCtrl*>(object)->mDeniedSound);
}

GuiMLTextCtrl::~GuiMLTextCtrl()
{
   mCursorPosition = 0;
   mSelectionActive = false;
   freeResources();
}

void GuiMLTextCtrl::registerFields()
{
   Parent::registerFields();
   addField("lineSpacing", TypeS32, Offset(mLineSpacingPixels, GuiMLTextCtrl));
   addField("allowColorChars", TypeBool, Offset(mAllowColorChars, GuiMLTextCtrl));
   // Compared with the byte length of the UTF-8 input, so text outside ASCII reaches the limit
   // with fewer characters.
   addField("maxChars", TypeS32, Offset(mMaxBufferSize, GuiMLTextCtrl));
   addProtectedField("deniedSound", TypeAudioProfilePtr, Offset(mDeniedSoundSlot, GuiMLTextCtrl), &setDeniedSoundField,
                     &getDeniedSoundField);
   // Holds the starting text only. setText and addText change mTextBuffer and leave this field as
   // it was.
   addField("text", TypeCaseString, Offset(mInitialText, GuiMLTextCtrl));
}

bool GuiMLTextCtrl::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Text that was set before the object was registered wins over the field.
   if (mTextBuffer.length() == 0 && *mInitialText)
      setText(mInitialText, U32(Platform::strlen(mInitialText)));
   return true;
}

// Unlike onAdd, this replaces whatever text is showing, so an edit to the field is seen at once.
// An empty field leaves the current text alone.
void GuiMLTextCtrl::afterInspectorApply()
{
   Parent::afterInspectorApply();
   if (*mInitialText)
      setText(mInitialText, U32(Platform::strlen(mInitialText)));
}

bool GuiMLTextCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // onSleep freed the fonts and the layout that used them, so both must be built again before
   // drawing.
   mDirty = true;
   return true;
}

void GuiMLTextCtrl::onSleep()
{
   freeResources();
   Parent::onSleep();
}

// Laying out here rather than in each setter means that several changes between two frames cost
// one reflow.
void GuiMLTextCtrl::onPreRender()
{
   if (mDirty)
      reflow();
}

void GuiMLTextCtrl::parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent)
{
   Parent::parentResized(oldParentExtent, newParentExtent);
   // Line breaks, percentage margins and the sentinel's position all depend on the width, which
   // the parent's resize may have changed.
   mDirty = true;
}

// ---- Text -------------------------------------------------------------------------------

void GuiMLTextCtrl::setText(const char* text, U32 length)
{
   // Longer text is cut to the limit here, whereas addText refuses it outright.
   if (length > U32(mMaxBufferSize))
      length = U32(mMaxBufferSize);
   // The buffer's set takes no length, so the text is copied to give it a terminator at the right
   // place.
   char* copy = new char[length + 1];
   Platform::memcpy(copy, text, length);
   copy[length] = 0;
   mTextBuffer.set(reinterpret_cast<const UTF8*>(copy));
   delete[] copy;
   // The old cursor and selection are offsets into the replaced text and could lie past the end of
   // the new one.
   mCursorPosition = 0;
   mSelectionActive = false;
   mDirty = true;
   if (GuiScrollCtrl* scroll = getScrollParent())
      scroll->moveContentTo(0, 0);
}

void GuiMLTextCtrl::addText(const char* text, U32 length, bool reformat)
{
   if (length >= U32(mMaxBufferSize))
      return;
   char* copy = new char[length + 1];
   Platform::memcpy(copy, text, length);
   copy[length] = 0;
   mTextBuffer.append(reinterpret_cast<const UTF8*>(copy));
   delete[] copy;
   // Without reformat the old layout stays in use: its offsets still hold because text was only
   // added at the end. The new text appears after something else sets mDirty.
   if (!reformat)
      return;
   mCursorPosition = 0;
   mSelectionActive = false;
   mDirty = true;
   if (GuiScrollCtrl* scroll = getScrollParent())
      scroll->moveContentTo(0, 0);
}

// Returns true when the position was clamped or is the end of the text. With 5 characters, 4 gives
// false, 5 gives true and stays 5, 9 gives true and becomes 5, and -1 gives true and becomes 0.
bool GuiMLTextCtrl::setCursorPosition(S32 position)
{
   const S32 length = S32(mTextBuffer.length());
   if (position >= 0 && position < length)
   {
      mCursorPosition = position;
      return false;
   }
   mCursorPosition = position < 0 ? 0 : length;
   return true;
}

const char* GuiMLTextCtrl::getText()
{
   return mTextBuffer.length() ? reinterpret_cast<const char*>(mTextBuffer.getPtr8()) : "";
}

void GuiMLTextCtrl::setScriptValue(const char* value)
{
   setText(value, U32(Platform::strlen(value)));
}

void GuiMLTextCtrl::setSelection(S32 start, S32 end)
{
   mSelectionActive = true;
   mSelectionStart = start;
   mSelectionEnd = end;
}

// Looks at the direct parent only and gives null when that is not a GuiScrollCtrl, so callers test
// the result.
GuiScrollCtrl* GuiMLTextCtrl::getScrollParent() const
{
   return dynamic_cast<GuiScrollCtrl*>(getParent());
}

// ---- Resources --------------------------------------------------------------------------

GuiMLTextCtrl::Font* GuiMLTextCtrl::allocFont(const UTF16* face, U32 faceLen, U32 size)
{
   // The search comes before the limit check, so a font already held is still found when the
   // control is full. The lengths are compared first, which keeps memcmp inside both names.
   for (Font* font = mFontList; font; font = font->next)
      if (font->size == size && font->faceLen == faceLen && Platform::memcmp(font->face, face, faceLen * sizeof(UTF16)) == 0)
         return font;
   U32 fontCount = 0;
   for (Font* font = mFontList; font; font = font->next)
      fontCount++;
   // One UTF-16 unit becomes at most three UTF-8 bytes, so the longest name and its terminator
   // fit.
   char name[MaxBitmapNameLength * 3 + 4];
   if (!nameToUTF8(face, faceLen, name, sizeof(name)))
      return nullptr;
   if (fontCount >= MaxFonts)
   {
      Con::errorf("GuiMLTextCtrl::allocFont - refused font '%s': the control already holds %u fonts", name, MaxFonts);
      return nullptr;
   }
   // The face may come from a peer's text and reaches a cache file name.
   if (!Platform::isSafePath(name))
   {
      Con::errorf("GuiMLTextCtrl::allocFont - refused font '%s': %s", name, Platform::unsafePathReason(name));
      return nullptr;
   }
   ResourceHandle<GFont> resource = GFont::create(name, size, Con::getVariable("$GUI::fontCacheDirectory"));
   if (resource.isNull())
      return nullptr;
   // The record is built in arena memory with placement new because it holds a resource handle;
   // freeResources must therefore run its destructor by hand.
   Font* font = new (mResourceChunker.alloc(sizeof(Font))) Font;
   font->face = copyUnits(mResourceChunker, face, faceLen);
   font->faceLen = faceLen;
   font->size = size;
   font->fontRes = resource;
   font->next = mFontList;
   mFontList = font;
   return font;
}

// Works like allocFont but without a limit on the count. A null result means the tag is consumed
// and no bitmap is placed.
GuiMLTextCtrl::Bitmap* GuiMLTextCtrl::allocBitmap(const UTF16* name, U32 nameLen)
{
   for (Bitmap* bitmap = mBitmapList; bitmap; bitmap = bitmap->next)
      if (bitmap->nameLen == nameLen && Platform::memcmp(bitmap->name, name, nameLen * sizeof(UTF16)) == 0)
         return bitmap;
   char fileName[MaxBitmapNameLength * 3 + 4];
   if (!nameToUTF8(name, nameLen, fileName, sizeof(fileName)))
      return nullptr;
   if (!Platform::isSafePath(fileName))
   {
      Con::errorf("GuiMLTextCtrl::allocBitmap - refused bitmap '%s': %s", fileName,
                  Platform::unsafePathReason(fileName));
      return nullptr;
   }
   TextureHandle texture(fileName, TexBitmap, true);
   if (texture.isNull())
      return nullptr;
   Bitmap* bitmap = new (mResourceChunker.alloc(sizeof(Bitmap))) Bitmap;
   bitmap->name = copyUnits(mResourceChunker, name, nameLen);
   bitmap->nameLen = nameLen;
   bitmap->bitmapHandle = texture;
   bitmap->next = mBitmapList;
   mBitmapList = bitmap;
   return bitmap;
}

void GuiMLTextCtrl::addLineTag(U32 id)
{
   // The first tag with an id keeps its position; later ones are reported and ignored.
   for (LineTag* tag = mTagList; tag; tag = tag->next)
      if (tag->id == id)
      {
         Con::warnf("GuiMLTextCtrl - can't add duplicate line tags!");
         return;
      }
   LineTag* tag = static_cast<LineTag*>(mViewChunker.alloc(sizeof(LineTag)));
   tag->id = id;
   tag->y = mCurY;
   tag->next = mTagList;
   mTagList = tag;
}

void GuiMLTextCtrl::freeResources()
{
   // Freeing the arena runs no destructors, so each record is destroyed first to release its
   // handle. The next pointer is read beforehand, while the record is still alive.
   for (Font* font = mFontList; font;)
   {
      Font* next = font->next;
      font->~Font();
      font = next;
   }
   for (Bitmap* bitmap = mBitmapList; bitmap;)
   {
      Bitmap* next = bitmap->next;
      bitmap->~Bitmap();
      bitmap = next;
   }
   mFontList = nullptr;
   mBitmapList = nullptr;
   mResourceChunker.freeBlocks();
   // Styles and bitmap references of the last layout point at the freed records.
   resetLayout();
   mDirty = true;
}

// ---- Layout -----------------------------------------------------------------------------

void GuiMLTextCtrl::resetLayout()
{
   mViewChunker.freeBlocks();
   mLineList = nullptr;
   mLineListTail = &mLineList;
   mBitmapRefList = nullptr;
   mTagList = nullptr;
   mHitURL = nullptr;
   mTabStops = nullptr;
   mTabStopCount = 0;
   mCurTabStop = 0;
   mLineAtoms = nullptr;
   mLineAtomPtr = &mLineAtoms;
   mEmitAtoms = nullptr;
   mEmitAtomPtr = &mEmitAtoms;
   mCurStyle = nullptr;
   mCurURL = nullptr;
}

// The copy also takes over the next link, so it sits at the same depth of the style stack unless
// the caller changes that link.
GuiMLTextCtrl::Style* GuiMLTextCtrl::makeStyleCopy(const Style& from)
{
   Style* style = static_cast<Style*>(mViewChunker.alloc(sizeof(Style)));
   *style = from;
   style->used = false;
   return style;
}

// Style tags must change styles through this. Once emitTextRun has marked a style as used, its
// atoms point at it, and an edit in place would restyle text already scanned. Several style tags
// in a row with no text between them share one record.
GuiMLTextCtrl::Style* GuiMLTextCtrl::writableStyle()
{
   if (mCurStyle->used)
      mCurStyle = makeStyleCopy(*mCurStyle); // keeps the same style below it on the stack
   return mCurStyle;
}

void GuiMLTextCtrl::reflow()
{
   resetLayout();
   // Cleared at the start, so that if the resize or the onResize script in finishLayout marks the
   // control dirty again, the request survives to the next frame.
   mDirty = false;
   mScanPos = 0;
   mCurY = 0;
   mCurX = 0;
   mLeftMargin = 0;
   mMaxY = 0;
   mLineInsert = 0;
   mRightMargin = mBounds.extent.x;
   mCurJustify = JustifyLeft;
   mCurDiv = 0;
   mCurClipX = 0;

   GuiControlProfile* profile = mProfile;
   Font* font = nullptr;
   if (profile && profile->mFontType)
   {
      UTF16 face[MaxBitmapNameLength + 1];
      const U32 faceLen = convertUTF8toUTF16(reinterpret_cast<const UTF8*>(profile->mFontType), face,
                                             MaxBitmapNameLength + 1);
      font = allocFont(face, faceLen, U32(getMax(profile->mFontSize, 0)));
   }
   // Every later step reads mCurStyle and its font, so without a font nothing is scanned and the
   // control gets an empty layout of height 0.
   if (!font)
   {
      finishLayout();
      return;
   }
   Style base{};
   base.color = profile->mFontColor;
   base.shadowColor = profile->mFontColor;
   base.linkColor = profile->mFontColors[4];
   base.linkColorHL = profile->mFontColors[5];
   base.shadowOffset.set(0, 0);
   base.font = font;
   // This base style is the bottom of the stack; its null next link is what stops a surplus spop
   // tag.
   mCurStyle = makeStyleCopy(base);
   mCurStyle->next = nullptr;

   // The sentinel is a blocker of no width at the control's right edge. It gives every walk over
   // the blockers a final limit, and emitNewLine never unlinks it, so the list is never empty.
   mSentinel.x = mBounds.extent.x;
   mSentinel.y = 0;
   mSentinel.width = 0;
   mSentinel.height = SentinelHeight;
   mSentinel.nextBlocker = nullptr;
   // Blockers of the previous layout were freed with mViewChunker, so the list must start again
   // from the sentinel before anything is placed.
   mBlockList = &mSentinel;

   const UTF16* text = mTextBuffer.getPtr();
   const U32 length = mTextBuffer.length();
   while (mScanPos < length)
   {
      const UTF16 c = text[mScanPos];
      if (c == '\n')
      {
         // Waiting text belongs to the line that ends here, so it must be placed before
         // emitNewLine closes that line.
         processEmitAtoms();
         emitNewLine(mScanPos);
         mCurDiv = 0;
         mScanPos++;
      }
      else if (c == '\t')
      {
         processEmitAtoms();
         // Tab stops are distances from the control's left edge. A stop that the text has already
         // passed moves nothing but is still used up; emitNewLine starts again from the first
         // stop.
         if (mCurTabStop < mTabStopCount)
         {
            if (S32(mTabStops[mCurTabStop]) > mCurX)
               mCurX = S32(mTabStops[mCurTabStop]);
            mCurTabStop++;
         }
         mScanPos++;
      }
      else if (c != '<' || !scanTag())
         emitTextRun();
   }
   processEmitAtoms();
   // The last line is closed even when it is empty, so empty text still gives one line and "abc\n"
   // gives two.
   emitNewLine(mScanPos);
   finishLayout();
}

void GuiMLTextCtrl::finishLayout()
{
   // Only the height follows the text; the width is the input of the layout and stays as it is.
   resize(mBounds.point, Point2I(mBounds.extent.x, mMaxY));
   SimObjectUse use(this);
   char width[16];
   char height[16];
   Platform::sprintf(width, sizeof(width), "%d", mBounds.extent.x);
   Platform::sprintf(height, sizeof(height), "%d", mMaxY);
   Con::executef(this, 3, "onResize", width, height);
   // The onResize script may have deleted the control, so this is asked before anything else is
   // done with it.
   if (isRegistered())
      scrollCursorVisible();
}

// Takes at least one character, so reflow always advances even when scanTag rejects a '<'. The
// atom is only queued here; its width and position are set when processEmitAtoms places it.
void GuiMLTextCtrl::emitTextRun()
{
   const UTF16* text = mTextBuffer.getPtr();
   const U32 length = mTextBuffer.length();
   const U32 start = mScanPos;
   U32 end = start + 1; // the first character may be a '<' that began no tag
   while (end < length && text[end] != '\t' && text[end] != '<' && text[end] != '\n')
      end++;
   // Moved on before the margin test, so text that has no room is skipped rather than scanned
   // again forever.
   mScanPos = end;
   if (mLeftMargin >= mRightMargin)
      return;
   Atom* atom = static_cast<Atom*>(mViewChunker.alloc(sizeof(Atom)));
   GFont* font = mCurStyle->font->fontRes;
   atom->textStart = start;
   atom->len = end - start;
   atom->xStart = 0;
   atom->yStart = 0;
   atom->width = 0;
   atom->baseLine = font->getBaseline();
   atom->descent = font->getDescent();
   atom->style = mCurStyle;
   atom->isClipped = false;
   atom->url = mCurURL;
   atom->next = nullptr;
   mCurStyle->used = true;
   *mEmitAtomPtr = atom;
   mEmitAtomPtr = &atom->next;
}

// Returns true with mScanPos just after the tag, or false with nothing changed, and reflow then
// shows the '<' as text. To keep that promise, each branch checks its arguments before it flushes
// atoms or edits a style.
bool GuiMLTextCtrl::scanTag()
{
   const UTF16* text = mTextBuffer.getPtr();
   const U32 length = mTextBuffer.length();
   const U32 at = mScanPos + 1; // just after the '<'
   U32 k;
   // A keyword ending in '>' is the whole tag; one ending in ':' takes an argument up to '>'.
   auto whole = [&](const char* keyword) { return (k = matchKeyword(text, length, at, keyword)) != 0; };
   auto finish = [&](U32 end) {
      mScanPos = end;
      return true;
   };
   U32 argLen;
   auto oneArg = [&](const char* keyword) {
      if (!whole(keyword))
         return false;
      argLen = scanArgument(text, length, at + k, '>');
      return argLen != 0;
   };
   const U32 arg = at; // arguments start at arg + k

   if (whole("br>"))
   {
      processEmitAtoms();
      emitNewLine(mScanPos);
      mCurDiv = 0;
      return finish(at + k);
   }
   if (whole("font:"))
   {
      const U32 faceLen = scanArgument(text, length, arg + k, ':');
      if (!faceLen)
         return false;
      const U32 sizeAt = arg + k + faceLen + 1;
      const U32 sizeLen = scanArgument(text, length, sizeAt, '>');
      if (!sizeLen)
         return false;
      const S32 size = parseNumber(text + sizeAt, sizeLen);
      if (size < 1 || size > S32(MaxFontSize))
         return false;
      // When the font cannot be had, the tag is still consumed and the text goes on in the current
      // font.
      if (Font* font = allocFont(text + arg + k, faceLen, U32(size)))
         writableStyle()->font = font;
      return finish(sizeAt + sizeLen + 1);
   }
   if (oneArg("tag:"))
   {
      addLineTag(U32(parseNumber(text + arg + k, argLen)));
      return finish(arg + k + argLen + 1);
   }
   static const char* const colorTags[] = {"color:", "shadowcolor:", "linkcolor:", "linkcolorhl:"};
   for (U32 i = 0; i < 4; i++)
   {
      if (!oneArg(colorTags[i]))
         continue;
      ColorI color;
      if (!parseColor(text + arg + k, argLen, color))
         return false;
      Style* style = writableStyle();
      ColorI* targets[] = {&style->color, &style->shadowColor, &style->linkColor, &style->linkColorHL};
      *targets[i] = color;
      return finish(arg + k + argLen + 1);
   }
   if (whole("shadow:"))
   {
      const U32 xLen = scanArgument(text, length, arg + k, ':');
      if (!xLen)
         return false;
      const U32 yAt = arg + k + xLen + 1;
      const U32 yLen = scanArgument(text, length, yAt, '>');
      if (!yLen)
         return false;
      writableStyle()->shadowOffset.set(parseNumber(text + arg + k, xLen), parseNumber(text + yAt, yLen));
      return finish(yAt + yLen + 1);
   }
   if (whole("bitmap"))
   {
      bool belowBitmaps = false;
      U32 nameAt = arg + k;
      if (nameAt < length && lowerAscii(text[nameAt]) == 'k')
      {
         belowBitmaps = true;
         nameAt++;
      }
      if (nameAt >= length || text[nameAt] != ':')
         return false;
      nameAt++;
      const U32 nameLen = scanArgument(text, length, nameAt, '>');
      if (!nameLen)
         return false;
      // Text before the bitmap is placed first, so that the bitmap is positioned from where that
      // text ends.
      processEmitAtoms();
      if (Bitmap* bitmap = allocBitmap(text + nameAt, nameLen))
         placeBitmap(bitmap, belowBitmaps);
      return finish(nameAt + nameLen + 1);
   }
   if (whole("spush>"))
   {
      Style* pushed = makeStyleCopy(*mCurStyle);
      pushed->next = mCurStyle;
      mCurStyle = pushed;
      return finish(at + k);
   }
   if (whole("spop>"))
   {
      // The bottom style is never popped. A popped one stays in the arena, since atoms may still
      // point at it.
      if (mCurStyle->next)
         mCurStyle = mCurStyle->next;
      return finish(at + k);
   }
   if (whole("sbreak>"))
   {
      processEmitAtoms();
      while (mBlockList != &mSentinel)
         emitNewLine(mScanPos);
      return finish(at + k);
   }
   static const char* const justTags[] = {"just:left>", "just:right>", "just:center>"};
   for (S32 i = 0; i < 3; i++)
      if (whole(justTags[i]))
      {
         // Tags that affect placement (justification, margins, clip, tab stops) flush the queue
         // first, so waiting text keeps the old setting. Style and link tags need no flush because
         // each atom carries its own style and url.
         processEmitAtoms();
         mCurJustify = i;
         return finish(at + k);
      }
   if (oneArg("a:"))
   {
      URL* url = static_cast<URL*>(mViewChunker.alloc(sizeof(URL)));
      url->mouseDown = false;
      url->textStart = arg + k;
      url->len = argLen;
      // The length test keeps the match inside the argument, as matchKeyword itself stops only at
      // the end of the whole text.
      url->noUnderline = argLen >= 8 && matchKeyword(text, length, arg + k, "gamelink") == 8;
      mCurURL = url;
      return finish(arg + k + argLen + 1);
   }
   if (whole("/a>"))
   {
      mCurURL = nullptr;
      return finish(at + k);
   }
   static const char* const marginTags[] = {"lmargin%:", "lmargin:", "rmargin%:", "rmargin:"};
   for (U32 i = 0; i < 4; i++)
   {
      if (!oneArg(marginTags[i]))
         continue;
      S32 value = parseNumber(text + arg + k, argLen);
      // The even entries of marginTags are the percentage forms: 25 in a control 640 wide gives
      // 160. The product is formed in 64 bits so that it cannot overflow before the division.
      if (i % 2 == 0)
         value = S32(S64(value) * mBounds.extent.x / 100);
      processEmitAtoms();
      if (i < 2)
         setLeftMargin(value);
      else
         setRightMargin(value);
      return finish(arg + k + argLen + 1);
   }
   if (oneArg("clip:"))
   {
      processEmitAtoms();
      setClip(parseNumber(text + arg + k, argLen));
      return finish(arg + k + argLen + 1);
   }
   if (whole("/clip>"))
   {
      processEmitAtoms();
      mCurClipX = 0;
      return finish(at + k);
   }
   if (oneArg("div:"))
   {
      mCurDiv = parseNumber(text + arg + k, argLen);
      return finish(arg + k + argLen + 1);
   }
   if (oneArg("tab:"))
   {
      processEmitAtoms();
      setTabStops(arg + k, arg + k + argLen);
      return finish(arg + k + argLen + 1);
   }
   return false;
}

void GuiMLTextCtrl::setLeftMargin(S32 value)
{
   // The margin stays at least one pixel inside the control: 500 in a control 300 wide becomes
   // 299. The comparison is unsigned, so a negative value also ends at the cap.
   const U32 cap = U32(getMax(mBounds.extent.x - 1, 0));
   const S32 margin = S32(getMin(U32(value), cap));
   // At the start of a line the position follows the margin in either direction; further along it
   // is only pushed right, so placed text is not overlapped.
   if (mCurX == mLeftMargin || mCurX < margin)
      mCurX = margin;
   mLeftMargin = margin;
}

void GuiMLTextCtrl::setRightMargin(S32 value)
{
   mRightMargin = value;
   if (mCurClipX && mCurClipX > mRightMargin)
      mCurClipX = mRightMargin;
}

void GuiMLTextCtrl::setClip(S32 width)
{
   // Stored as an absolute x, not a width: from x 40 with a right margin of 120, a clip of 100
   // ends at 120. A value of 0 means no clip.
   mCurClipX = width ? getMin(mCurX + width, mRightMargin) : 0;
}

void GuiMLTextCtrl::setTabStops(U32 start, U32 end)
{
   const UTF16* text = mTextBuffer.getPtr();
   // One more stop than there are commas. The loop below makes exactly that many entries, because
   // it also visits the end position and so counts an empty last number as 0: "50,,120" gives 50,
   // 0, 120, and "50," gives 50, 0.
   U32 count = 1;
   for (U32 i = start; i < end; i++)
      count += text[i] == ',';
   mTabStops = static_cast<U32*>(mViewChunker.alloc(S32(count * sizeof(U32))));
   mTabStopCount = 0;
   for (U32 i = start; i <= end; i++)
   {
      U32 numberEnd = i;
      while (numberEnd < end && text[numberEnd] != ',')
         numberEnd++;
      mTabStops[mTabStopCount++] = U32(getMax(parseNumber(text + i, numberEnd - i), 0));
      i = numberEnd;
   }
   mCurTabStop = 0;
}

// Empties the queue by filling the gaps between blockers from left to right, which relies on the
// list being ordered by x. In a control 300 wide with a bitmap from 100 to 150, a line offers the
// gaps 0 to 100 and 150 to 300. When the walk ends with text left over, the line is closed and the
// walk starts again below it.
void GuiMLTextCtrl::processEmitAtoms()
{
   // One failed walk is forgiven, since mCurX may simply have stood too far along the line;
   // emitNewLine takes it back to the left margin for another try.
   U32 emptySentinelWalks = 0;
   while (mEmitAtoms)
   {
      bool placedAny = false;
      for (Blocker* blocker = mBlockList; blocker && mEmitAtoms; blocker = blocker->nextBlocker)
      {
         if (mCurX < blocker->x)
         {
            S32 limit = getMin(blocker->x, mRightMargin);
            if (mCurClipX)
               limit = getMin(limit, mCurClipX);
            if (mCurX >= limit)
               break;
            placedAny |= fitAtoms(limit - mCurX) != 0;
            // Leaving before the jump past the blocker keeps mCurX at the end of the text, so the
            // next run continues on the same line.
            if (!mEmitAtoms)
               break;
         }
         else if (mCurX >= blocker->x + blocker->width)
            continue;
         mCurX = blocker->x + blocker->width;
      }
      if (!mEmitAtoms)
         break;
      // Nothing fits on an empty full-width line twice in a row: the rest cannot be placed.
      if (!placedAny && mBlockList == &mSentinel && ++emptySentinelWalks == 2)
      {
         mEmitAtoms = nullptr;
         mEmitAtomPtr = &mEmitAtoms;
         break;
      }
      emitNewLine(mScanPos);
   }
}

// The rest keeps the style, url and font metrics of the atom. The caller must link it into the
// queue and measure both parts.
GuiMLTextCtrl::Atom* GuiMLTextCtrl::splitAtom(Atom* atom, U32 keep)
{
   Atom* rest = static_cast<Atom*>(mViewChunker.alloc(sizeof(Atom)));
   *rest = *atom;
   rest->textStart = atom->textStart + keep;
   rest->len = atom->len - keep;
   atom->len = keep;
   return rest;
}

void GuiMLTextCtrl::placeAtom(Atom* atom)
{
   *mLineAtomPtr = atom;
   mLineAtomPtr = &atom->next;
}

// Takes over a chain of measured atoms and moves mCurX past them. The spare room is that of one
// gap, not of the whole line: with 40 spare, right-justified text starts 40 further on and centred
// text 20.
void GuiMLTextCtrl::placeJustified(Atom* placed, S32 spare)
{
   if (mCurJustify == JustifyRight)
      mCurX += spare;
   else if (mCurJustify == JustifyCenter)
      mCurX += spare / 2;
   for (Atom* atom = placed; atom;)
   {
      Atom* next = atom->next;
      atom->xStart = mCurX;
      mCurX += atom->width;
      // The atom moves to another list, so its link is cleared; next was read before for that
      // reason.
      atom->next = nullptr;
      placeAtom(atom);
      atom = next;
   }
}

// Moves as much of the queue as fits in room pixels to the current line and returns the number of
// atoms placed, 0 when the next one has to wait for another gap or line.
U32 GuiMLTextCtrl::fitAtoms(S32 room)
{
   if (mCurClipX)
      return fitClippedAtoms(room);
   const UTF16* text = mTextBuffer.getPtr();
   Atom* placed = nullptr;
   Atom** placedTail = &placed;
   U32 count = 0;
   S32 used = 0;
   while (mEmitAtoms && used < room)
   {
      Atom* atom = mEmitAtoms;
      GFont* font = atom->style->font->fontRes;
      const U32 breakPos = font->getBreakPos(text + atom->textStart, atom->len, U32(room - used), true);
      if (breakPos == 0)
         break;
      // A break that does not follow a space would cut a word. If the gap already holds an atom,
      // this one waits for the next gap; if it is the first, the word is cut, as it might not fit
      // anywhere else either.
      const bool insideWord = breakPos < atom->len && text[atom->textStart + breakPos - 1] != ' ';
      if (insideWord && count > 0)
         break;
      mEmitAtoms = atom->next;
      bool split = false;
      if (breakPos < atom->len)
      {
         // The rest goes back to the front of the queue to keep the reading order. The tail
         // pointer may now be out of date, which is harmless only because processEmitAtoms empties
         // the queue before anything is appended.
         Atom* rest = splitAtom(atom, breakPos);
         rest->next = mEmitAtoms;
         mEmitAtoms = rest;
         split = true;
      }
      atom->width = S32(font->getStrNWidthPrecise(text + atom->textStart, atom->len));
      atom->next = nullptr;
      *placedTail = atom;
      placedTail = &atom->next;
      used += atom->width;
      count++;
      if (split)
         break;
   }
   // The tail still points into an atom that is moving to the line; without this the next run
   // would be appended there and not to the queue.
   if (!mEmitAtoms)
      mEmitAtomPtr = &mEmitAtoms;

   placeJustified(placed, room - used);
   return count;
}

// Always empties the queue, so clipped text never wraps. With room for 100, a first atom of 60 and
// a second of 70, and dots 12 wide, the second has 40 left and is cut to fit 28. If none of its
// characters fit, it is dropped and the first is fitted again into 100 - 12 = 88 and carries the
// mark.
U32 GuiMLTextCtrl::fitClippedAtoms(S32 room)
{
   // Every waiting atom lies inside the clipped run: what does not fit is cut away, and one
   // ellipsis marks the cut.
   const UTF16* text = mTextBuffer.getPtr();
   static const UTF8 ellipsis[] = "...";
   Atom* placed = nullptr;
   Atom** placedTail = &placed;
   Atom* lastWhole = nullptr;
   S32 usedBeforeLastWhole = 0;
   bool clipped = false;
   U32 count = 0;
   S32 used = 0;
   while (mEmitAtoms)
   {
      Atom* atom = mEmitAtoms;
      mEmitAtoms = atom->next;
      atom->next = nullptr;
      GFont* font = atom->style->font->fontRes;
      const S32 avail = getMax(room - used, 0);
      if (!clipped && font->getBreakPos(text + atom->textStart, atom->len, U32(avail), false) == atom->len)
      {
         lastWhole = atom;
         usedBeforeLastWhole = used;
      }
      else if (!clipped)
      {
         clipped = true;
         const S32 dots = S32(font->getStrWidth(ellipsis));
         atom->len = font->getBreakPos(text + atom->textStart, atom->len, U32(getMax(avail - dots, 0)), false);
         if (atom->len == 0 && lastWhole)
         {
            // Nothing of this atom fits: the whole one before it makes room for the ellipsis.
            GFont* lastFont = lastWhole->style->font->fontRes;
            // Measured from where that atom starts, since its own width is given up and worked out
            // again. It is already in the placed chain, so it is changed in place.
            const S32 lastRoom = room - usedBeforeLastWhole - S32(lastFont->getStrWidth(ellipsis));
            lastWhole->len = lastFont->getBreakPos(text + lastWhole->textStart, lastWhole->len,
                                                   U32(getMax(lastRoom, 0)), false);
            used = usedBeforeLastWhole;
            lastWhole->width = S32(lastFont->getStrNWidthPrecise(text + lastWhole->textStart, lastWhole->len));
            used += lastWhole->width;
            lastWhole->isClipped = true;
            continue;
         }
         atom->isClipped = true;
      }
      else
         continue; // cut away after the ellipsis
      atom->width = S32(font->getStrNWidthPrecise(text + atom->textStart, atom->len));
      used += atom->width;
      *placedTail = atom;
      placedTail = &atom->next;
      count++;
   }
   // The queue is empty, so its tail must no longer point into a placed atom.
   mEmitAtomPtr = &mEmitAtoms;

   placeJustified(placed, getMax(room - used, 0));
   return count;
}

void GuiMLTextCtrl::emitNewLine(U32 textPos)
{
   // A clip lasts until the end of its line at most.
   mCurClipX = 0;
   Line* line = static_cast<Line*>(mViewChunker.alloc(sizeof(Line)));
   line->y = mCurY;
   line->divStyle = mCurDiv;
   // Used for a line without text; otherwise the atoms decide the height below.
   line->height = S32(mCurStyle->font->fontRes->getHeight());
   line->textStart = mLineInsert;
   line->len = textPos - mLineInsert;
   line->atomList = mLineAtoms;
   line->next = nullptr;
   if (mLineAtoms)
   {
      U32 baseLine = 0;
      U32 descent = 0;
      Atom* last = mLineAtoms;
      for (Atom* atom = mLineAtoms; atom; atom = atom->next)
      {
         baseLine = getMax(baseLine, atom->baseLine);
         descent = getMax(descent, atom->descent);
         last = atom;
      }
      line->height = S32(baseLine + descent);
      for (Atom* atom = mLineAtoms; atom; atom = atom->next)
         atom->yStart = line->y + S32(baseLine - atom->baseLine);
      // The line ends with its last atom, not at the scan position, which may already be past text
      // that wraps. For "ab\ncd" the first line covers offsets 0 to 2, and the second starts at 2
      // and so includes the newline.
      const U32 end = last->textStart + last->len;
      line->len = end - line->textStart;
      mLineInsert = end;
   }
   else
      mLineInsert = textPos;
   // A line always moves down, so blockers are passed and no loop that ends lines can stall.
   line->height = getMax(line->height, 1);
   *mLineListTail = line;
   mLineListTail = &line->next;
   mLineAtoms = nullptr;
   mLineAtomPtr = &mLineAtoms;

   mCurY += line->height;
   mCurX = mLeftMargin;
   mCurTabStop = 0;
   for (Blocker** link = &mBlockList; *link;)
   {
      Blocker* blocker = *link;
      if (blocker != &mSentinel && blocker->y + blocker->height <= mCurY)
         *link = blocker->nextBlocker;
      else
         link = &blocker->nextBlocker;
   }
   mMaxY = getMax(mMaxY, mCurY);
}

// The blocker before must be on the list, as the walk has no other end. Passing the blocker that
// closes the chosen gap keeps the list ordered by x.
void GuiMLTextCtrl::insertBlocker(Blocker* blocker, Blocker* before)
{
   Blocker** link = &mBlockList;
   while (*link != before)
      link = &(*link)->nextBlocker;
   blocker->nextBlocker = before;
   *link = blocker;
}

// Puts the bitmap into the first gap wide enough, on this line or a later one, and makes it a
// blocker that text flows around. mCurX is left alone; processEmitAtoms steps over the bitmap when
// it meets it.
void GuiMLTextCtrl::placeBitmap(Bitmap* bitmap, bool belowBitmaps)
{
   const S32 width = S32(bitmap->bitmapHandle.getWidth());
   const S32 height = S32(bitmap->bitmapHandle.getHeight());
   // The room between the margins, within the control: a wider bitmap is not shown (and a
   // right margin past the control's edge would leave no line where it fits).
   const S32 roomEnd = getMin(mRightMargin, mBounds.extent.x);
   // Also what lets the search below end: once the other blockers have passed, a new line offers
   // the full room, and the width is known to fit it.
   if (mLeftMargin >= mRightMargin || width > roomEnd - mLeftMargin)
      return;
   if (belowBitmaps)
      while (mBlockList != &mSentinel)
         emitNewLine(mScanPos);
   for (;;)
   {
      S32 candidate = mCurX;
      for (Blocker* blocker = mBlockList; blocker; blocker = blocker->nextBlocker)
      {
         const S32 gapEnd = getMin(blocker->x, mRightMargin);
         if (gapEnd - candidate >= width)
         {
            BitmapRef* ref = static_cast<BitmapRef*>(mViewChunker.alloc(sizeof(BitmapRef)));
            // Justification works within the gap: a bitmap 100 wide in a gap from 0 to 300 goes to
            // 0, 100 or 200 for left, centre or right.
            if (mCurJustify == JustifyRight)
               ref->x = gapEnd - width;
            else if (mCurJustify == JustifyCenter)
               ref->x = candidate + (gapEnd - candidate - width) / 2;
            else
               ref->x = candidate;
            ref->y = mCurY;
            ref->width = width;
            ref->height = height;
            ref->bitmap = bitmap;
            ref->next = mBitmapRefList;
            mBitmapRefList = ref;
            insertBlocker(ref, blocker);
            // The bitmap does not make its line taller, so its bottom edge is counted here;
            // otherwise one that reaches below the last line would be cut off by the control's
            // height.
            mMaxY = getMax(mMaxY, mCurY + height);
            return;
         }
         candidate = getMax(candidate, blocker->x + blocker->width);
      }
      emitNewLine(mScanPos);
   }
}
