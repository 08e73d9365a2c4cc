// GuiPaneControl: a collapsible section. A header (an icon, a caption and a decorative bar cut
// from the profile's bitmap array) over one content child; a click on the header collapses the
// pane to the header and hides the content, another click brings both back.
//
// The header height comes from the icon and the font at wake (20 before, or without pieces).
#pragma once

#include "dgl/gFont.h"
#include "gui/core/guiControl.h"

class GuiPaneControl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiPaneControl();
   DECLARE_CONOBJECT(GuiPaneControl);
   static void registerFields();

   /// Takes the caption from the language-table id held in the named console variable.
   virtual void setCaptionID(const char* variableName);
   virtual void setCaptionID(S32 id);

   bool onWake() override;
   void onSleep() override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;

   /// Collapses to the header (true) or expands again (false); only with a content child.
   void setCollapsed(bool value);
   bool isCollapsed() const { return mCollapsed; }
   const char* getCaption() const { return mCaption; }
   S32 getHeaderHeight() const { return mIconSize.y; }
   bool isHeaderPressed() const { return mHeaderPressed; }

private:
   bool hasPieces(U32 count) const;

   StringTableEntry mCaption;
   StringTableEntry mCaptionID;
   bool mCollapsable = true;
   bool mBarBehindText = true;
   ResourceHandle<GFont> mFont;
   bool mCollapsed = false;
   Point2I mExpandedExtent;
   Point2I mIconSize;
   bool mMouseOverHeader = false;
   bool mHeaderPressed = false;
};
