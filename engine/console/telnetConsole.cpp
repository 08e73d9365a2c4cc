// The telnet console's listener, clients and password states.
#include "console/telnetConsole.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"

TelnetConsole* TelConsole = nullptr;

namespace
{
// The wire texts; the greeting goes out with its terminating zero byte, the others without.
const char Greeting[] = "Velmar Telnet Remote Console\r\n\r\nEnter Password:";
const char RetryText[] = "Nope... try agian.\r\nEnter Password:";
const char RejectText[] = "Too many tries... cya.";
const char ListenText[] = "Connected.\r\n";

void sendText(NetSocket socket, const char* text, S32 length)
{
   Net::send(socket, reinterpret_cast<const U8*>(text), length);
}

void sendText(NetSocket socket, const char* text)
{
   sendText(socket, text, S32(Platform::strlen(text)));
}

/// An empty password disables its level; otherwise the whole line must equal it.
bool matchesPassword(const char* line, const char* password)
{
   return password[0] && !Platform::strcmp(line, password);
}

void copyPassword(char* out, const char* password)
{
   Platform::strncpy(out, password, TelnetConsole::PasswordLength);
   out[TelnetConsole::PasswordLength] = 0;
}
} // namespace

void TelnetConsole::create()
{
   if (!TelConsole)
      TelConsole = new TelnetConsole;
}

void TelnetConsole::destroy()
{
   delete TelConsole;
   TelConsole = nullptr;
}

TelnetConsole::TelnetConsole()
   : mAcceptSocket(InvalidSocket), mAcceptPort(-1), mRemoteEchoEnabled(false), mClientList(nullptr)
{
   mTelnetPassword[0] = 0;
   mListenPassword[0] = 0;
   Con::addConsumer(processConsoleLine);
}

TelnetConsole::~TelnetConsole()
{
   Con::removeConsumer(processConsoleLine);
   closeListener();
   while (TelnetClient* client = mClientList)
   {
      mClientList = client->nextClient;
      closeClient(*client);
      delete client;
   }
}

void TelnetConsole::closeListener()
{
   Net::closeSocket(mAcceptSocket);
   mAcceptSocket = InvalidSocket;
}

void TelnetConsole::closeClient(TelnetClient& client)
{
   Net::closeSocket(client.socket);
   client.socket = InvalidSocket;
}

void TelnetConsole::setTelnetParameters(S32 port, const char* telnetPassword, const char* listenPassword,
                                        bool remoteEcho)
{
   if (port == mAcceptPort)
      return;
   mRemoteEchoEnabled = remoteEcho;
   closeListener();
   mAcceptPort = port;
   if (port != -1 && port != 0)
   {
      // Falling back to every interface would expose the console where it was not wanted.
      if (!Net::isBindAddressUsable())
         Con::errorf("TelnetConsole::setTelnetParameters - bind address is not an IP address; not listening");
      else
      {
         mAcceptSocket = Net::openSocket();
         if (mAcceptSocket == InvalidSocket || Net::bind(mAcceptSocket, U16(port)) != Net::NoError ||
             Net::listen(mAcceptSocket, Net::ListenBacklog) != Net::NoError ||
             Net::setBlocking(mAcceptSocket, false) != Net::NoError)
         {
            Con::errorf("TelnetConsole::setTelnetParameters - unable to listen on port %d", port);
            closeListener();
         }
      }
   }
   copyPassword(mTelnetPassword, telnetPassword);
   copyPassword(mListenPassword, listenPassword);
}

void TelnetConsole::sendPrompt(NetSocket socket)
{
   sendText(socket, Con::getVariable("Con::Prompt"));
}

void TelnetConsole::acceptClient()
{
   NetAddress address;
   const NetSocket socket = Net::accept(mAcceptSocket, &address);
   if (socket == InvalidSocket)
      return;
   Con::printf("Telnet connection from %i.%i.%i.%i", address.netNum[0], address.netNum[1], address.netNum[2],
               address.netNum[3]);
   TelnetClient* client = new TelnetClient;
   client->socket = socket;
   client->curPos = 0;
   client->state = TelnetPassword0;
   client->nextClient = mClientList;
   mClientList = client;
   Net::setBlocking(socket, false);
   sendText(socket, Greeting, sizeof(Greeting));
}

void TelnetConsole::process()
{
   if (mAcceptSocket != InvalidSocket)
      acceptClient();

   for (TelnetClient* client = mClientList; client; client = client->nextClient)
   {
      if (client->socket == InvalidSocket)
         continue;
      U8 received[ReadSize];
      S32 count = 0;
      const Net::Error error = Net::recv(client->socket, received, ReadSize, &count);
      if (error == Net::WouldBlock)
         continue;
      if (error != Net::NoError || count == 0)
      {
         closeClient(*client);
         continue;
      }
      handleBytes(*client, received, count);
   }

   for (TelnetClient** link = &mClientList; *link;)
   {
      TelnetClient* client = *link;
      if (client->socket != InvalidSocket)
      {
         link = &client->nextClient;
         continue;
      }
      *link = client->nextClient;
      delete client;
   }
}

void TelnetConsole::handleBytes(TelnetClient& client, const U8* bytes, S32 count)
{
   // Every byte adds at most three to the echo, a line end two.
   char reply[ReadSize * 3];
   S32 replyLength = 0;
   for (S32 i = 0; i < count && client.socket != InvalidSocket; i++)
   {
      const U8 byte = bytes[i];
      const bool fullAccess = client.state == TelnetFullAccess;
      if (byte == '\r')
         continue;
      if (byte == '\n')
         handleLine(client, reply, replyLength);
      else if (byte == 8)
      {
         if (client.curPos > 0)
         {
            client.curPos--;
            if (fullAccess)
            {
               reply[replyLength++] = 8;
               reply[replyLength++] = ' ';
               reply[replyLength++] = 8;
            }
         }
      }
      else if (client.curPos < LineBufferSize - 1)
      {
         client.lineBuffer[client.curPos++] = char(byte);
         if (fullAccess)
            reply[replyLength++] = char(byte);
      }
   }
   if (replyLength && mRemoteEchoEnabled && client.socket != InvalidSocket)
      sendText(client.socket, reply, replyLength);
}

void TelnetConsole::handleLine(TelnetClient& client, char* reply, S32& replyLength)
{
   reply[replyLength++] = '\r';
   reply[replyLength++] = '\n';
   client.lineBuffer[client.curPos] = 0;
   const S32 lineLength = client.curPos;
   client.curPos = 0;

   auto flushReply = [&] {
      sendText(client.socket, reply, replyLength);
      replyLength = 0;
   };

   switch (client.state)
   {
   case TelnetFullAccess:
      flushReply();
      Platform::memcpy(mPostEvent.data, client.lineBuffer, U32(lineLength) + 1);
      mPostEvent.size = U16(ConsoleEvent::BaseSize + lineLength);
      if (Game)
         Game->postEvent(&mPostEvent);
      sendPrompt(client.socket);
      break;
   case TelnetListenOnly:
      flushReply();
      break;
   default:
      client.state++;
      if (matchesPassword(client.lineBuffer, mTelnetPassword))
      {
         flushReply();
         sendPrompt(client.socket);
         client.state = TelnetFullAccess;
      }
      else if (matchesPassword(client.lineBuffer, mListenPassword))
      {
         flushReply();
         sendText(client.socket, ListenText);
         client.state = TelnetListenOnly;
      }
      else if (client.state == TelnetRejected)
      {
         sendText(client.socket, RejectText);
         closeClient(client);
      }
      else
         sendText(client.socket, RetryText);
      break;
   }
}

void TelnetConsole::processConsoleLine(S32, const char* line)
{
   // The client list and the sockets belong to the main thread; lines printed elsewhere are
   // not sent.
   if (!TelConsole || !Con::isMainThread())
      return;
   const S32 length = S32(Platform::strlen(line));
   for (TelnetClient* client = TelConsole->mClientList; client; client = client->nextClient)
   {
      if (client->socket == InvalidSocket ||
          (client->state != TelnetFullAccess && client->state != TelnetListenOnly))
         continue;
      sendText(client->socket, line, length + 1);
      sendText(client->socket, "\r\n");
   }
}

ConsoleFunction(telnetSetParameters, void, 4, 5)
{
   if (TelConsole)
      TelConsole->setTelnetParameters(Platform::atoi(argv[1]), argv[2], argv[3], argc == 5 && Platform::atob(argv[4]));
}
