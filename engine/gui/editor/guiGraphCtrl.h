// GuiGraphCtrl: up to six plots of the newest 200 samples each (newest first), drawn as points,
// a polyline, a filled area or bars, each in its own colour and scaled to its own maximum. A
// plot is fed by script (addDatum) or samples a script variable every interval of simulation
// time while the control draws, setting the variable back to 0 so the script accumulates.
#pragma once

#include "core/color.h"
#include "gui/core/guiControl.h"

#include <deque>

class GuiGraphCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum
   {
      PlotCount = 6,
      SampleCount = 200,
   };
   enum GraphType
   {
      Point = 0,
      Polyline,
      Filled,
      Bar,
   };
   struct Plot
   {
      StringTableEntry autoVariable = nullptr;
      U32 autoInterval = 0; ///< ms
      U32 lastSample = 0;   ///< simulation time, ms
      ColorF colour;
      std::deque<F32> samples; ///< newest first, always SampleCount long
      F32 maximum = 1.0f;
      GraphType type = Polyline;
   };

   GuiGraphCtrl();
   DECLARE_CONOBJECT(GuiGraphCtrl);

   void onRender(Point2I offset, const RectI& updateRect) override;

   void addDatum(S32 plotId, F32 value);
   /// The sample (0 the newest); -1 with "Invalid sample." outside 0 .. 199.
   F32 getDatum(S32 plotId, S32 sample) const;
   void addAutoPlot(S32 plotId, const char* variable, U32 intervalMs);
   void removeAutoPlot(S32 plotId);
   /// False, and the type kept, for a name that is no graph type.
   bool setGraphType(S32 plotId, const char* typeName);
   void matchScale(const S32* plotIds, U32 count);
   const Plot& getPlot(S32 plotId) const { return mPlots[plotId]; }
   /// The x of sample j in a control w pixels wide.
   static S32 sampleX(S32 w, S32 j) { return w > SampleCount ? S32(w / F64(SampleCount) * j) : j; }
   static bool isPlotId(S32 plotId);

private:
   void sampleAutoPlot(Plot& plot);
   void renderPlot(const Plot& plot, const Point2I& origin);

   Plot mPlots[PlotCount];
};
