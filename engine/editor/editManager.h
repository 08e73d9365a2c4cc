// EditManager: the invisible control that marks the mission as being edited. Waking it tells
// every object in the root group and the groups below it (onEditorEnable) and sets
// gMissionEditorActive, which world objects read to show their editor visuals; sleeping tells
// them again (onEditorDisable), clears the flag and hands the keyboard to the canvas's first
// tabbable control. It keeps ten camera bookmarks: transforms of the local client's control
// object on the server.
#pragma once

#include "gui/core/guiControl.h"
#include "math/mMatrix.h"

class SceneObject;

class EditManager : public GuiControl
{
   typedef GuiControl Parent;

public:
   static constexpr S32 BookmarkCount = 10;

   DECLARE_CONOBJECT(EditManager);

   bool onWake() override;
   void onSleep() override;

   /// Store or restore the camera in bookmark index; indices outside 0..9 and a missing camera
   /// do nothing.
   void setBookmark(S32 index);
   void gotoBookmark(S32 index);
   const MatrixF& getBookmark(S32 index) const { return mBookmarks[index]; }

   /// The server side of the local client's control object, or null.
   static SceneObject* getEditorCamera();

private:
   MatrixF mBookmarks[BookmarkCount] = {MatrixF(true), MatrixF(true), MatrixF(true), MatrixF(true), MatrixF(true),
                                        MatrixF(true), MatrixF(true), MatrixF(true), MatrixF(true), MatrixF(true)};
};
