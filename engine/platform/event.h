// Platform events: the small self-describing records in which every outside happening (a key,
// a mouse move, a datagram, a clock tick, a quit, a typed console line, a TCP result) reaches
// the game object. A record starts with its type and its whole size in bytes; exactly that
// many bytes are copied when it is queued and written when it is journaled, so the layouts
// below are fixed to the byte and checked at compile time.
#pragma once

#include "platform/types.h"
#include <cstddef>

enum PlatformEventType
{
   InputEventType = 0,
   MouseMoveEventType,
   PacketReceiveEventType,
   TimeEventType,
   QuitEventType,
   ConsoleEventType,
   ConnectedReceiveEventType,
   ConnectedAcceptEventType,
   ConnectedNotifyEventType,
};

/// The largest datagram or TCP read one event carries.
const U32 MaxPacketDataSize = 1500;
/// The area a console command line is read into, terminator included.
const U32 MaxConsoleLineSize = 512;

/// A network address as it travels in events: IPv4 (or a parsed-only IPX address).
struct NetAddress
{
   S32 type;         ///< 0 IP, 1 IPX
   U8 netNum[4];     ///< IPv4 address in network byte order, or the IPX network number
   U8 nodeNum[6];    ///< IPX node; unused for IP
   U16 port;         ///< host byte order
};

struct PlatformEvent
{
   U16 type; ///< PlatformEventType
   U16 size; ///< the whole record, header included, in bytes
};

enum InputDeviceType
{
   MouseDeviceType = 1,
   KeyboardDeviceType = 2,
   JoystickDeviceType = 3,
};

enum InputObjectType
{
   ButtonObject = 2,
   PovObject = 3, ///< a joystick hat
   KeyObject = 10,
   XAxisObject = 523,
   YAxisObject = 524,
   ZAxisObject = 525, ///< the mouse wheel
   XRotationObject = 526,
   YRotationObject = 527,
   ZRotationObject = 528,
   SliderObject = 529,
};

enum InputAction
{
   MakeAction = 1,
   BreakAction = 2,
   MoveAction = 3,
   RepeatAction = 4,
};

/// InputEvent::modifiers and MouseMoveEvent::modifiers flags.
enum InputModifier
{
   LShiftModifier = BIT(0),
   RShiftModifier = BIT(1),
   LCtrlModifier = BIT(2),
   RCtrlModifier = BIT(3),
   LAltModifier = BIT(4),
   RAltModifier = BIT(5),
};

struct InputEvent : PlatformEvent
{
   U32 deviceInstance = 0; ///< 0 for the window's keyboard and mouse, else the device's number
   F32 value = 0;          ///< 1 for make and repeat, 0 for break; an axis's offset or position
   U16 deviceType = 0;     ///< InputDeviceType
   U16 objectType = 0;     ///< InputObjectType
   U16 character = 0;      ///< the produced character as one UTF-16 unit; 0 when none
   U16 objectInstance = 0; ///< key code, 256 + button number, or 0 for a window mouse axis
   U8 action = 0;          ///< InputAction
   U8 modifiers = 0;       ///< InputModifier flags
   U8 padding[2] = {};

   InputEvent() : PlatformEvent{InputEventType, sizeof(InputEvent)} {}
};

struct MouseMoveEvent : PlatformEvent
{
   S32 x = 0; ///< window client coordinates
   S32 y = 0;
   U8 modifiers = 0; ///< InputModifier flags
   U8 padding[3] = {};

   MouseMoveEvent() : PlatformEvent{MouseMoveEventType, sizeof(MouseMoveEvent)} {}
};

struct PacketReceiveEvent : PlatformEvent
{
   NetAddress sourceAddress = {};
   U8 data[MaxPacketDataSize];

   /// The bytes before the datagram; size = BaseSize + the datagram's length.
   static const U16 BaseSize = 20;
   PacketReceiveEvent() : PlatformEvent{PacketReceiveEventType, BaseSize} {}
};

struct TimeEvent : PlatformEvent
{
   U32 elapsedTime = 0; ///< milliseconds since the previous time event

   TimeEvent() : PlatformEvent{TimeEventType, sizeof(TimeEvent)} {}
};

struct QuitEvent : PlatformEvent
{
   QuitEvent() : PlatformEvent{QuitEventType, sizeof(QuitEvent)} {}
};

struct ConsoleEvent : PlatformEvent
{
   char data[MaxConsoleLineSize]; ///< the command line, NUL-terminated

   /// size = BaseSize (the header and the terminator) + the text's length.
   static const U16 BaseSize = 5;
   ConsoleEvent() : PlatformEvent{ConsoleEventType, BaseSize} { data[0] = 0; }
};

struct ConnectedReceiveEvent : PlatformEvent
{
   U32 tag = 0; ///< the socket
   U8 data[MaxPacketDataSize];

   /// The bytes before the data; size = BaseSize + the received byte count.
   static const U16 BaseSize = 8;
   ConnectedReceiveEvent() : PlatformEvent{ConnectedReceiveEventType, BaseSize} {}
};

struct ConnectedAcceptEvent : PlatformEvent
{
   U32 portTag = 0;       ///< the listening socket
   U32 connectionTag = 0; ///< the new connection
   NetAddress address = {};

   ConnectedAcceptEvent() : PlatformEvent{ConnectedAcceptEventType, sizeof(ConnectedAcceptEvent)} {}
};

enum ConnectedNotifyState
{
   DNSResolved = 0, ///< the host name was found and the connect has started
   DNSFailed,
   Connected,
   ConnectFailed,
   Disconnected,
};

struct ConnectedNotifyEvent : PlatformEvent
{
   U32 state = 0; ///< ConnectedNotifyState
   U32 tag = 0;

   ConnectedNotifyEvent() : PlatformEvent{ConnectedNotifyEventType, sizeof(ConnectedNotifyEvent)} {}
};

// The layouts are also the journal's: every size and offset is fixed. The records extend the
// header by inheritance, which offsetof accepts for these simple records.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(NetAddress) == 16 && offsetof(NetAddress, netNum) == 4 &&
                 offsetof(NetAddress, nodeNum) == 8 && offsetof(NetAddress, port) == 14,
              "NetAddress layout");
static_assert(sizeof(PlatformEvent) == 4 && offsetof(PlatformEvent, size) == 2, "PlatformEvent layout");
static_assert(sizeof(InputEvent) == 24 && offsetof(InputEvent, deviceInstance) == 4 &&
                 offsetof(InputEvent, value) == 8 && offsetof(InputEvent, deviceType) == 12 &&
                 offsetof(InputEvent, objectType) == 14 && offsetof(InputEvent, character) == 16 &&
                 offsetof(InputEvent, objectInstance) == 18 && offsetof(InputEvent, action) == 20 &&
                 offsetof(InputEvent, modifiers) == 21,
              "InputEvent layout");
static_assert(sizeof(MouseMoveEvent) == 16 && offsetof(MouseMoveEvent, x) == 4 &&
                 offsetof(MouseMoveEvent, y) == 8 && offsetof(MouseMoveEvent, modifiers) == 12,
              "MouseMoveEvent layout");
static_assert(sizeof(PacketReceiveEvent) == 1520 && offsetof(PacketReceiveEvent, sourceAddress) == 4 &&
                 offsetof(PacketReceiveEvent, data) == PacketReceiveEvent::BaseSize,
              "PacketReceiveEvent layout");
static_assert(sizeof(TimeEvent) == 8 && offsetof(TimeEvent, elapsedTime) == 4, "TimeEvent layout");
static_assert(sizeof(QuitEvent) == 4, "QuitEvent layout");
static_assert(sizeof(ConsoleEvent) == 516 && offsetof(ConsoleEvent, data) == 4, "ConsoleEvent layout");
static_assert(sizeof(ConnectedReceiveEvent) == 1508 && offsetof(ConnectedReceiveEvent, tag) == 4 &&
                 offsetof(ConnectedReceiveEvent, data) == ConnectedReceiveEvent::BaseSize,
              "ConnectedReceiveEvent layout");
static_assert(sizeof(ConnectedAcceptEvent) == 28 && offsetof(ConnectedAcceptEvent, portTag) == 4 &&
                 offsetof(ConnectedAcceptEvent, connectionTag) == 8 &&
                 offsetof(ConnectedAcceptEvent, address) == 12,
              "ConnectedAcceptEvent layout");
static_assert(sizeof(ConnectedNotifyEvent) == 12 && offsetof(ConnectedNotifyEvent, state) == 4 &&
                 offsetof(ConnectedNotifyEvent, tag) == 8,
              "ConnectedNotifyEvent layout");
#pragma GCC diagnostic pop
