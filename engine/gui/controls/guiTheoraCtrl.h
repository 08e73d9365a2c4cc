// GuiTheoraCtrl: plays a Theora video file (a TheoraTexture decodes it on a thread of its own)
// stretched over the control and tells script when it has ended. Before the first tenth of a
// second of playback, and whenever no frame is shown, the control is filled with its background
// colour.
//
// End of playback: the first frame drawn after the video stopped only marks it; every later
// frame runs "onStop" until the control goes to sleep, so a script that replaces the control in
// that callback sees it once.
#pragma once

#include "core/color.h"
#include "dgl/gTheoraTexture.h"
#include "gui/core/guiControl.h"

class GuiTheoraCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiTheoraCtrl();
   DECLARE_CONOBJECT(GuiTheoraCtrl);
   static void registerFields();

   /// Starts the file (an empty path only clears done).
   void setFile(const char* path);
   /// Stops decoding, marks the video done and, when awake, runs "onStop".
   void stop();
   F32 getCurrentTime() { return mTheoraTexture.getCurrentTime(); }
   bool isDone() const { return mDone; }
   TheoraTexture& getTheoraTexture() { return mTheoraTexture; }

   bool onWake() override;
   void onSleep() override;
   void onMouseDown(const GuiEvent& event) override;
   void afterInspectorApply() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   /// A playing video has a new picture every frame.
   void onPreRender() override;

private:
   StringTableEntry mTheoraFile;
   TheoraTexture mTheoraTexture;
   bool mStopOnSleep = false;
   bool mDone = false;
   bool mEndSeen = false;
   ColorI mBackgroundColor = ColorI(0, 0, 0, 255);
};
