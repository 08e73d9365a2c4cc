// Players on the wire and in prediction: the ghost updates of 100 running players for 8
// clients in one tick (each a moving update: position, velocity, yaw, head, the move, the
// energy, the position against the client's own player as a game's packets write it),
// reported as the time per tick and the bits of one update (counter "bits", about 150
// expected); and the client's replay of 30 moves of its own running player on a floor,
// the work it does when the server's state replaces its prediction.
#include "benchGameWorld.h"
#include "core/bitStream.h"
#include "game/moveManager.h"
#include "game/player.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace
{
void startWorld()
{
   if (!startNetSimWithFloor())
      return;
   Con::evaluate("datablock PlayerData(BenchWalker) { category = \"bench\"; };");
   Player::bindVariables();
}

PlayerData* walkerData()
{
   return dynamic_cast<PlayerData*>(Sim::findObject("BenchWalker"));
}

Player* addPlayer(const Point3F& position)
{
   Player* player = new Player;
   player->setDataBlock(walkerData());
   MatrixF transform(true);
   transform.setPosition(position);
   player->setTransform(transform);
   player->registerObject();
   return player;
}

Move runningMove(U32 i)
{
   Move move = NullMove;
   move.y = 1.0f;
   move.x = benchUnit(i) - 0.5f;
   move.yaw = 0.01f;
   return move;
}

void BM_PlayerGhostUpdatesFor8Clients(benchmark::State& state)
{
   startWorld();
   const U32 players = 100;
   const U32 clients = 8;
   std::vector<Player*> list;
   for (U32 i = 0; i < players; i++)
   {
      Player* player = addPlayer(Point3F(F32(i % 10) * 5.0f, F32(i / 10) * 5.0f, 0.0f));
      const Move move = runningMove(i);
      for (U32 t = 0; t < 20; t++)
         player->processTick(&move);
      list.push_back(player);
   }
   U8 bytes[BitStream::MaxPacketSize];
   U64 bits = 0;
   U64 updates = 0;
   for (auto _ : state)
   {
      for (U32 c = 0; c < clients; c++)
      {
         // As a game's packet does: positions are written against the client's own player.
         BitStream out(bytes, sizeof(bytes));
         out.setCompressionPoint(list[c]->getPosition());
         for (Player* player : list)
         {
            const S32 before = out.getBitPosition();
            player->packUpdate(nullptr, Player::MoveMask, &out);
            bits += U64(out.getBitPosition() - before);
            updates++;
            if (out.getBitPosition() > S32(sizeof(bytes) * 8 - 2000))
               out.setPosition(0);
         }
      }
   }
   state.counters["bits"] = benchmark::Counter(F64(bits) / F64(updates ? updates : 1));
   state.SetItemsProcessed(S64(updates));
   for (Player* player : list)
      player->deleteObject();
}

void BM_PlayerPredictionReplay30Moves(benchmark::State& state)
{
   startWorld();
   Player* player = addPlayer(Point3F(0.0f, 0.0f, 0.0f));
   std::vector<Move> moves;
   for (U32 i = 0; i < 30; i++)
      moves.push_back(runningMove(i));
   MatrixF start(true);
   for (auto _ : state)
   {
      // The server's state arrives: the player goes back to it and runs the unacknowledged moves.
      state.PauseTiming();
      player->setTransform(start);
      player->setVelocity(Point3F(0.0f, 10.0f, 0.0f));
      state.ResumeTiming();
      for (const Move& move : moves)
         player->processTick(&move);
      benchmark::DoNotOptimize(player->getPosition());
   }
   state.SetItemsProcessed(state.iterations() * 30);
   player->deleteObject();
}
} // namespace

BENCHMARK(BM_PlayerGhostUpdatesFor8Clients)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerPredictionReplay30Moves)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
