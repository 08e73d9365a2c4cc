// The script interpreter against a reference interpreter of another small language on the same
// programs: recursive calls, a loop of integer and float arithmetic on locals, calls with one and
// with three arguments, a loop on globals, object fields and methods through an id, field writes
// and reads, array-variable updates and string building; then the patterns of game code: calls
// by name and from the engine (callbacks, by their text and with a number), float values that
// do not read back exactly from their text stored in fields and passed through calls, a
// thousand objects in a set stepped frame by frame, a walk over a set's members, array
// variables keyed by texts and by two indices, a heap of timed events in array variables whose
// handlers are called by name, and calls whose result is dropped; and game-sized key sets:
// look-ups and writes by a thousand item names and five hundred player names, a grid and an
// inventory of two indices, a queue of two thousand timed events in a heap of ids and times.
// Each reference program is written as its users write it: tables kept in locals, a row
// looked up once for the cell it changes. Each program is a script function compiled once and timed call by call (the best
// run counts); the reference runs the same program three times inside its own process, timed by
// its own clock, and reports its best. Both sides time the processor time their process used,
// not the time on the wall, so that a busy machine weighs on neither. Each engine row prints the reference's time and the ratio
// beside its own; a row with a peer (the same work made by a direct script call) also prints
// its ratio to the peer's time, measured in the same rounds.
//
// The machine's speed may change for seconds at a time, by half or more, so the ratio is not
// the two bests' ratio: the engine's best of three runs and the reference's are taken side by
// side in five rounds, and the ratio printed is the median of the rounds' ratios.
//
// "bench_script --once NAME [RUNS]" runs one program's function once (or RUNS times) and exits,
// for instruction counts under callgrind: the difference of two runs and one is one run's.
// "--once A,B,NAME [RUNS]" runs A and B once before, for the counts of a program that runs
// after others in one process.
// "bench_script --train" runs every program's function once: the run that the profiled build
// (tools/buildProfiled.sh) records its profile from. "bench_script --results" prints each
// program's result from both interpreters, which agree.
#include "../tests/consoleStart.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/namespace.h"
#include "console/numberCallback.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace
{
struct Program
{
   const char* name;
   const char* script; ///< defines the function bench_<name>(), and what it needs
   const char* other;  ///< defines the function body() of the reference program
   const char* peer = nullptr; ///< the program making the same calls directly, or null
};

// The set of a thousand objects that the set programs step and walk, each made of class
// BenchMover with its place x, its speed v, its turns (laps) and its number n. The places keep
// four decimals, so that their texts and the reference's doubles print alike; no place ever
// equals a bound.
#define BENCH_SET                                                                                      \
   "function BenchMover::step(%this, %dt) { %this.x = %this.x + %this.v * %dt;"                        \
   " if (%this.x > 10.00005 || %this.x < -0.00005) { %this.v = -%this.v; %this.laps = %this.laps + 1; } }" \
   "if (!isObject(BenchSet)) { new SimSet(BenchSet); for (%i = 0; %i < 1000; %i++)"                    \
   " BenchSet.add(new ScriptObject() { class = BenchMover; n = %i; }); }"
#define BENCH_SET_OTHER                                                                                \
   "local Mover = {} Mover.__index = Mover "                                                         \
   "function Mover:step(dt) self.x = self.x + self.v * dt if self.x > 10.00005 or self.x < -0.00005 then " \
   "self.v = -self.v self.laps = self.laps + 1 end end "                                               \
   "local set = {} for i = 0, 999 do set[i + 1] = setmetatable({n = i, laps = 0}, Mover) end "
// The binary heap of event times and handler names in the array variables $HeapT and $HeapF.
#define BENCH_HEAP                                                                                     \
   "function heapPush(%t, %f) { %i = $HeapN; $HeapN++; while (%i > 0) { %p = (%i - 1) >> 1;"           \
   " if ($HeapT[%p] <= %t) break; $HeapT[%i] = $HeapT[%p]; $HeapF[%i] = $HeapF[%p]; %i = %p; }"         \
   " $HeapT[%i] = %t; $HeapF[%i] = %f; }"                                                               \
   "function heapPop() { %f = $HeapF[0]; $HeapN--; %n = $HeapN; %t = $HeapT[%n]; %g = $HeapF[%n]; %i = 0;" \
   " while (true) { %c = %i * 2 + 1; if (%c >= %n) break; if (%c + 1 < %n && $HeapT[%c + 1] < $HeapT[%c]) %c++;" \
   " if (%t <= $HeapT[%c]) break; $HeapT[%i] = $HeapT[%c]; $HeapF[%i] = $HeapF[%c]; %i = %c; }"         \
   " $HeapT[%i] = %t; $HeapF[%i] = %g; return %f; }"                                                    \
   "function evA(%t) { $BenchFired++; heapPush(%t + 37.5, \"evB\"); }"                                 \
   "function evB(%t) { $BenchFired++; heapPush(%t + 12.5, \"evA\"); }"
#define BENCH_HEAP_OTHER                                                                               \
   "local HeapT, HeapF, HeapN, Fired = {}, {}, 0, 0 "                                                        \
   "local function heapPush(t, f) local i = HeapN HeapN = HeapN + 1 while i > 0 do local p = (i - 1) >> 1 " \
   "if HeapT[p] <= t then break end HeapT[i] = HeapT[p] HeapF[i] = HeapF[p] i = p end "                 \
   "HeapT[i] = t HeapF[i] = f end "                                                                   \
   "local function heapPop() local f = HeapF[0] HeapN = HeapN - 1 local n = HeapN local t = HeapT[n] "   \
   "local g = HeapF[n] local i = 0 while true do local c = i * 2 + 1 if c >= n then break end "          \
   "if c + 1 < n and HeapT[c + 1] < HeapT[c] then c = c + 1 end if t <= HeapT[c] then break end "         \
   "HeapT[i] = HeapT[c] HeapF[i] = HeapF[c] i = c end HeapT[i] = t HeapF[i] = g return f end "            \
   "function evA(t) Fired = Fired + 1 heapPush(t + 37.5, 'evB') end "                                  \
   "function evB(t) Fired = Fired + 1 heapPush(t + 12.5, 'evA') end "

const Program kPrograms[] = {
   {"empty", "function bench_empty() { }", "function body() end"},
   {"fib30",
    "function fib(%n) { if (%n < 2) return %n; return fib(%n - 1) + fib(%n - 2); }"
    "function bench_fib30() { return fib(30); }",
    "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
    "function body() return fib(30) end"},
   {"loop1M",
    "function bench_loop1M() { %a = 0; %f = 0; for (%i = 0; %i < 1000000; %i++) {"
    " %a = (%a + %i * 3) % 1000003; %f = %f * 0.5 + %i / 7; } return %a @ %f; }",
    "function body() local a, f = 0, 0.0 for i = 0, 999999 do a = (a + i * 3) % 1000003 f = f * 0.5 + i / 7 end "
    "return tostring(a) .. f end"},
   {"call1arg1M",
    "function one(%x) { return %x; }"
    "function bench_call1arg1M() { %s = 0; for (%i = 0; %i < 1000000; %i++) %s = one(%i); return %s; }",
    "local function one(x) return x end "
    "function body() local s = 0 for i = 0, 999999 do s = one(i) end return s end"},
   {"call3args1M",
    "function three(%a, %b, %c) { return %a; }"
    "function bench_call3args1M() { %s = 0; for (%i = 0; %i < 1000000; %i++) %s = three(%i, 1, 2); return %s; }",
    "local function three(a, b, c) return a end "
    "function body() local s = 0 for i = 0, 999999 do s = three(i, 1, 2) end return s end"},
   {"globalLoop1M",
    "function bench_globalLoop1M() { $benchSum = 0; for ($benchI = 0; $benchI < 1000000; $benchI++)"
    " $benchSum = $benchSum + $benchI; return $benchSum; }",
    "function body() benchSum = 0 benchI = 0 while benchI < 1000000 do benchSum = benchSum + benchI "
    "benchI = benchI + 1 end return benchSum end"},
   {"objects100k",
    "if (!isObject(BenchObject)) new ScriptObject(BenchObject);"
    "function ScriptObject::bump(%this, %n) { %this.count = %this.count + %n; return %this.count; }"
    "function bench_objects100k() { %o = BenchObject.getId(); %o.count = 0;"
    " for (%i = 0; %i < 100000; %i++) { %o.count = %o.count + 1; %o.bump(2); } return %o.count; }",
    "local O = {} O.__index = O function O:bump(n) self.count = self.count + n return self.count end "
    "function body() local o = setmetatable({count = 0}, O) "
    "for i = 0, 99999 do o.count = o.count + 1 o:bump(2) end return o.count end"},
   {"fieldWrite1M",
    "if (!isObject(BenchObject)) new ScriptObject(BenchObject);"
    "function bench_fieldWrite1M() { %o = BenchObject.getId(); for (%i = 0; %i < 1000000; %i++) %o.count = %i;"
    " return %o.count; }",
    "function body() local o = {count = 0} for i = 0, 999999 do o.count = i end return o.count end"},
   {"fieldRead1M",
    "if (!isObject(BenchObject)) new ScriptObject(BenchObject);"
    "function bench_fieldRead1M() { %o = BenchObject.getId(); %o.count = 5; %s = 0;"
    " for (%i = 0; %i < 1000000; %i++) %s = %o.count; return %s; }",
    "function body() local o = {count = 5} local s = 0 for i = 0, 999999 do s = o.count end return s end"},
   {"arrayIncrement1M",
    "function bench_arrayIncrement1M() { for (%k = 0; %k < 100; %k++) $benchArr[%k] = 0;"
    " for (%i = 0; %i < 1000000; %i++) { %k = %i % 100; $benchArr[%k] = $benchArr[%k] + 1; } return $benchArr[7]; }",
    "local arr = {} function body() for k = 0, 99 do arr[k] = 0 end "
    "for i = 0, 999999 do local k = i % 100 arr[k] = arr[k] + 1 end return arr[7] end"},
   {"stringAppend20k",
    "function bench_stringAppend20k() { %s = \"\"; for (%i = 0; %i < 20000; %i++) %s = %s @ \"x\"; return %s; }",
    "function body() local s = '' for i = 0, 19999 do s = s .. 'x' end return #s end"},
   {"stringFormat100k",
    "function bench_stringFormat100k() { for (%i = 0; %i < 100000; %i++)"
    " %s = \"item\" @ %i SPC %i * 2 @ \",\" @ %i TAB \"end\"; return %s; }",
    "function body() local s for i = 0, 99999 do s = 'item' .. i .. ' ' .. i * 2 .. ',' .. i .. '\\t' .. 'end' end "
    "return s end"},
   {"callByName1M",
    "function one(%x) { return %x; }"
    "function bench_callByName1M() { %s = 0; for (%i = 0; %i < 1000000; %i++) %s = call(\"one\", %i); return %s; }",
    "function one(x) return x end "
    "function body() local s, name = 0, 'one' for i = 0, 999999 do s = _G[name](i) end return s end",
    "call1arg1M"},
   {"callback1M",
    "function one(%x) { return %x; }"
    "function bench_callback1M() { return benchCallbacks(1000000, \"one\"); }",
    "function one(x) return x end "
    "function body() local s, name = 0, 'one' for i = 0, 999999 do s = _G[name](i) end return s end",
    "call1arg1M"},
   {"methodCall1M",
    "if (!isObject(BenchObject)) new ScriptObject(BenchObject);"
    "function ScriptObject::onTick(%this, %i) { return %i; }"
    "function bench_methodCall1M() { %o = BenchObject.getId(); for (%i = 0; %i < 1000000; %i++) %s = %o.onTick(%i);"
    " return %s; }",
    "local O = {} O.__index = O function O:onTick(i) return i end "
    "function body() local o, s = setmetatable({}, O), 0 for i = 0, 999999 do s = o:onTick(i) end return s end"},
   {"numberCallback1M",
    "function one(%x) { return %x; }"
    "function bench_numberCallback1M() { return benchNumberCallbacks(1000000, \"one\"); }",
    "function one(x) return x end "
    "function body() local s, name = 0, 'one' for i = 0, 999999 do s = _G[name](i) end return s end",
    "call1arg1M"},
   {"methodCallback1M",
    "if (!isObject(BenchObject)) new ScriptObject(BenchObject);"
    "function ScriptObject::onTick(%this, %i) { return %i; }"
    "function bench_methodCallback1M() { return benchCallbacks(1000000, \"onTick\", BenchObject); }",
    "local O = {} O.__index = O function O:onTick(i) return i end "
    "function body() local o, s, name = setmetatable({}, O), 0, 'onTick' for i = 0, 999999 do s = o[name](o, i) end "
    "return s end",
    "methodCall1M"},
   {"droppedCall1M",
    "function one(%x) { return %x; }"
    "function bench_droppedCall1M() { for (%i = 0; %i < 1000000; %i++) one(%i); return %i - 1; }",
    "local function one(x) return x end "
    "function body() local n = 0 for i = 0, 999999 do one(i) n = i end return n end",
    "call1arg1M"},
   {"floatFields100k",
    "if (!isObject(BenchObject)) new ScriptObject(BenchObject);"
    "function bench_floatFields100k() { %o = BenchObject.getId(); %o.x = 0; %o.v = 1.7;"
    " for (%i = 0; %i < 100000; %i++) { %o.x = %o.x + %o.v * 0.032; if (%o.x > 10.00005) %o.x = %o.x - 10;"
    " %o.y = %o.x * 0.5 + 0.25; } return %o.x SPC %o.y; }",
    "function body() local o = {x = 0, v = 1.7} for i = 0, 99999 do o.x = o.x + o.v * 0.032 "
    "if o.x > 10.00005 then o.x = o.x - 10 end o.y = o.x * 0.5 + 0.25 end return string.format('%g %g', o.x, o.y) end"},
   {"floatCalls100k",
    "function toScreen(%x, %scale) { return %x * %scale + 0.25; }"
    "function clampScale(%v) { if (%v > 2000000) return 2000000; return %v; }"
    "function bench_floatCalls100k() { for (%i = 0; %i < 100000; %i++) %w = clampScale(toScreen(%i * 0.37, 29.3));"
    " return %w; }",
    "local function toScreen(x, scale) return x * scale + 0.25 end "
    "local function clampScale(v) if v > 2000000 then return 2000000 end return v end "
    "function body() local w for i = 0, 99999 do w = clampScale(toScreen(i * 0.37, 29.3)) end "
    "return string.format('%g', w) end"},
   {"objectSet100k",
    BENCH_SET
    "function bench_objectSet100k() { %n = BenchSet.getCount(); for (%i = 0; %i < %n; %i++) {"
    " %o = BenchSet.getObject(%i); %o.x = %i * 0.01; %o.v = 0.37 + %i * 0.001; %o.laps = 0; }"
    " for (%f = 0; %f < 100; %f++) for (%i = 0; %i < %n; %i++) { %o = BenchSet.getObject(%i); %o.step(0.5);"
    " %o.seen = %f; } %o = BenchSet.getObject(999); return %o.x SPC %o.laps; }",
    BENCH_SET_OTHER
    "function body() local n = #set for i = 1, n do local o = set[i] o.x = (i - 1) * 0.01 o.v = 0.37 + (i - 1) * 0.001 "
    "o.laps = 0 end for f = 0, 99 do for i = 1, n do local o = set[i] o:step(0.5) o.seen = f end end "
    "return string.format('%g', set[1000].x) .. ' ' .. set[1000].laps end"},
   {"setWalk100k",
    BENCH_SET
    "function bench_setWalk100k() { %set = BenchSet.getId(); %sum = 0; for (%r = 0; %r < 100; %r++)"
    " for (%i = 0; %i < 1000; %i++) %sum = (%sum + %set.getObject(%i).n) % 1000003; return %sum; }",
    BENCH_SET_OTHER
    "function body() local sum = 0 for r = 0, 99 do for i = 1, 1000 do sum = (sum + set[i].n) % 1000003 end end "
    "return sum end"},
   {"arrayTextKeys200k",
    "for (%i = 0; %i < 100; %i++) { $BenchName[%i] = \"item\" @ %i; $BenchPrice[$BenchName[%i]] = %i * 3 + 1; }"
    "function bench_arrayTextKeys200k() { for (%k = 0; %k < 100; %k++) $BenchInv[%k % 8, $BenchName[%k]] = 0;"
    " %total = 0; for (%i = 0; %i < 200000; %i++) { %k = %i % 100; %name = $BenchName[%k];"
    " %total = (%total + $BenchPrice[%name]) % 1000003;"
    " $BenchInv[%k % 8, %name] = $BenchInv[%k % 8, %name] + 1; }"
    " return %total SPC $BenchInv[3, \"item11\"]; }",
    "local Name, Price, Inv = {}, {}, {} for i = 0, 99 do Name[i] = 'item' .. i Price[Name[i]] = i * 3 + 1 end "
    "for p = 0, 7 do Inv[p] = {} end "
    "function body() for k = 0, 99 do Inv[k % 8][Name[k]] = 0 end local total = 0 "
    "for i = 0, 199999 do local k = i % 100 local name = Name[k] total = (total + Price[name]) % 1000003 "
    "local row = Inv[k % 8] row[name] = row[name] + 1 end return total .. ' ' .. Inv[3]['item11'] end"},
   // Look-ups by text key among a thousand item names: each step reads an item's cost and mass
   // through its name.
   {"arrayTextLookup200k",
    "for (%i = 0; %i < 1000; %i++) { %n = \"item\" @ %i * 7; $BenchItem[%i] = %n; $BenchCost[%n] = %i % 97 + 1;"
    " $BenchMass[%n] = %i % 13; }"
    "function bench_arrayTextLookup200k() { %total = 0; for (%i = 0; %i < 200000; %i++) { %n = $BenchItem[%i % 1000];"
    " %total = (%total + $BenchCost[%n] * $BenchMass[%n]) % 1000003; } return %total; }",
    "local Item, Cost, Mass = {}, {}, {} for i = 0, 999 do local n = 'item' .. i * 7 Item[i] = n Cost[n] = i % 97 + 1 "
    "Mass[n] = i % 13 end "
    "function body() local total = 0 for i = 0, 199999 do local n = Item[i % 1000] "
    "total = (total + Cost[n] * Mass[n]) % 1000003 end return total end"},
   // Elements written by text key every step: five hundred players' scores and last hits.
   {"arrayTextWrite200k",
    "for (%i = 0; %i < 500; %i++) $BenchPlayer[%i] = \"Player\" @ %i * 3;"
    "function bench_arrayTextWrite200k() { for (%i = 0; %i < 500; %i++) $BenchScore[$BenchPlayer[%i]] = 0;"
    " for (%i = 0; %i < 200000; %i++) { %p = $BenchPlayer[%i % 500]; $BenchScore[%p] = $BenchScore[%p] + %i % 7;"
    " $BenchLastHit[%p] = %i; } return $BenchScore[\"Player3\"] SPC $BenchLastHit[\"Player12\"]; }",
    "local Player, Score, LastHit = {}, {}, {} for i = 0, 499 do Player[i] = 'Player' .. i * 3 end "
    "function body() for i = 0, 499 do Score[Player[i]] = 0 end "
    "for i = 0, 199999 do local p = Player[i % 500] Score[p] = Score[p] + i % 7 LastHit[p] = i end "
    "return Score['Player3'] .. ' ' .. LastHit['Player12'] end"},
   // A grid of 40 by 40 cells in elements of two indices, each inner cell set from its four
   // neighbours, fifty times over; and an inventory of thirty players by twenty items, both
   // indices texts.
   {"arrayTwoIndices70k",
    "for (%i = 0; %i < 30; %i++) $BenchOwner[%i] = \"owner\" @ %i; for (%i = 0; %i < 20; %i++) $BenchThing[%i] = \"thing\" @ %i;"
    "function bench_arrayTwoIndices70k() { for (%x = 0; %x < 40; %x++) for (%y = 0; %y < 40; %y++)"
    " $BenchGrid[%x, %y] = (%x * 7 + %y * 3) % 10; %sum = 0;"
    " for (%r = 0; %r < 50; %r++) for (%x = 1; %x < 39; %x++) for (%y = 1; %y < 39; %y++) {"
    " %v = $BenchGrid[%x - 1, %y] + $BenchGrid[%x + 1, %y] + $BenchGrid[%x, %y - 1] + $BenchGrid[%x, %y + 1];"
    " $BenchGrid[%x, %y] = %v % 10; %sum = (%sum + %v) % 1000003; }"
    " for (%i = 0; %i < 600; %i++) $BenchHeld[$BenchOwner[%i % 30], $BenchThing[%i % 20]] = 0;"
    " for (%i = 0; %i < 70000; %i++) { %o = $BenchOwner[%i % 30]; %t = $BenchThing[%i % 20];"
    " $BenchHeld[%o, %t] = $BenchHeld[%o, %t] + 1; } return %sum SPC $BenchHeld[\"owner3\", \"thing3\"]; }",
    "local Owner, Thing, Grid, Held = {}, {}, {}, {} for i = 0, 29 do Owner[i] = 'owner' .. i Held[Owner[i]] = {} end "
    "for i = 0, 19 do Thing[i] = 'thing' .. i end for x = 0, 39 do Grid[x] = {} end "
    "function body() for x = 0, 39 do local row = Grid[x] for y = 0, 39 do row[y] = (x * 7 + y * 3) % 10 end end "
    "local sum = 0 for r = 0, 49 do for x = 1, 38 do local row = Grid[x] "
    "for y = 1, 38 do local v = Grid[x - 1][y] + Grid[x + 1][y] + row[y - 1] + row[y + 1] row[y] = v % 10 "
    "sum = (sum + v) % 1000003 end end end "
    "for i = 0, 599 do Held[Owner[i % 30]][Thing[i % 20]] = 0 end "
    "for i = 0, 69999 do local o, t = Owner[i % 30], Thing[i % 20] local row = Held[o] row[t] = row[t] + 1 end "
    "return sum .. ' ' .. Held['owner3']['thing3'] end"},
   {"eventHeap50k",
    BENCH_HEAP
    "function bench_eventHeap50k() { $HeapN = 0; $BenchFired = 0;"
    " for (%i = 0; %i < 100; %i++) heapPush(%i * 1.5, %i % 2 ? \"evA\" : \"evB\");"
    " for (%i = 0; %i < 50000; %i++) { %t = $HeapT[0]; call(heapPop(), %t); } return $BenchFired SPC %t; }",
    BENCH_HEAP_OTHER
    "function body() HeapN = 0 Fired = 0 for i = 0, 99 do heapPush(i * 1.5, i % 2 == 1 and 'evA' or 'evB') end "
    "local t for i = 0, 49999 do t = HeapT[0] _G[heapPop()](t) end return Fired .. ' ' .. string.format('%g', t) end"},
   // A queue of two thousand timed events kept in array variables: a binary heap of event ids
   // by their times, each event's period and count in elements by its id. Every step takes the
   // earliest event, counts it and puts it back one period later.
   {"eventQueue50k",
    "function queuePush(%id, %t) { %i = $QueueN; $QueueN++; while (%i > 0) { %p = (%i - 1) >> 1;"
    " if ($QueueT[%p] <= %t) break; $QueueT[%i] = $QueueT[%p]; $QueueId[%i] = $QueueId[%p]; %i = %p; }"
    " $QueueT[%i] = %t; $QueueId[%i] = %id; }"
    "function queuePop() { %id = $QueueId[0]; $QueueN--; %n = $QueueN; %t = $QueueT[%n]; %g = $QueueId[%n]; %i = 0;"
    " while (true) { %c = %i * 2 + 1; if (%c >= %n) break; if (%c + 1 < %n && $QueueT[%c + 1] < $QueueT[%c]) %c++;"
    " if (%t <= $QueueT[%c]) break; $QueueT[%i] = $QueueT[%c]; $QueueId[%i] = $QueueId[%c]; %i = %c; }"
    " $QueueT[%i] = %t; $QueueId[%i] = %g; return %id; }"
    "function bench_eventQueue50k() { $QueueN = 0; for (%id = 0; %id < 2000; %id++) {"
    " $EventPeriod[%id] = 1 + %id % 17 * 0.25; $EventCount[%id] = 0; queuePush(%id, %id % 100 * 0.125); }"
    " for (%i = 0; %i < 50000; %i++) { %t = $QueueT[0]; %id = queuePop(); $EventCount[%id]++;"
    " queuePush(%id, %t + $EventPeriod[%id]); } return %t SPC $EventCount[7]; }",
    "local QueueT, QueueId, QueueN, Period, Count = {}, {}, 0, {}, {} "
    "local function queuePush(id, t) local i = QueueN QueueN = QueueN + 1 while i > 0 do local p = (i - 1) >> 1 "
    "if QueueT[p] <= t then break end QueueT[i] = QueueT[p] QueueId[i] = QueueId[p] i = p end "
    "QueueT[i] = t QueueId[i] = id end "
    "local function queuePop() local id = QueueId[0] QueueN = QueueN - 1 local n = QueueN local t = QueueT[n] "
    "local g = QueueId[n] local i = 0 while true do local c = i * 2 + 1 if c >= n then break end "
    "if c + 1 < n and QueueT[c + 1] < QueueT[c] then c = c + 1 end if t <= QueueT[c] then break end "
    "QueueT[i] = QueueT[c] QueueId[i] = QueueId[c] i = c end QueueT[i] = t QueueId[i] = g return id end "
    "function body() QueueN = 0 for id = 0, 1999 do Period[id] = 1 + id % 17 * 0.25 Count[id] = 0 "
    "queuePush(id, id % 100 * 0.125) end local t for i = 0, 49999 do t = QueueT[0] local id = queuePop() "
    "Count[id] = Count[id] + 1 queuePush(id, t + Period[id]) end return string.format('%g', t) .. ' ' .. Count[7] end"},
};

/// Calls the script function argv[2], as a method of the object argv[3] when one is given,
/// argv[1] times with the count as its argument, as the engine calls its callbacks: by name,
/// through the console's call by text. The last result.
ConsoleFunction(benchCallbacks, const char*, 3, 4)
{
   char name[64];
   Platform::strncpy(name, argv[2], sizeof(name) - 1);
   name[sizeof(name) - 1] = 0;
   SimObject* const object = argc > 3 ? Sim::findObject(argv[3]) : nullptr;
   const S32 count = Platform::atoi(argv[1]);
   const char* result = "";
   for (S32 i = 0; i < count; i++)
      result = object ? Con::executef(object, 2, name, Con::getIntArg(i)) : Con::executef(2, name, Con::getIntArg(i));
   return result;
}

/// Calls the script function argv[2] argv[1] times with the count as its argument, as an engine
/// callback made again and again from one place calls it: through one Con::NumberCallback. The
/// last result.
ConsoleFunction(benchNumberCallbacks, const char*, 3, 3)
{
   Con::NumberCallback callback(argv[2]);
   const S32 count = Platform::atoi(argv[1]);
   const char* result = "";
   for (S32 i = 0; i < count; i++)
      result = callback.call(i);
   return result;
}

const Program* findProgram(const char* name)
{
   for (const Program& program : kPrograms)
      if (std::strcmp(program.name, name) == 0)
         return &program;
   return nullptr;
}

void loadProgram(const Program& program)
{
   startSim();
   Con::evaluate(program.script, false, "bench/script.cs");
}

const char* runProgram(const Program& program)
{
   const std::string function = std::string("bench_") + program.name;
   return Con::executef(1, function.c_str());
}

/// The first line the reference program prints after its body (the driver, which calls
/// body()), or "" when it could not run.
std::string runReference(const Program& program, const char* driver)
{
   const std::string path = std::string("/tmp/velmar_bench_script_") + program.name + ".lua";
   FILE* file = std::fopen(path.c_str(), "w");
   if (!file)
      return "";
   std::fprintf(file, "%s\n%s\n", program.other, driver);
   std::fclose(file);
   FILE* pipe = popen(("lua5.4 " + path + " 2>/dev/null").c_str(), "r");
   if (!pipe)
      return "";
   char line[256] = "";
   if (!std::fgets(line, sizeof(line), pipe))
      line[0] = 0;
   pclose(pipe);
   line[std::strcspn(line, "\n")] = 0;
   return line;
}

/// The reference program's best of three runs in milliseconds, timed inside its process; a
/// negative value when it could not run.
double referenceMs(const Program& program)
{
   const std::string printed = runReference(program, "local best = math.huge\nfor k = 1, 3 do local t = os.clock() "
                                                     "body() t = os.clock() - t if t < best then best = t end end\n"
                                                     "print(best * 1000)");
   double ms = -1;
   if (std::sscanf(printed.c_str(), "%lf", &ms) != 1)
      ms = -1;
   return ms;
}

/// One run of the program's function in milliseconds of the process's processor time, the
/// clock the reference reads (os.clock), so that time the machine gives other programs counts
/// on neither side.
double engineMs(const Program& program)
{
   const std::clock_t start = std::clock();
   benchmark::DoNotOptimize(runProgram(program));
   return double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
}

/// The best of runs of the program's function in milliseconds.
double engineBestMs(const Program& program, U32 runs)
{
   double best = 1e300;
   for (U32 run = 0; run < runs; run++)
      best = std::min(best, engineMs(program));
   return best;
}

void runBench(benchmark::State& state, const Program& program)
{
   const Program* const peer = program.peer ? findProgram(program.peer) : nullptr;
   if (peer)
      loadProgram(*peer);
   loadProgram(program);
   double best = 1e300;
   for (auto _ : state)
      best = std::min(best, engineMs(program));

   enum
   {
      Rounds = 5,
      RunsPerRound = 3,
   };
   double ratios[Rounds], peerRatios[Rounds];
   double otherBest = 1e300;
   for (U32 round = 0; round < Rounds; round++)
   {
      const double engine = engineBestMs(program, RunsPerRound);
      if (peer)
         peerRatios[round] = engine / engineBestMs(*peer, RunsPerRound);
      const double other = referenceMs(program);
      if (other <= 0)
      {
         state.SetLabel("lua5.4 did not run");
         state.counters["best_ms"] = best;
         return;
      }
      best = std::min(best, engine);
      otherBest = std::min(otherBest, other);
      ratios[round] = engine / other;
   }
   std::sort(ratios, ratios + Rounds);
   state.counters["best_ms"] = best;
   state.counters["lua5.4_ms"] = otherBest;
   state.counters["x_lua5.4"] = ratios[Rounds / 2];
   if (peer)
   {
      std::sort(peerRatios, peerRatios + Rounds);
      state.counters["x_peer"] = peerRatios[Rounds / 2];
   }
}
} // namespace

int main(int argc, char** argv)
{
   if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--once") == 0)
   {
      // "A,B,C": A and B run once first, in this process, and then C as asked.
      std::string names = argv[2];
      const Program* program = nullptr;
      for (size_t start = 0; start <= names.size();)
      {
         const size_t end = std::min(names.find(',', start), names.size());
         program = findProgram(names.substr(start, end - start).c_str());
         if (!program)
         {
            std::fprintf(stderr, "no program %s\n", names.substr(start, end - start).c_str());
            return 1;
         }
         loadProgram(*program);
         if (end < names.size())
            runProgram(*program);
         start = end + 1;
      }
      const int runs = argc == 4 ? std::atoi(argv[3]) : 1;
      for (int run = 1; run < runs; run++)
         runProgram(*program);
      std::printf("%s\n", runProgram(*program));
      return 0;
   }
   if (argc == 2 && std::strcmp(argv[1], "--results") == 0)
   {
      // Each program's result from both interpreters: they do the same work.
      for (const Program& program : kPrograms)
      {
         loadProgram(program);
         const std::string engine = runProgram(program);
         std::printf("%s: %.60s | %.60s\n", program.name, engine.c_str(),
                     runReference(program, "print(body())").c_str());
      }
      return 0;
   }
   if (argc == 2 && std::strcmp(argv[1], "--train") == 0)
   {
      for (const Program& program : kPrograms)
      {
         loadProgram(program);
         std::printf("%s: %s\n", program.name, runProgram(program));
      }
      return 0;
   }
   for (const Program& program : kPrograms)
      if (std::strcmp(program.name, "empty") != 0)
         benchmark::RegisterBenchmark((std::string("Script/") + program.name).c_str(),
                                      [&program](benchmark::State& state) { runBench(state, program); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
   benchmark::Initialize(&argc, argv);
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   return 0;
}
