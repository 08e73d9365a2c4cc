// Shared by the Linux socket files: the record kept per socket that is watched for TCP results
// or holds queued send bytes, the error mapping and the journal hooks. Only the files of
// engine/platformLinux include this.
#pragma once

#include "core/vector.h"
#include "platform/platformNet.h"

struct pollfd;
struct sockaddr_in;

namespace LinuxNet
{
enum Watch
{
   WatchNone = 0,   ///< plain socket (telnet services): only its queued sends matter
   WatchListen,     ///< accepted connections become ConnectedAcceptEvents
   WatchConnecting, ///< the connect result becomes a ConnectedNotifyEvent
   WatchConnected,  ///< data and the close become events
   WatchEnded,      ///< Disconnected or a failure was posted; waits for its owner to close it
};

struct SocketRecord
{
   NetSocket socket;
   S32 watch;           ///< Watch
   Vector<U8> pending;  ///< bytes accepted by Net::send that the system has not taken yet
   U32 pendingStart;    ///< the first unsent byte of pending
};

/// The record of the socket; with create, a new one (WatchNone) when there is none.
SocketRecord* findRecord(NetSocket socket, bool create);
void dropRecord(NetSocket socket);
Vector<SocketRecord*>& records();

/// The NetError of the last failed system call.
Net::Error lastError();
/// Sends the queued bytes that the system takes now; false when the peer is gone.
bool flushPending(SocketRecord& record);

/// Fills up to room entries of fds with what input on the sockets ends the pump's wait: the
/// UDP port readable, a watched TCP socket's result (a connection, bytes, the close, the end
/// of a connect) and room for queued sends. The count filled.
U32 pollFds(pollfd* fds, U32 room);
/// Posts the TCP results of the watched sockets and finished look-ups.
void processTcp();
/// The IPv4 address (network byte order) of a host name, from a look-up off the main thread.
Net::LookupResult lookUpHostName(const char* host, U32* address);
/// Takes ended look-ups and starts waiting ones; called by Net::process.
void processNameLookups();
/// Frees the look-ups that have ended; a running one is left to end on its own.
void shutdownNameLookups();
/// Cancels the pending look-ups and waits for their threads.
void shutdownTcp();

void toSockAddr(const NetAddress& address, sockaddr_in& out);
void fromSockAddr(const sockaddr_in& in, NetAddress& out);

// Journal hooks: every value that replay must reproduce (socket handles, TCP send results)
// passes through these two calls.
/// True during playback, with the recorded value in value (-1 when the journal is exhausted).
bool readJournalValue(S32& value);
/// Writes the value while recording.
void recordJournalValue(S32 value);
/// Whether a journal is being played back: nothing goes out to the network then.
bool journalPlaying();
} // namespace LinuxNet
