// Fixture of the socket tests: a started console, a game object that keeps every dispatched
// platform event, a pump that runs what the main loop runs for the network, and a small POSIX
// client for the other end of the wire.
#pragma once

#include "../console/consoleTestFixture.h"
#include "loopbackPort.h"
#include "platform/gameInterface.h"
#include "platform/platformNet.h"
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

/// Keeps a copy of every dispatched record; runs typed console lines as the game does.
class RecordingGame : public GameInterface
{
public:
   std::vector<std::vector<U8>> events;

   void processEvent(const PlatformEvent* event) override
   {
      const U8* bytes = reinterpret_cast<const U8*>(event);
      events.emplace_back(bytes, bytes + event->size);
      GameInterface::processEvent(event);
   }
   void processConsoleEvent(const ConsoleEvent* event) override { Con::evaluate(event->data, false); }

   template <class T> std::vector<T> eventsOf(U16 type) const
   {
      std::vector<T> found;
      for (const std::vector<U8>& bytes : events)
         if (reinterpret_cast<const PlatformEvent*>(bytes.data())->type == type)
         {
            T event;
            std::memcpy(static_cast<void*>(&event), bytes.data(), bytes.size());
            found.push_back(event);
         }
      return found;
   }
};

/// The other end of a connection: a plain POSIX socket read without waiting.
class TestClient
{
public:
   int fd = -1;
   bool closedByPeer = false;

   ~TestClient() { close(); }
   bool connectTo(int port)
   {
      fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in to = {};
      to.sin_family = AF_INET;
      to.sin_port = htons(U16(port));
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      return ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
   }
   void send(const std::string& text) { ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size())); }
   /// What has arrived so far.
   std::string take()
   {
      std::string got;
      char buffer[4096];
      for (;;)
      {
         pollfd p = {fd, POLLIN, 0};
         if (::poll(&p, 1, 0) <= 0)
            break;
         const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
         if (n <= 0)
         {
            closedByPeer = true;
            break;
         }
         got.append(buffer, size_t(n));
      }
      return got;
   }
   void close()
   {
      if (fd >= 0)
         ::close(fd);
      fd = -1;
   }
   /// Closes with a reset instead of an orderly close.
   void reset()
   {
      linger hard = {1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
      close();
   }
};

class NetTest : public ConsoleTest
{
protected:
   RecordingGame* game = nullptr;

   void SetUp() override
   {
      ConsoleTest::SetUp();
      Con::setVariable("Pref::Net::BindAddress", "");
      game = new RecordingGame;
      ASSERT_TRUE(Net::init());
   }

   void TearDown() override
   {
      Net::shutdown();
      delete game;
      ConsoleTest::TearDown();
   }

   /// A watched listening socket on some free loopback port (its port in port).
   static NetSocket openListener(int& port)
   {
      NetSocket listener = InvalidSocket;
      port = listenOnSomePort([&](int candidate) {
         listener = Net::openListenPort(U16(candidate));
         return listener != InvalidSocket;
      });
      return listener;
   }

   /// Listens on a free port (the socket in listener) and connects peer to it; the engine's
   /// socket of the accepted connection, or InvalidSocket.
   NetSocket acceptPeer(TestClient& peer, NetSocket& listener)
   {
      int port = 0;
      listener = openListener(port);
      const auto accepted = [&] { return game->eventsOf<ConnectedAcceptEvent>(ConnectedAcceptEventType); };
      if (!peer.connectTo(port) || !pumpUntil([&] { return !accepted().empty(); }))
         return InvalidSocket;
      return NetSocket(accepted()[0].connectionTag);
   }

   /// One network pass of the main loop: sockets, then the event dispatch.
   virtual void pass()
   {
      Net::process();
      game->processEvents();
   }

   /// Runs passes until done() holds or two seconds have gone by.
   bool pumpUntil(const std::function<bool()>& done)
   {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (std::chrono::steady_clock::now() < end)
      {
         pass();
         if (done())
            return true;
         std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return false;
   }

   static bool logHas(const std::string& part)
   {
      for (const std::string& line : logBufferTexts())
         if (line.find(part) != std::string::npos)
            return true;
      return false;
   }
};
