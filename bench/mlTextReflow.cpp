// Marked-up text: one full reflow of a text of about 100 KB carrying 2,000 tags (colours, style
// pushes and pops, links, line breaks, justification, fonts) at 600 pixels wide, and of the same
// text doubled, to show that the layout grows linearly with the text. Target: under 2 ms for
// 100 KB. Glyphs are measured from the font's tables once the first pass has loaded them.
#include "benchFonts.h"
#include "console/console.h"
#include "console/simManager.h"
#include "gui/controls/guiMLTextCtrl.h"
#include <benchmark/benchmark.h>
#include <string>

namespace
{
GuiMLTextCtrl* startControl()
{
   static GuiMLTextCtrl* control = nullptr;
   if (control)
      return control;
   startBenchFonts();
   startSim();
   Con::evaluate("new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
                 "new GuiMLTextCtrl(BenchText) { profile = GuiDefaultProfile; extent = \"600 20\"; };");
   Sim::findObject("BenchText", control);
   return control;
}

/// About `kilobytes` KB of prose with one tag per 50 bytes, cycling through the tag kinds.
std::string markedUpText(U32 kilobytes)
{
   static const char* const tags[] = {"<color:c03020>", "<spush>",          "<a:gamelink x>", "</a>",
                                      "<spop>",         "<br>",             "<just:center>",  "<just:left>",
                                      "<shadow:1:1>",   "<font:DejaVu Sans:16>", "<linkcolor:2040ff>", "\n"};
   static const char prose[] = "the quick brown fox jumps over a lazy dog ";
   std::string text;
   text.reserve(kilobytes * 1024 + 64);
   for (U32 i = 0; text.size() < kilobytes * 1024; i++)
   {
      text += prose;
      text += tags[i % (sizeof(tags) / sizeof(tags[0]))];
   }
   return text;
}

void reflow(benchmark::State& state)
{
   GuiMLTextCtrl* control = startControl();
   const std::string text = markedUpText(U32(state.range(0)));
   control->setText(text.c_str(), U32(text.size()));
   control->reflow(); // loads the glyphs
   U32 tags = 0;
   for (char c : text)
      tags += c == '<' || c == '\n';
   for (auto _ : state)
      control->reflow();
   state.counters["bytes"] = double(text.size());
   state.counters["tags"] = double(tags);
   state.counters["height"] = double(control->getExtent().y);
}
} // namespace

BENCHMARK(reflow)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
