// The game connection in one process: the connect request's checks, the callbacks of a local
// connection, the control object and selection travelling in the game part of the packets, a
// test shape's colour in its ghost updates, the view and camera rules, the field of view, the
// chase camera, the fade and the lag icon.
#include "../console/simTestFixture.h"
#include "testShapeData.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/testGameConnection.h"
#include "testShape.h"
#include "platform/platform.h"
#include "sim/netStringTable.h"

namespace
{
// Fixture for tests that run both ends of a connection in one process. The two ends are held in
// SimObjectPtr, so one that a script or the other end has deleted reads as null, and exchange()
// and TearDown() skip it. SetUp() resets state that is global to the process (the last network
// error, the password variable), because tests here change it and others depend on it. TearDown()
// undoes the setup in reverse, deleting the connections while the string table still exists.
class GameConnectionTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      NetStringTable::create();
      MoveManager::init();
      // The last error is static, and the test of the bad ghost index reads it, so an error from
      // an earlier test must not linger.
      NetConnection::clearLastError();
      Con::setVariable("$Pref::Server::Password", "");
   }

   void TearDown() override
   {
      // Each pointer is read when its turn comes, so if deleting the client takes the server side
      // with it, the second pass finds null and does nothing.
      for (SimObjectPtr<GameConnection>* connection : {&mClient, &mServer})
         if (GameConnection* object = *connection)
            object->deleteObject();
      NetObject::collectDirtyMasks();
      NetStringTable::destroy();
      SimTest::TearDown();
   }

   /// A registered connection of the class, deleted at the end of the test.
   template <class T = GameConnection> T* make()
   {
      T* connection = new T;
      // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and can't be
      // used in a function that returns one.
      EXPECT_TRUE(connection->registerObject());
      mOwned.push_back(connection);
      return connection;
   }

   /// A connect request as a client of another build might write it.
   struct Request
   {
      std::string game = GameConnection::GameString;
      // The tests treat the two numbers as a range to be matched against the server's 12: a
      // version below 12 is too old, a minVersion above 12 asks for a newer server. Equal 12s pass
      // both checks, so a test need change just the field it is about.
      U32 version = 12;
      U32 minVersion = 12;
      std::string password;
      std::vector<std::string> args;
   };

   /// Reads the request into a new server-side connection; "" when accepted, else the reason.
   std::string readRequest(const Request& request)
   {
      GameConnection* writer = make();
      GameConnection* server = make();
      U8 buffer[BitStream::MaxPacketSize];
      BitStream out(buffer, sizeof(buffer));
      // The qualified call writes the base class's part alone. The game's own fields follow by
      // hand, which lets a test send values that a real GameConnection would not write.
      writer->NetConnection::writeConnectRequest(&out);
      // From here the order and widths must match what readConnectRequest reads: game string,
      // version, minimum version, password, a 32-bit argument count, then that many strings.
      out.writeString(request.game.c_str());
      out.write(request.version);
      out.write(request.minVersion);
      out.writeString(request.password.c_str());
      out.write(U32(request.args.size()));
      for (const std::string& arg : request.args)
         out.writeString(arg.c_str());
      // The reader is given the written length, not the buffer's, so reading too far meets the end
      // of the stream instead of uninitialised bytes.
      BitStream in(buffer, S32(out.getPosition()));
      const char* error = "";
      // Returning std::string copies the text, so the caller doesn't depend on how long the
      // connection keeps the error it pointed to.
      return server->readConnectRequest(&in, &error) ? "" : error;
   }

   /// A client and server joined in memory, both established.
   void connectLocally()
   {
      GameConnection* client = new GameConnection;
      ASSERT_TRUE(client->registerObject());
      // Stored before connecting, so that TearDown() still deletes the client if the next
      // assertion leaves this function. Such an exit returns to the test, which goes on with
      // mServer null.
      mClient = client;
      ASSERT_STREQ(client->connectLocal(), "");
      mServer = static_cast<GameConnection*>(client->getRemoteConnection());
   }

   /// Both sides send a packet, count times (each is delivered inside the send).
   void exchange(U32 count)
   {
      for (U32 i = 0; i < count; i++)
      {
         // Comes before the sends so that state changed since the last round can go out in this
         // one.
         NetObject::collectDirtyMasks();
         // The server goes first, so what the client sends in a round can be answered by the
         // server's packet in the next round at the earliest. Tests that wait for an
         // acknowledgement therefore need a further round.
         if (GameConnection* server = mServer)
            server->checkPacketSend(true);
         if (GameConnection* client = mClient)
            client->checkPacketSend(true);
      }
   }

   /// A registered TestShape in the root group, as script makes them; deleted at the end.
   TestShape* makeShape()
   {
      TestShape* shape = newTestShape();
      EXPECT_TRUE(shape->registerObject());
      Sim::getRootGroup()->addObject(shape);
      return shape;
   }

   SimObjectPtr<GameConnection> mClient;
   SimObjectPtr<GameConnection> mServer;
   std::vector<SimObjectPtr<GameConnection>> mOwned;
};
} // namespace

TEST_F(GameConnectionTest, ARequestOfTheGameIsAccepted)
{
   EXPECT_EQ(readRequest({}), "");
   // Sixteen arguments is the largest number accepted; the next test shows seventeen being
   // refused.
   Request sixteen;
   for (int i = 0; i < 16; i++)
      sixteen.args.push_back("arg" + std::to_string(i));
   EXPECT_EQ(readRequest(sixteen), "");
}

TEST_F(GameConnectionTest, RequestsFailTheChecksWithTheirTexts)
{
   // Each request below spoils one field and leaves the others valid, so the text returned can
   // come from one check alone.
   Request other;
   other.game = "Velmar Game Engine demo";
   EXPECT_EQ(readRequest(other), "CHR_GAME");
   Request old;
   old.version = 11;
   EXPECT_EQ(readRequest(old), "CHR_PROTOCOL_LESS");
   // The version stays at 12 here, so the refusal comes from the minimum by itself.
   Request newer;
   newer.minVersion = 13;
   EXPECT_EQ(readRequest(newer), "CHR_PROTOCOL_GREATER");
   Request seventeen;
   for (int i = 0; i < 17; i++)
      seventeen.args.push_back("x");
   EXPECT_EQ(readRequest(seventeen), "CR_INVALID_ARGS");
}

TEST_F(GameConnectionTest, APasswordIsComparedWithItsCase)
{
   Request guess;
   guess.password = "anything";
   EXPECT_EQ(readRequest(guess), ""); // no server password: any is fine
   Con::setVariable("$Pref::Server::Password", "Secret");
   // The same request that passed a moment ago now fails: the variable is looked up when a request
   // is read, so a changed password applies from the next request on.
   EXPECT_EQ(readRequest(guess), "CHR_PASSWORD");
   guess.password = "secret";
   EXPECT_EQ(readRequest(guess), "CHR_PASSWORD");
   guess.password = "Secret";
   EXPECT_EQ(readRequest(guess), "");
}

TEST_F(GameConnectionTest, TheServerScriptMayRefuseARequest)
{
   // The script gets the address first and then the request's arguments in order. An empty return
   // accepts, and other text refuses and becomes the reason the client is given.
   run("function GameConnection::onConnectRequest(%this, %address, %name, %team) {"
       "   echo(%name @ \"/\" @ %team); return %name $= \"mallory\" ? \"Banned\" : \"\"; }");
   Request request;
   request.args = {"alice", "red"};
   EXPECT_EQ(readRequest(request), "");
   request.args = {"mallory", "blue"};
   EXPECT_EQ(readRequest(request), "Banned");
   // Both lines are there because the refused request also reached the script, after passing the
   // built-in checks.
   EXPECT_EQ(sOut, "alice/red\nmallory/blue\n");
}

TEST_F(GameConnectionTest, AnAcceptOfAnotherVersionIsRefused)
{
   GameConnection* client = make();
   for (U32 version : {11u, 12u, 13u})
   {
      U8 buffer[16];
      BitStream out(buffer, sizeof(buffer));
      // The game's part of an accept is a single 32-bit version. Unlike a request, which has
      // separate texts for too old and too new, an accept of 11 and one of 13 fail with the same
      // text.
      out.write(version);
      BitStream in(buffer, S32(out.getPosition()));
      const char* error = "";
      const bool accepted = client->readConnectAccept(&in, &error);
      EXPECT_EQ(accepted, version == 12) << version;
      if (!accepted)
      {
         EXPECT_STREQ(error, "CHR_PROTOCOL");
      }
   }
}

TEST_F(GameConnectionTest, ConnectArgumentsFromScriptStopAtFifteen)
{
   GameConnection* connection = make();
   const std::string id = connection->getIdString();
   run(id + ".setConnectArgs(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o);");
   EXPECT_EQ(connection->getConnectArgCount(), 15u);
   // The index counts from zero, so 14 is the fifteenth argument.
   EXPECT_STREQ(connection->getConnectArg(14), "o");
   run(id + ".setConnectArgs(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p);");
   EXPECT_EQ(connection->getConnectArgCount(), 15u); // refused by the argument count
   // The count alone proves little, as it would also be 15 if the extra argument had just been
   // dropped. The log line shows that the whole call was refused and the earlier arguments stayed.
   EXPECT_TRUE(logContains("wrong number of arguments"));

   const char* many[20];
   for (const char*& text : many)
      text = "z";
   // A call from C++ doesn't pass the console's argument check. Here the surplus is cut off at
   // sixteen, the same limit that a server applies to a request.
   connection->setConnectArgs(20, many);
   EXPECT_EQ(connection->getConnectArgCount(), 16u);
}

TEST_F(GameConnectionTest, ALocalConnectionRunsTheCallbacksOfBothSides)
{
   run("function GameConnection::onConnect(%this, %name) { echo(\"connect \" @ %name); }"
       "function GameConnection::onConnectionAccepted(%this) { echo(\"accepted\"); }"
       "function GameConnection::onDrop(%this, %reason) { echo(\"drop \" @ %reason); }");
   GameConnection* client = new GameConnection;
   ASSERT_TRUE(client->registerObject());
   mClient = client;
   const char* name[] = {"alice"};
   // Has to come before connectLocal(), which runs the entire handshake, including the server's
   // onConnect, before it returns.
   client->setConnectArgs(1, name);
   ASSERT_STREQ(client->connectLocal(), "");
   mServer = static_cast<GameConnection*>(client->getRemoteConnection());
   // The order is part of the check: the client's callback runs before the server's onConnect.
   EXPECT_EQ(sOut, "accepted\nconnect alice\n");
   EXPECT_TRUE(logContains("Connection established " + std::string(client->getIdString())));
   EXPECT_EQ(GameConnection::getServerConnection(), client);
   EXPECT_EQ(eval("GameConnection::getServerConnection()"), client->getIdString());
   EXPECT_TRUE(mServer->getGroup() == Sim::getClientGroup());

   sOut.clear();
   // Deletes the server's end from script; the argument is passed to onDrop as the reason. The
   // client's end has no drop callback defined here, so a single line is expected.
   run(std::string(mServer->getIdString()) + ".delete(\"Server shutting down\");");
   EXPECT_EQ(sOut, "drop Server shutting down\n");
}

TEST_F(GameConnectionTest, WithoutAServerConnectionTheAnswerIsMinusOne)
{
   // Script gets -1 rather than 0 or an empty string when there is no connection, together with a
   // line in the log.
   EXPECT_EQ(eval("GameConnection::getServerConnection()"), "-1");
   EXPECT_TRUE(logContains("GameConnection::getServerConnection - no connection available."));
}

TEST_F(GameConnectionTest, TheControlObjectArrivesAsAGhostAndMovesAreRunAndAcknowledged)
{
   run("function GameConnection::initialControlSet(%this) { echo(\"control \" @ %this.getControlObject()); }");
   connectLocally();
   TestShape* shape = makeShape();
   const std::string server = mServer->getIdString();
   EXPECT_EQ(eval(server + ".setControlObject(" + shape->getIdString() + ")"), "1");
   EXPECT_EQ(shape->getControllingClient(), mServer.getObject());
   // The control object is named to the client by its ghost index, so it can't arrive until
   // ghosting is active and the ghost exists. The six rounds leave room for the ghosting
   // handshake, the ghost itself and then the control state.
   mServer->activateGhosting();
   exchange(6);

   ShapeBase* ghost = mClient->getControlObject();
   ASSERT_NE(ghost, nullptr);
   EXPECT_TRUE(ghost->isGhost());
   // The index is what the two ends share: the objects and their ids differ, but the same number
   // leads to the shape on one side and to its ghost on the other.
   EXPECT_EQ(mClient->getGhostIndex(ghost), mServer->getGhostIndex(shape));
   EXPECT_EQ(sOut, "control " + std::string(ghost->getIdString()) + "\n");
   EXPECT_EQ(ghost->getControllingClient(), mClient.getObject());

   // Moves: built on the client, run by the server's tick, acknowledged back.
   Con::setFloatVariable("$mvForwardAction", 1.0f);
   for (int i = 0; i < 5; i++)
      mClient->collectMove();
   // One round is enough to bring all five moves over, since a client packet can carry several.
   exchange(1);
   EXPECT_EQ(mServer->getMoves().size(), 5u);
   mServer->incMoveCredit(1);
   Move* moves = nullptr;
   U32 count = 0;
   mServer->getMoveList(&moves, &count);
   for (U32 i = 0; i < count; i++)
      shape->processTick(&moves[i]);
   // Cleared after they have run, and by the count handed out rather than the queue's size, so a
   // move not handed out would stay queued instead of being lost.
   mServer->clearMoves(count);
   exchange(2);
   // Moves are numbered from 0, so a first index of 5 means that moves 0 to 4 were acknowledged
   // and have left the client's queue.
   EXPECT_EQ(mClient->getFirstMoveIndex(), 5u);
   EXPECT_TRUE(mClient->getMoves().empty());
   // The server's state reached the client's control object.
   EXPECT_EQ(ghost->getPosition(), shape->getPosition());
   // Without this the comparison above would also pass if neither object had moved.
   EXPECT_GT(shape->getPosition().y, 1.0f);
}

TEST_F(GameConnectionTest, ATestShapesColourReachesItsGhostFirstAndWhenChanged)
{
   connectLocally();
   TestShape* shape = makeShape();
   run(std::string(shape->getIdString()) + ".color = \"10 20 30 255\";");
   // A different shape is the control object, so the colour being tested can reach the client only
   // through the ghost's own updates and not with the control state.
   mServer->setControlObject(makeShape());
   mServer->activateGhosting();
   exchange(6);
   TestShape* ghost = static_cast<TestShape*>(mClient->resolveGhost(mServer->getGhostIndex(shape)));
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(ghost->getColor(), ColorI(10, 20, 30));
   // The ghost exists by now, so this covers an update to a known ghost, where the first check
   // covered the colour sent along with a new one.
   run(std::string(shape->getIdString()) + ".setColor(\"200 100 50\");");
   exchange(2);
   EXPECT_EQ(ghost->getColor(), ColorI(200, 100, 50));
}

TEST_F(GameConnectionTest, ASelectionTravelsOnceItsObjectIsGhosted)
{
   run("function GameConnection::onObjectSelected(%this, %obj) { echo(\"selected \" @ %obj); }"
       "function GameConnection::onObjectDeselected(%this, %obj) { echo(\"deselected \" @ %obj); }");
   connectLocally();
   TestShape* shape = makeShape();
   TestShape* other = makeShape();
   mServer->setControlObject(shape);
   // The second argument makes the server pass the selection on to the client.
   mServer->setSelectedObj(other, true);
   exchange(1); // nothing is ghosted yet: the selection waits
   EXPECT_EQ(sOut, "");
   mServer->activateGhosting();
   exchange(6);
   NetObject* ghost = mClient->resolveGhost(mServer->getGhostIndex(other));
   ASSERT_NE(ghost, nullptr);
   // A single line after six rounds shows that the selection is announced once and not again with
   // each packet.
   EXPECT_EQ(sOut, "selected " + std::string(ghost->getIdString()) + "\n");
   EXPECT_TRUE(static_cast<SceneObject*>(ghost)->isSelected());
   EXPECT_TRUE(logContains("SEND OBJECT SELECTION"));

   sOut.clear();
   // Null stands for no selection and travels the same way. One round suffices, as there is no new
   // ghost to wait for.
   mServer->setSelectedObj(nullptr, true);
   exchange(1);
   EXPECT_EQ(sOut, "deselected " + std::string(ghost->getIdString()) + "\n");
   EXPECT_FALSE(static_cast<SceneObject*>(ghost)->isSelected());
   EXPECT_EQ(eval(std::string(mClient->getIdString()) + ".getSelectedObj()"), "-1");
}

TEST_F(GameConnectionTest, AControlGhostIndexThatNamesNoGhostIsAnInvalidPacket)
{
   connectLocally();
   // The buffer is zeroed, so flags read beyond the fields written here come out as false.
   U8 buffer[64] = {};
   BitStream out(buffer, sizeof(buffer));
   out.write(U32(0));     // move acknowledgement
   out.writeFlag(false);  // no selection
   out.writeFlag(false);  // no damage levels
   out.writeFlag(true);   // a control object
   out.writeFlag(true);   // in full
   out.writeInt(77, 12);  // naming no ghost
   // The reader spans the whole buffer, unlike in readRequest(), so the error must come from the
   // unknown index and not from running out of data.
   BitStream in(buffer, sizeof(buffer));
   mClient->readPacket(&in);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet.");
   EXPECT_EQ(mClient->getControlObject(), nullptr);
}

TEST_F(GameConnectionTest, TheViewObjectFollowsFirstPersonAndTheCamera)
{
   GameConnection* connection = make();
   TestShape* control = makeShape();
   TestShape* camera = makeShape();
   const std::string id = connection->getIdString();
   EXPECT_EQ(eval(id + ".setCameraObject(" + camera->getIdString() + ")"), "1");
   connection->setFirstPerson(true);
   EXPECT_EQ(connection->getViewObject(), camera); // no control object: the camera, even in first person
   connection->setControlObject(control);
   // Script's getCameraObject() answers with the object being viewed from, not the one that was
   // set: in first person that is the control object, although a camera is still assigned.
   EXPECT_EQ(eval(id + ".getCameraObject()"), control->getIdString());
   connection->setFirstPerson(false);
   EXPECT_EQ(eval(id + ".getCameraObject()"), camera->getIdString());
   // The scope object follows the view, so a separate camera also decides from where the server
   // picks the objects to ghost.
   EXPECT_EQ(connection->getScopeObject(), camera);
   run(id + ".clearCameraObject();");
   // With the camera gone the view falls back to the control object, even though first person is
   // off.
   EXPECT_EQ(connection->getViewObject(), control);
   EXPECT_EQ(connection->getScopeObject(), control);
   EXPECT_EQ(eval(id + ".setCameraObject(noSuchObject)"), "0");
}

TEST_F(GameConnectionTest, TheFieldOfViewIsAnIntegerWithinItsRange)
{
   GameConnection* connection = make();
   const std::string id = connection->getIdString();
   EXPECT_EQ(eval(id + ".getControlCameraFov()"), "0"); // no view object
   TestShape* control = makeShape();
   connection->setControlObject(control);
   // The fraction is cut off, not rounded: 45.7 becomes 45.
   run(id + ".setControlCameraFov(45.7);");
   EXPECT_EQ(eval(id + ".getControlCameraFov()"), "45");
   // The limits are 1 and 179. A value of 0.5 ends up as 1 and not as the 0 that cutting off the
   // fraction would give, and 200 ends up as 179.
   connection->setControlCameraFov(0.5f);
   EXPECT_EQ(control->getCameraFov(), 1.0f);
   connection->setControlCameraFov(200.0f);
   EXPECT_EQ(control->getCameraFov(), 179.0f);
   connection->setControlCameraFov(179.9f);
   F32 fov = 0;
   EXPECT_TRUE(connection->getControlCameraFov(&fov));
   EXPECT_EQ(fov, 179.0f);
}

TEST_F(GameConnectionTest, AServerSendsTheFieldOfViewAsAnIntegerAndResendsItWhenLost)
{
   connectLocally();
   TestShape* control = makeShape();
   mServer->setControlObject(control);
   control->setCameraFov(179.9f); // the shape's own limit keeps 179
   EXPECT_TRUE(mServer->setControlCameraFov(120.5f));
   // The note records what a packet carried. After writePacket(), cameraFov holds the value sent,
   // or -1 if the packet had none.
   GamePacketNotify note;
   U8 buffer[BitStream::MaxPacketSize];
   BitStream out(buffer, sizeof(buffer));
   mServer->writePacket(&out, &note);
   // 120.5 was asked for, and the fraction is gone before the value is sent.
   EXPECT_EQ(note.cameraFov, 120);
   GamePacketNotify none;
   // Overwriting the first packet's buffer does no harm, because the checks look at the notes and
   // not at the bytes.
   BitStream again(buffer, sizeof(buffer));
   mServer->writePacket(&again, &none);
   EXPECT_EQ(none.cameraFov, -1); // sent once
}

TEST_F(GameConnectionTest, TheChaseCameraShowsTheViewTwoFramesLate)
{
   GameConnection* connection = make();
   TestShape* control = makeShape();
   connection->setControlObject(control);
   const std::string id = connection->getIdString();
   // The answer is 1 when a queue of a new, non-zero length is set up. Asking for 3 again changes
   // nothing and gives 0, and so does a length of 0 at the end.
   EXPECT_EQ(eval(id + ".chaseCam(3)"), "1");
   EXPECT_EQ(eval(id + ".chaseCam(3)"), "0");
   std::vector<F32> shown;
   for (int frame = 1; frame <= 6; frame++)
   {
      // The x coordinate is the frame's number, so the x of the view shown tells which frame it
      // came from.
      control->setPosition(Point3F(F32(frame), 0, 0));
      MatrixF view;
      ASSERT_TRUE(connection->getControlCameraTransform(0.032f, &view));
      shown.push_back(view.getPosition().x);
   }
   // With a length of 3, frames 1 to 3 show the first view while the queue fills. After that the
   // view is two frames behind: frame 4 shows 2, frame 5 shows 3 and frame 6 shows 4.
   EXPECT_EQ(shown, (std::vector<F32>{1, 1, 1, 2, 3, 4}));
   EXPECT_EQ(eval(id + ".chaseCam(0)"), "0");
}

TEST_F(GameConnectionTest, TheCameraMovesBetweenTheEyeAndTheChaseView)
{
   GameConnection* connection = make();
   connection->setControlObject(makeShape());
   MatrixF view;
   connection->getControlCameraTransform(0.05f, &view);
   // 0 is the eye and 1 the full chase view. The camera covers ten units a second, so 0.05 s takes
   // it from 0 to 0.5. The next 0.5 s would add 5 and is stopped at exactly 1; going back, a whole
   // second is stopped at exactly 0.
   EXPECT_FLOAT_EQ(connection->getCameraPosition(), 0.5f);
   connection->getControlCameraTransform(0.5f, &view);
   EXPECT_EQ(connection->getCameraPosition(), 1.0f);
   EXPECT_EQ(eval(std::string(connection->getIdString()) + ".isFirstPerson()"), "0");
   connection->setFirstPerson(true);
   connection->getControlCameraTransform(1.0f, &view);
   EXPECT_EQ(connection->getCameraPosition(), 0.0f);
   EXPECT_EQ(eval(std::string(connection->getIdString()) + ".isFirstPerson()"), "1");
}

TEST_F(GameConnectionTest, TheFadeToBlackRunsOverItsDuration)
{
   GameConnection* connection = make();
   connection->setBlackOut(true, 1000);
   EXPECT_EQ(connection->getBlackOut(), 0.0f);
   Sim::advanceTime(250);
   // The level is the share of the duration that has passed: 250 of 1000 ms gives 0.25. Another
   // 1000 ms makes 1250, which is held at 1.
   EXPECT_FLOAT_EQ(connection->getBlackOut(), 0.25f);
   Sim::advanceTime(1000);
   EXPECT_EQ(connection->getBlackOut(), 1.0f);
   connection->setBlackOut(false, 1000);
   Sim::advanceTime(750);
   // Fading back runs down from 1, so 750 of 1000 ms leaves 0.25.
   EXPECT_FLOAT_EQ(connection->getBlackOut(), 0.25f);
   // A duration of zero takes full effect at once, without simulation time having to pass.
   connection->setBlackOut(true, 0);
   EXPECT_EQ(connection->getBlackOut(), 1.0f);
}

TEST_F(GameConnectionTest, TheLagIconChangesOnlyWhenTheStateDoes)
{
   run("function GameConnection::setLagIcon(%this, %on) { echo(\"lag \" @ %on); }");
   GameConnection* connection = make();
   // Time has to move on before lag can be seen. No packet has been received, so the first
   // detectLag() turns the icon on and the second, finding the same state, makes no callback.
   Sim::advanceTime(10);
   connection->detectLag();
   connection->detectLag();
   EXPECT_EQ(sOut, "lag true\n");
   GamePacketNotify note;
   // The callback is called directly with an empty note, standing in for a delivered packet. No
   // time passes before the next detectLag(), so the lag is over; a single millisecond more brings
   // it back.
   connection->packetReceived(&note);
   connection->detectLag();
   EXPECT_EQ(sOut, "lag true\nlag false\n");
   Sim::advanceTime(1);
   connection->detectLag();
   EXPECT_EQ(sOut, "lag true\nlag false\nlag true\n");
}

namespace
{
/// The control object's damage flash and white-out on the server, and what the client reads
/// from the game part of a packet: 7-bit fractions, the white-out sent as a third less.
struct DamageLevelCase
{
   const char* name;
   F32 flash;
   F32 whiteOut;
   F32 clientFlash;
   F32 clientWhiteOut;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// DamageLevelCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DamageLevelCase& c, std::ostream* os)
{
   *os << c.name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one the fixture already has.
class GameConnectionDamageTest : public GameConnectionTest, public ::testing::WithParamInterface<DamageLevelCase>
{
};
} // namespace

TEST_P(GameConnectionDamageTest, LevelsReachTheClientAsSevenBitFractions)
{
   const DamageLevelCase& c = GetParam();
   connectLocally();
   TestShape* shape = makeShape();
   // The levels sent are those of the server's control object, which is why the shape must be one
   // before they are set.
   mServer->setControlObject(shape);
   mServer->activateGhosting();
   exchange(6);
   // Stale levels on the client are replaced by what each packet carries.
   shape->setDamageFlash(0.75f);
   shape->setWhiteOut(1.2f);
   // This round must deliver non-zero levels first. Otherwise the cases that expect zero would
   // pass even if packets without levels left the client's old values in place.
   exchange(1);
   shape->setDamageFlash(c.flash);
   shape->setWhiteOut(c.whiteOut);
   exchange(1);
   EXPECT_FLOAT_EQ(mClient->getDamageFlash(), c.clientFlash);
   EXPECT_FLOAT_EQ(mClient->getWhiteOut(), c.clientWhiteOut);
}

INSTANTIATE_TEST_SUITE_P(
   GamePacket, GameConnectionDamageTest,
   ::testing::Values(DamageLevelCase{"Both", 0.5f, 0.9f, 63 / 127.0f, 76 / 127.0f * 1.5f},
                     DamageLevelCase{"FullLevels", 1.0f, 1.5f, 1.0f, 1.5f},
                     DamageLevelCase{"FlashOnly", 0.25f, 0.0f, 31 / 127.0f, 0.0f},
                     DamageLevelCase{"WhiteOutOnly", 0.0f, 0.01f, 0.0f, 0.0f},
                     DamageLevelCase{"Neither", 0.0f, 0.0f, 0.0f, 0.0f}),
   [](const ::testing::TestParamInfo<DamageLevelCase>& info) { return std::string(info.param.name); });

// The rollover object becomes the pre-selection; the selection takes it only within the
// pre-selection's time-out, and either way the pre-selection is gone afterwards.
TEST_F(GameConnectionTest, APreSelectionIsSelectedOnlyWithinItsTimeOut)
{
   run("function GameConnection::onObjectSelected(%this, %obj) { echo(\"selected \" @ %obj); }");
   connectLocally();
   TestShape* shape = makeShape();
   const std::string client = mClient->getIdString();
   mClient->setRolloverObj(shape);

   // With a limit of 0 ms the pre-selection has already expired when the very next call tries to
   // use it.
   Con::setIntVariable("pref::ZPH::targetSelectionTimeoutMS", 0);
   run(client + ".setPreSelectedObjFromRollover(); " + client + ".setSelectedObjFromPreSelected();");
   EXPECT_EQ(mClient->getSelectedObj(), nullptr) << "timed out";
   EXPECT_EQ(sOut, "");

   // Ten minutes, so that a slow machine can't let the pre-selection expire. The limit stays in
   // force for the checks below, which means that their null results don't come from the time-out.
   Con::setIntVariable("pref::ZPH::targetSelectionTimeoutMS", 600000);
   run(client + ".setPreSelectedObjFromRollover(); " + client + ".setSelectedObjFromPreSelected();");
   EXPECT_EQ(mClient->getSelectedObj(), shape);
   EXPECT_EQ(sOut, "selected " + std::string(shape->getIdString()) + "\n");
   // The pre-selection was used up: a second try finds nothing to select.
   mClient->setSelectedObj(nullptr, false);
   run(client + ".setSelectedObjFromPreSelected();");
   EXPECT_EQ(mClient->getSelectedObj(), nullptr);

   run(client + ".setPreSelectedObjFromRollover(); " + client + ".clearPreSelectedObj(); " + client +
       ".setSelectedObjFromPreSelected();");
   EXPECT_EQ(mClient->getSelectedObj(), nullptr) << "cleared";
   // Console variables outlive the test's objects, so the ten-minute limit is not left behind.
   Con::setIntVariable("pref::ZPH::targetSelectionTimeoutMS", 500);
}

// Every class that has an id in the connection's group and can be made, under two header
// lines, its id in seven digits.
TEST_F(GameConnectionTest, ListClassIDsNamesTheClassesThatCanTravel)
{
   GameConnection* connection = make();
   run(std::string(connection->getIdString()) + ".listClassIDs();");
   const std::vector<std::string> lines = logBufferTexts();
   // The listing is looked up by its header, since the log may already hold other lines. The later
   // searches start from here as well, so a match before the listing doesn't count.
   const auto at = std::find(lines.begin(), lines.end(), "--------------- Class ID Listing ----------------");
   ASSERT_NE(at, lines.end());
   ASSERT_NE(at + 1, lines.end());
   EXPECT_EQ(*(at + 1), " id    |   name");
   char expected[64];
   // The id is asked for, not written out, because it depends on the connection's group and the
   // classes built into the program.
   const S32 shapeId = TestShape::getStaticClassRep()->getClassId(connection->getNetClassGroup());
   ASSERT_GE(shapeId, 0);
   // Padded with zeros to seven digits: an id of 42 would be listed as "0000042| TestShape".
   Platform::sprintf(expected, sizeof(expected), "%07d| TestShape", shapeId);
   EXPECT_NE(std::find(at, lines.end(), std::string(expected)), lines.end()) << expected;
   // Starts after the two header lines. The search text has no closing end, so a listed class
   // whose name merely begins with SimObject would fail this too.
   for (auto line = at + 2; line != lines.end(); ++line)
      EXPECT_EQ(line->find("| SimObject"), std::string::npos) << "no id in the group: " << *line;
}
