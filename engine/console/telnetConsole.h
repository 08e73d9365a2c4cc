// The telnet console: remote users reach the script console over TCP with any line-oriented
// terminal. A user who gives the full-access password types script lines, which are posted as
// console events and run on the main loop like lines typed into the in-game console, and sees
// every printed console line; a user who gives the listen-only password only sees the lines.
// An empty password disables its access level. Passwords are compared over the whole line and
// never printed.
//
// One instance (TelConsole) is made at start-up and destroyed at shutdown; the main loop calls
// TelConsole->process() once per pass. Scripts switch it on with telnetSetParameters.
#pragma once

#include "platform/event.h"
#include "platform/platformNet.h"

class TelnetConsole
{
public:
   enum
   {
      PasswordLength = 32,       ///< characters kept of each password
      LineBufferSize = 512,      ///< a typed line holds at most 511 characters
      ReadSize = 256,            ///< bytes read per client per pass
   };

   enum ClientState
   {
      TelnetPassword0 = 0, ///< 0, 1 or 2 wrong passwords given so far
      TelnetPassword1,
      TelnetPassword2,
      TelnetRejected,      ///< the third wrong password: the connection is closed
      TelnetFullAccess,
      TelnetListenOnly,
   };

   struct TelnetClient
   {
      NetSocket socket; ///< -1 once closed; the record is freed at the end of the pass
      char lineBuffer[LineBufferSize];
      S32 curPos;
      S32 state;        ///< ClientState
      TelnetClient* nextClient;
   };

   static void create();
   static void destroy();

   /// Opens the listener on the port (none for -1 or 0); a call with the current port changes
   /// nothing. Connected clients stay connected.
   void setTelnetParameters(S32 port, const char* telnetPassword, const char* listenPassword, bool remoteEcho);
   /// Accepts one waiting connection, reads and answers every client.
   void process();
   /// The console output consumer: every line goes to the clients that gave a password.
   static void processConsoleLine(S32 level, const char* line);

private:
   TelnetConsole();
   ~TelnetConsole();

   void acceptClient();
   /// Handles received bytes in order, building the echo in reply.
   void handleBytes(TelnetClient& client, const U8* bytes, S32 count);
   void handleLine(TelnetClient& client, char* reply, S32& replyLength);
   void closeListener();
   void closeClient(TelnetClient& client);
   void sendPrompt(NetSocket socket);

   NetSocket mAcceptSocket;
   S32 mAcceptPort;
   bool mRemoteEchoEnabled;
   char mTelnetPassword[PasswordLength + 1];
   char mListenPassword[PasswordLength + 1];
   ConsoleEvent mPostEvent;
   TelnetClient* mClientList;
};

/// The telnet console; null before create and after destroy.
extern TelnetConsole* TelConsole;
