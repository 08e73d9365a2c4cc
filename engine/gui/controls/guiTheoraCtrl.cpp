/*
 * Drives a TheoraTexture from the control's wake, render and sleep calls. Waking starts the file
 * unless the texture is already ready. Each render then reads the texture's state, draws either
 * the current frame or the background, and records in mDone whether playback has ended.
 * onPreRender reads mDone to decide whether to ask for another draw, so once the video is done the
 * control stops requesting updates itself.
 */
#include "gui/controls/guiTheoraCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiTheoraCtrl);

namespace
{
constexpr F32 FirstFrameTime = 0.1f; ///< seconds of playback before frames are drawn
}

GuiTheoraCtrl::GuiTheoraCtrl() : mTheoraFile(StringTable->insert("")) {}

void GuiTheoraCtrl::registerFields()
{
   Parent::registerFields();
   addGroup("Playback");
   addField("theoraFile", TypeFilename, Offset(mTheoraFile, GuiTheoraCtrl));
   addField("stopOnSleep", TypeBool, Offset(mStopOnSleep, GuiTheoraCtrl));
   addField("done", TypeBool, Offset(mDone, GuiTheoraCtrl));
   addField("backgroundColor", TypeColorI, Offset(mBackgroundColor, GuiTheoraCtrl));
   endGroup("Playback");
}

void GuiTheoraCtrl::setFile(const char* path)
{
   mDone = false;
   if (path && *path)
      mTheoraTexture.setFile(path, true, false);
}

// mDone is set before the callback runs, so a script that reads "done" inside "onStop" sees true,
// and one that starts a new file there does not have its cleared flag overwritten afterwards.
void GuiTheoraCtrl::stop()
{
   mTheoraTexture.stopDecodeThread();
   mDone = true;
   if (isAwake() && isMethod("onStop"))
      Con::executef(this, 1, "onStop");
}

bool GuiTheoraCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (!mTheoraTexture.isReady())
      setFile(mTheoraFile);
   mEndSeen = false;
   return true;
}

void GuiTheoraCtrl::onSleep()
{
   // Stopped before the base sleep, so that "onStop" still sees an awake control.
   if (mStopOnSleep)
      stop();
   mEndSeen = false;
   Parent::onSleep();
}

void GuiTheoraCtrl::onMouseDown(const GuiEvent&)
{
   if (isMethod("onClick"))
      Con::executef(this, 1, "onClick");
}

void GuiTheoraCtrl::afterInspectorApply()
{
   Parent::afterInspectorApply();
   // Stopped first so that an edited path replaces whatever was playing; on an awake control this
   // also runs "onStop".
   stop();
   if (isRegistered())
      setFile(mTheoraFile);
}

void GuiTheoraCtrl::onPreRender()
{
   Parent::onPreRender();
   if (!mDone)
      setUpdate();
}

void GuiTheoraCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const RectI rect(offset, mBounds.extent);
   bool drawn = false;
   if (mTheoraTexture.isReady() && mTheoraTexture.isPlaying())
   {
      mDone = false;
      if (mTheoraTexture.getCurrentTime() >= FirstFrameTime)
      {
         mTheoraTexture.refresh();
         // A modulation colour left over from earlier drawing would tint the frame.
         dglClearBitmapModulation();
         dglDrawBitmapStretch(mTheoraTexture.getTexture(), rect);
         drawn = true;
      }
   }
   else if (mTheoraTexture.isReady())
   {
      mDone = true;
      if (!mEndSeen)
         mEndSeen = true;
      else if (isMethod("onStop"))
      {
         // The callback may delete the control: it stays alive until this call returns, and is
         // drawn no further once unregistered.
         Con::executef(this, 1, "onStop");
         if (!isRegistered())
            return;
      }
   }
   if (!drawn)
      dglDrawRectFill(rect, mBackgroundColor);
   // Children come last so that they appear on top of the video.
   renderChildren(offset, updateRect);
}

ConsoleMethod(GuiTheoraCtrl, setFile, void, 3, 3) { object->setFile(argv[2]); }

ConsoleMethod(GuiTheoraCtrl, stop, void, 2, 2) { object->stop(); }

ConsoleMethod(GuiTheoraCtrl, getCurrentTime, F32, 2, 2) { return object->getCurrentTime(); }
