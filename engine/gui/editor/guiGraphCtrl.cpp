/*
 * Stores the samples of several plots and draws them with immediate-mode OpenGL. Values enter
 * through addDatum, called from script or by sampleAutoPlot, which onRender runs on each plot just
 * before renderPlot. The sample queues and maxima are the shared state: addDatum changes both,
 * matchScale evens out the maxima, and renderPlot turns them into pixels. The methods called from
 * script check plot ids for range before indexing.
 */
#include "gui/editor/guiGraphCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "dgl/dgl.h"
#include "gui/core/guiTypes.h"
#include "platform/glApi.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiGraphCtrl);

// Each queue starts full of zeros, so getDatum and renderPlot can index all 200 samples before a
// value has arrived.
GuiGraphCtrl::GuiGraphCtrl()
{
   const ColorF colours[PlotCount] = {ColorF(1, 1, 1, 1), ColorF(1, 0, 0, 1), ColorF(0, 1, 0, 1),
                                      ColorF(0, 0, 1, 1), ColorF(0, 1, 1, 1), ColorF(0, 0, 0, 1)};
   for (S32 i = 0; i < PlotCount; i++)
   {
      mPlots[i].colour = colours[i];
      mPlots[i].samples.assign(SampleCount, 0.0f);
   }
}

bool GuiGraphCtrl::isPlotId(S32 plotId)
{
   if (plotId >= 0 && plotId < PlotCount)
      return true;
   Con::errorf("Invalid plotID.");
   return false;
}

// Pushing at the front and dropping the oldest at the back keeps the queue at SampleCount. The
// maximum only grows: after 5 and then 2 it stays 5, even once the 5 has left the queue.
void GuiGraphCtrl::addDatum(S32 plotId, F32 value)
{
   if (!isPlotId(plotId))
      return;
   Plot& plot = mPlots[plotId];
   plot.samples.push_front(value);
   if (plot.samples.size() > SampleCount)
      plot.samples.pop_back();
   if (value > plot.maximum)
      plot.maximum = value;
}

F32 GuiGraphCtrl::getDatum(S32 plotId, S32 sample) const
{
   if (!isPlotId(plotId))
      return -1.0f;
   if (sample < 0 || sample >= SampleCount)
   {
      Con::errorf("Invalid sample.");
      return -1.0f;
   }
   return mPlots[plotId].samples[U32(sample)];
}

void GuiGraphCtrl::addAutoPlot(S32 plotId, const char* variable, U32 intervalMs)
{
   if (!isPlotId(plotId))
      return;
   Plot& plot = mPlots[plotId];
   // The name is interned, so the plot can keep the pointer after the caller's text is gone.
   plot.autoVariable = StringTable->insert(variable);
   plot.autoInterval = intervalMs;
   // Counting from now makes the first sample wait for a full interval.
   plot.lastSample = Sim::getCurrentTime();
   Con::setVariable(plot.autoVariable, "0");
}

void GuiGraphCtrl::removeAutoPlot(S32 plotId)
{
   if (isPlotId(plotId))
      mPlots[plotId].autoVariable = nullptr;
}

bool GuiGraphCtrl::setGraphType(S32 plotId, const char* typeName)
{
   if (!isPlotId(plotId))
      return false;
   const struct
   {
      const char* name;
      GraphType type;
   } names[] = {{"Bar", Bar}, {"Filled", Filled}, {"Point", Point}, {"Polyline", Polyline}};
   for (const auto& entry : names)
      if (Platform::stricmp(typeName, entry.name) == 0)
      {
         mPlots[plotId].type = entry.type;
         return true;
      }
   return false;
}

void GuiGraphCtrl::matchScale(const S32* plotIds, U32 count)
{
   // Maxima of 1, 4 and 2 all become 4, which gives the plots one vertical scale.
   F32 largest = 0.0f;
   for (U32 i = 0; i < count; i++)
      if (isPlotId(plotIds[i]))
         largest = getMax(largest, mPlots[plotIds[i]].maximum);
   // The range is tested directly here because isPlotId would report a bad id a second time.
   for (U32 i = 0; i < count; i++)
      if (plotIds[i] >= 0 && plotIds[i] < PlotCount)
         mPlots[plotIds[i]].maximum = largest;
}

void GuiGraphCtrl::sampleAutoPlot(Plot& plot)
{
   if (!plot.autoVariable)
      return;
   const U32 now = Sim::getCurrentTime();
   // With an interval of 100 and a last sample at 1000, time 1100 is still too early and 1101
   // samples. Unsigned subtraction keeps the difference right when the time wraps.
   if (now - plot.lastSample <= plot.autoInterval)
      return;
   // The index comes from the plot's address, so the plot must be an element of mPlots.
   addDatum(S32(&plot - mPlots), Con::getFloatVariable(plot.autoVariable, 0.0f));
   Con::setVariable(plot.autoVariable, "0");
   plot.lastSample = now;
}

void GuiGraphCtrl::renderPlot(const Plot& plot, const Point2I& origin)
{
   const S32 w = mBounds.extent.x, h = mBounds.extent.y;
   // The headroom puts a sample equal to the maximum at about 95 % of the height. The maximum
   // starts at 1 and is never lowered, so the divisor stays above zero.
   const F32 scale = h / (plot.maximum * 1.05f);
   // A control 120 pixels wide shows only its newest 120 samples, one per pixel; at 400 pixels all
   // 200 are drawn, 2 pixels apart.
   const S32 k = getMin<S32>(w, SampleCount);
   auto x = [&](S32 j) { return origin.x + sampleX(w, j); };
   auto y = [&](S32 j) { return origin.y + h - S32(plot.samples[U32(j)] * scale); };
   const S32 bottom = origin.y + h;
   glColor4f(plot.colour.red, plot.colour.green, plot.colour.blue, plot.colour.alpha);
   switch (plot.type)
   {
   case Point:
      glBegin(GL_POINTS);
      for (S32 j = 0; j < k; j++)
         glVertex2i(x(j), y(j));
      glEnd();
      break;
   case Polyline:
      glBegin(GL_LINE_STRIP);
      for (S32 j = 0; j < k; j++)
         glVertex2i(x(j), y(j));
      glEnd();
      break;
   case Filled:
      glBegin(GL_QUADS);
      for (S32 j = 1; j < k; j++)
      {
         glVertex2i(x(j - 1), y(j - 1));
         glVertex2i(x(j), y(j));
         glVertex2i(x(j), bottom);
         glVertex2i(x(j - 1), bottom);
      }
      glEnd();
      break;
   case Bar:
      glBegin(GL_QUADS);
      for (S32 j = 0; j < k; j++)
      {
         const S32 left = j > 0 ? x(j - 1) : origin.x;
         glVertex2i(left, y(j));
         glVertex2i(x(j), y(j));
         glVertex2i(x(j), bottom);
         glVertex2i(left, bottom);
      }
      glEnd();
      break;
   }
}

void GuiGraphCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   if (profile && profile->mOpaque)
      dglDrawRect(RectI(offset, mBounds.extent), profile->mFillColor);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
   dglDrawRectFill(updateRect, ColorI(255, 255, 255, 128));
   glBlendFunc(GL_ONE, GL_ZERO);
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
   for (Plot& plot : mPlots)
   {
      sampleAutoPlot(plot);
      renderPlot(plot, offset);
   }
   renderChildren(offset, updateRect);
}

// ---------------------------------------------------------------------------------------------
// Console methods

ConsoleMethod(GuiGraphCtrl, addDatum, void, 4, 4)
{
   object->addDatum(Platform::atoi(argv[2]), Platform::atof(argv[3]));
}

ConsoleMethod(GuiGraphCtrl, getDatum, F32, 4, 4)
{
   return object->getDatum(Platform::atoi(argv[2]), Platform::atoi(argv[3]));
}

ConsoleMethod(GuiGraphCtrl, addAutoPlot, void, 5, 5)
{
   // A negative interval becomes 0 before the cast, which would otherwise turn -1 into 4294967295
   // ms.
   object->addAutoPlot(Platform::atoi(argv[2]), argv[3], U32(getMax(Platform::atoi(argv[4]), 0)));
}

ConsoleMethod(GuiGraphCtrl, removeAutoPlot, void, 3, 3) { object->removeAutoPlot(Platform::atoi(argv[2])); }

ConsoleMethod(GuiGraphCtrl, setGraphType, void, 4, 4) { object->setGraphType(Platform::atoi(argv[2]), argv[3]); }

ConsoleMethod(GuiGraphCtrl, matchScale, void, 3, 8)
{
   // The limit of 8 arguments leaves at most six ids after the first two, which is just what the
   // array holds.
   S32 ids[GuiGraphCtrl::PlotCount];
   const U32 count = U32(argc - 2);
   for (U32 i = 0; i < count; i++)
      ids[i] = Platform::atoi(argv[i + 2]);
   object->matchScale(ids, count);
}
