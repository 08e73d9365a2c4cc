// Shape-based objects at world scale: one server tick of 2,000 shapeless objects (damage,
// energy, repair, threads, sounds, fade and trigger keys each tick) against a plain loop of
// one virtual call doing a few float operations; every part of one object's ghost update but
// the shared game object state, written and read back; 100 movers reporting themselves to the triggers their container search finds
// among 1,000, with the triggers' own checks; 200 movers each updating their container among
// 100 physical zones; scoping 2,000 objects by a container sweep for 16 connections.
// Targets: the tick at most 1 us per object; pack and unpack at most 200 ns per object; the
// trigger and zone passes each under 1 ms per tick (3% of the 32 ms tick).
#include "../tests/consoleStart.h"
#include "../tests/game/boxMover.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/physicalZone.h"
#include "game/processList.h"
#include "game/shapeBase.h"
#include "game/staticShape.h"
#include "game/trigger.h"
#include "sim/container.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
void startWorld()
{
   if (!startNetSim())
      return;
   Con::evaluate("datablock ShapeBaseData(BenchBox) { maxDamage = 10; maxEnergy = 100; };"
                 "datablock TriggerData(BenchTrigger) { tickPeriodMS = 100; };"
                 "datablock StaticShapeData(BenchFloor) { category = \"bench\"; };");
}

ShapeBaseData* benchData()
{
   return dynamic_cast<ShapeBaseData*>(Sim::findObject("BenchBox"));
}

template <class T> T* addObject(T* object)
{
   object->registerObject();
   return object;
}

void deleteAll(std::vector<SimObject*>& objects)
{
   for (SimObject* object : objects)
      object->deleteObject();
   objects.clear();
}

void BM_ShapelessProcessTick(benchmark::State& state)
{
   startWorld();
   std::vector<SimObject*> objects;
   for (S64 i = 0; i < state.range(0); i++)
   {
      ShapeBase* shape = new ShapeBase;
      shape->setDataBlock(benchData());
      addObject(shape);
      shape->setRechargeRate(0.01f);
      shape->applyDamage(5.0f);
      shape->applyRepair(5.0f);
      objects.push_back(shape);
   }
   for (auto _ : state)
   {
      Sim::advanceTime(ProcessList::TickMs);
      gServerProcessList.advanceServerTime(ProcessList::TickMs);
   }
   state.SetItemsProcessed(state.iterations() * state.range(0));
   deleteAll(objects);
}

/// The floor: one virtual call per object doing a few float operations.
struct PlainObject
{
   virtual ~PlainObject() = default;
   virtual void tick()
   {
      energy = energy + rate > 100.0f ? 100.0f : energy + rate;
      damage = damage - repair < 0.0f ? 0.0f : damage - repair;
   }
   F32 energy = 0.0f, rate = 0.01f, damage = 5.0f, repair = 0.001f;
};

void BM_PlainVirtualLoop(benchmark::State& state)
{
   std::vector<std::unique_ptr<PlainObject>> objects;
   for (S64 i = 0; i < state.range(0); i++)
      objects.emplace_back(new PlainObject);
   for (auto _ : state)
   {
      for (auto& object : objects)
         object->tick();
      benchmark::ClobberMemory();
   }
   state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ShapeBasePackUnpack(benchmark::State& state)
{
   startWorld();
   ShapeBase* shape = addObject(new ShapeBase);
   shape->setDataBlock(benchData());
   shape->onNewDataBlock(benchData());
   shape->setDamageLevel(3.0f);
   shape->setCloakedState(true);
   ShapeBase* ghost = new ShapeBase;
   ghost->setNetFlags(NetObject::IsGhost);
   U8 bytes[BitStream::MaxPacketSize];
   // Every bit of the shape's own part (the shared game object state, scale and datablock,
   // goes out once per ghost).
   const U32 mask = ShapeBase::ShapeBaseUpdateMask;
   for (auto _ : state)
   {
      BitStream out(bytes, sizeof(bytes));
      shape->packUpdate(nullptr, mask, &out);
      BitStream in(bytes, sizeof(bytes));
      ghost->unpackUpdate(nullptr, &in);
      benchmark::DoNotOptimize(ghost->getDamageLevel());
   }
   state.SetItemsProcessed(state.iterations());
   delete ghost;
   shape->deleteObject();
}

/// Triggers of 4 x 4 x 4 on a grid 10 units apart, and movers scattered among them.
void BM_TriggersPotentialEnter(benchmark::State& state)
{
   startWorld();
   std::vector<SimObject*> objects;
   std::vector<Trigger*> triggers;
   for (S32 i = 0; i < 1000; i++)
   {
      Trigger* trigger = new Trigger;
      trigger->setDataBlock(dynamic_cast<GameBaseData*>(Sim::findObject("BenchTrigger")));
      Con::setData(TypeTriggerPolyhedron, const_cast<Polyhedron*>(&trigger->getTriggerPolyhedron()), 0, 1,
                   std::vector<const char*>{"-2 2 -2 4 0 0 0 -4 0 0 0 4"}.data());
      MatrixF at(true);
      at.setPosition(Point3F(F32(i % 32) * 10.0f, F32(i / 32) * 10.0f, 0.0f));
      trigger->setTransform(at);
      addObject(trigger);
      objects.push_back(trigger);
      triggers.push_back(trigger);
   }
   std::vector<BoxMover*> movers;
   for (S32 i = 0; i < 100; i++)
   {
      BoxMover* mover = new BoxMover;
      mover->setDataBlock(benchData());
      mover->setPosition(Point3F(F32(i % 32) * 10.0f + (i % 3), F32(i / 32) * 10.0f, 0.0f));
      addObject(mover);
      mover->addToScene();
      objects.push_back(mover);
      movers.push_back(mover);
   }
   struct Search
   {
      BoxMover* mover;
   };
   for (auto _ : state)
   {
      for (BoxMover* mover : movers)
      {
         Search search{mover};
         gServerContainer.findObjectsInBox(mover->getWorldBox(), TriggerObjectType,
                                           [](SceneObject* object, void* key) {
                                              if (Trigger* trigger = dynamic_cast<Trigger*>(object))
                                                 trigger->potentialEnterObject(static_cast<Search*>(key)->mover);
                                           },
                                           &search);
      }
      Sim::advanceTime(ProcessList::TickMs);
      gServerProcessList.advanceServerTime(ProcessList::TickMs);
   }
   state.SetItemsProcessed(state.iterations());
   for (BoxMover* mover : movers)
      mover->removeFromScene();
   deleteAll(objects);
}

/// 2,000 static shapes in the server container, outside any scene graph, swept into the scope
/// of 16 local clients that each watch through their own shape.
void BM_ScopeByContainerSweep(benchmark::State& state)
{
   startWorld();
   MoveManager::init();
   std::vector<SimObject*> objects;
   for (S32 i = 0; i < 2000; i++)
   {
      StaticShape* shape = new StaticShape;
      shape->setDataBlock(dynamic_cast<GameBaseData*>(Sim::findObject("BenchFloor")));
      shape->setPosition(Point3F(F32(i % 50) * 4.0f, F32(i / 50) * 4.0f, 0.0f));
      addObject(shape);
      objects.push_back(shape);
   }
   std::vector<GameConnection*> clients;
   std::vector<ShapeBase*> cameras;
   for (S32 i = 0; i < 16; i++)
   {
      GameConnection* client = new GameConnection;
      client->registerObject();
      client->connectLocal();
      GameConnection* server = static_cast<GameConnection*>(client->getRemoteConnection());
      server->activateGhosting();
      ShapeBase* camera = addObject(new ShapeBase);
      camera->setDataBlock(benchData());
      camera->onNewDataBlock(benchData());
      clients.push_back(client);
      cameras.push_back(camera);
      objects.push_back(camera);
   }
   for (auto _ : state)
      for (S32 i = 0; i < 16; i++)
      {
         CameraScopeQuery query;
         cameras[i]->scopeForCamera(clients[i]->getRemoteConnection(), &query);
      }
   state.SetItemsProcessed(state.iterations() * 16);
   for (GameConnection* client : clients)
      client->deleteObject();
   NetObject::collectDirtyMasks();
   deleteAll(objects);
}

void BM_ZonesUpdateContainer(benchmark::State& state)
{
   startWorld();
   std::vector<SimObject*> objects;
   for (S32 i = 0; i < 100; i++)
   {
      PhysicalZone* zone = new PhysicalZone;
      Con::setData(TypeTriggerPolyhedron, const_cast<Polyhedron*>(&zone->getPolyhedron()), 0, 1,
                   std::vector<const char*>{"-5 5 -5 10 0 0 0 -10 0 0 0 10"}.data());
      MatrixF at(true);
      at.setPosition(Point3F(F32(i % 10) * 12.0f, F32(i / 10) * 12.0f, 0.0f));
      zone->setTransform(at);
      addObject(zone);
      objects.push_back(zone);
   }
   std::vector<BoxMover*> movers;
   for (S32 i = 0; i < 200; i++)
   {
      BoxMover* mover = new BoxMover;
      mover->setDataBlock(benchData());
      mover->setPosition(Point3F(F32(i % 20) * 6.0f, F32(i / 20) * 12.0f, 0.0f));
      addObject(mover);
      mover->addToScene();
      objects.push_back(mover);
      movers.push_back(mover);
   }
   for (auto _ : state)
      for (BoxMover* mover : movers)
         mover->updateContainer();
   state.SetItemsProcessed(state.iterations());
   for (BoxMover* mover : movers)
      mover->removeFromScene();
   deleteAll(objects);
}
} // namespace

BENCHMARK(BM_ShapelessProcessTick)->Arg(2000);
BENCHMARK(BM_PlainVirtualLoop)->Arg(2000);
BENCHMARK(BM_ShapeBasePackUnpack);
BENCHMARK(BM_TriggersPotentialEnter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScopeByContainerSweep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZonesUpdateContainer)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
