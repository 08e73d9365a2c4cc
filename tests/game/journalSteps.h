// Mouse and keys through crafted journals in the real program: the test writes step1.jrn,
// step2.jrn, ... into the program's directory as it goes (each at points the script printed),
// and the script's poll plays each one as it appears, in simulation time. A journal hands the
// program one record per main-loop pass and then goes on live; a step played while the last one
// still plays takes its place, so steps wait for what the earlier ones did to show in the log.
#pragma once

#include "../sim/journalWriter.h"

#include <string>

/// Script for the program's main.cs: polls every 50 ms of simulation time for the next step.
inline const char* const JournalStepsScript = R"script(
$Test::JournalStep = 1;
function playJournalSteps()
{
   schedule(50, 0, "playJournalSteps");
   %file = "step" @ $Test::JournalStep @ ".jrn";
   if (fileSize(%file) <= 0)
      return;
   echo("Journal step " @ $Test::JournalStep);
   $Test::JournalStep++;
   playJournal(%file);
}
playJournalSteps();
)script";

class JournalSteps
{
public:
   explicit JournalSteps(const std::string& dir) : mDir(dir) {}

   /// Writes the next step's journal; the text the log shows once the program plays it.
   std::string play(const JournalWriter& journal)
   {
      const std::string number = std::to_string(mNext++);
      journal.save(mDir + "/step" + number + ".jrn");
      return "Journal step " + number;
   }

private:
   std::string mDir;
   int mNext = 1;
};
