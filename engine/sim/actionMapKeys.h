// The names of key strings, as one list that the parser, the writer and the tests share.
//
// A key string's key is a single printable character, a character name, or an input name. An
// input name is looked up in the key names of platformInput.h (VELMAR_KEY_CODES, in code
// order) and then in VELMAR_EVENT_NAMES below; writing a code back takes the first name with
// that code, so "return" and "alt" win over their second names "enter" and "cmd". Character
// names stand for the character the current keyboard layout puts on a key.
#pragma once

#include "platform/platformInput.h"
#include "sim/actionMap.h"

// X(name, event code type, code): the input names beyond the key names: second names of two
// keys, the mouse and joystick buttons, the axes and hats, and the key that matches any key.
#define VELMAR_EVENT_NAMES(X)                                                                        \
   X("enter", ActionMap::KeyEventType, 3)                                                            \
   X("cmd", ActionMap::KeyEventType, 5)                                                              \
   X("button0", ActionMap::ButtonEventType, 256)                                                     \
   X("button1", ActionMap::ButtonEventType, 257)                                                     \
   X("button2", ActionMap::ButtonEventType, 258)                                                     \
   X("button3", ActionMap::ButtonEventType, 259)                                                     \
   X("button4", ActionMap::ButtonEventType, 260)                                                     \
   X("button5", ActionMap::ButtonEventType, 261)                                                     \
   X("button6", ActionMap::ButtonEventType, 262)                                                     \
   X("button7", ActionMap::ButtonEventType, 263)                                                     \
   X("button8", ActionMap::ButtonEventType, 264)                                                     \
   X("button9", ActionMap::ButtonEventType, 265)                                                     \
   X("button10", ActionMap::ButtonEventType, 266)                                                    \
   X("button11", ActionMap::ButtonEventType, 267)                                                    \
   X("button12", ActionMap::ButtonEventType, 268)                                                    \
   X("button13", ActionMap::ButtonEventType, 269)                                                    \
   X("button14", ActionMap::ButtonEventType, 270)                                                    \
   X("button15", ActionMap::ButtonEventType, 271)                                                    \
   X("button16", ActionMap::ButtonEventType, 272)                                                    \
   X("button17", ActionMap::ButtonEventType, 273)                                                    \
   X("button18", ActionMap::ButtonEventType, 274)                                                    \
   X("button19", ActionMap::ButtonEventType, 275)                                                    \
   X("button20", ActionMap::ButtonEventType, 276)                                                    \
   X("button21", ActionMap::ButtonEventType, 277)                                                    \
   X("button22", ActionMap::ButtonEventType, 278)                                                    \
   X("button23", ActionMap::ButtonEventType, 279)                                                    \
   X("button24", ActionMap::ButtonEventType, 280)                                                    \
   X("button25", ActionMap::ButtonEventType, 281)                                                    \
   X("button26", ActionMap::ButtonEventType, 282)                                                    \
   X("button27", ActionMap::ButtonEventType, 283)                                                    \
   X("button28", ActionMap::ButtonEventType, 284)                                                    \
   X("button29", ActionMap::ButtonEventType, 285)                                                    \
   X("button30", ActionMap::ButtonEventType, 286)                                                    \
   X("button31", ActionMap::ButtonEventType, 287)                                                    \
   X("xaxis", ActionMap::AxisEventType, 523)                                                         \
   X("yaxis", ActionMap::AxisEventType, 524)                                                         \
   X("zaxis", ActionMap::AxisEventType, 525)                                                         \
   X("rxaxis", ActionMap::AxisEventType, 526)                                                        \
   X("ryaxis", ActionMap::AxisEventType, 527)                                                        \
   X("rzaxis", ActionMap::AxisEventType, 528)                                                        \
   X("slider", ActionMap::AxisEventType, 529)                                                        \
   X("xpov", ActionMap::AxisEventType, 516)                                                          \
   X("ypov", ActionMap::AxisEventType, 517)                                                          \
   X("upov", ActionMap::AxisEventType, 518)                                                          \
   X("dpov", ActionMap::AxisEventType, 519)                                                          \
   X("lpov", ActionMap::AxisEventType, 520)                                                          \
   X("rpov", ActionMap::AxisEventType, 521)                                                          \
   X("xpov2", ActionMap::AxisEventType, 530)                                                         \
   X("ypov2", ActionMap::AxisEventType, 531)                                                         \
   X("upov2", ActionMap::AxisEventType, 532)                                                         \
   X("dpov2", ActionMap::AxisEventType, 533)                                                         \
   X("lpov2", ActionMap::AxisEventType, 534)                                                         \
   X("rpov2", ActionMap::AxisEventType, 535)                                                         \
   X("anykey", ActionMap::KeyEventType, 65534)

// X(name, character): names of characters that a key string cannot hold or that read badly.
#define VELMAR_CHARACTER_NAMES(X)                                                                    \
   X("space", 32)                                                                                    \
   X("doublequote", 34)                                                                              \
   X("apostrophe", 39)                                                                               \
   X("comma", 44)                                                                                    \
   X("minus", 45)                                                                                    \
   X("period", 46)                                                                                   \
   X("backslash", 92)                                                                                \
   X("grave", 96)                                                                                    \
   X("super2", 178)                                                                                  \
   X("super3", 179)                                                                                  \
   X("acute", 180)
