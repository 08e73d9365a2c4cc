// The world of the player animation, view and AI player tests: the writer's floor (its top at
// z 0) as a static shape, a crate datablock for walls and blockers, the writer's player shape
// in the datablock "Guy", and script callbacks that echo what the player reports.
#pragma once

#include "shapeWorldTest.h"
#include "game/aiPlayer.h"
#include "game/player.h"
#include "ts/tsShape.h"
#include <cstdio>

class PlayerAnimWorld : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      Player::bindVariables();
      for (const char* file : {"floor.dts", "crate.dts", "player.dts"})
         copyShape(file);
      run("datablock StaticShapeData(FloorData) { shapeFile = \"" + at("floor.dts") + "\"; };"
          "datablock StaticShapeData(CrateData) { shapeFile = \"" + at("crate.dts") + "\"; };"
          "datablock PlayerData(Guy) { shapeFile = \"" + at("player.dts") + "\"; };"
          "new StaticShape(Floor) { dataBlock = FloorData; };"
          "function PlayerData::animationDone(%db, %obj) { echo(\"animationDone\"); }"
          "function PlayerData::onReachDestination(%db, %obj) { echo(\"onReachDestination\"); }"
          "function PlayerData::onMoveStuck(%db, %obj) { echo(\"onMoveStuck\"); }"
          "function PlayerData::onTargetEnterLOS(%db, %obj) { echo(\"onTargetEnterLOS\"); }"
          "function PlayerData::onTargetExitLOS(%db, %obj) { echo(\"onTargetExitLOS\"); }");
   }

   /// A player of the class at the point, facing +y.
   static std::string spawn(const char* className, const char* name, const char* position)
   {
      return std::string("new ") + className + "(" + name + ") { dataBlock = Guy; position = \"" + position +
             "\"; };";
   }

   /// A crate stretched to the scale, standing on the floor at (x, y).
   static std::string crate(const char* name, F32 x, F32 y, const char* scale)
   {
      char text[256];
      F32 sx = 1, sy = 1, sz = 1;
      std::sscanf(scale, "%g %g %g", &sx, &sy, &sz);
      std::snprintf(text, sizeof(text), "new StaticShape(%s) { dataBlock = CrateData; position = \"%g %g %g\"; scale = \"%s\"; };",
                    name, double(x), double(y), double(sz / 2), scale);
      return text;
   }

   template <class T = Player> static T* player(const char* name) { return dynamic_cast<T*>(Sim::findObject(name)); }

   /// How many times the text occurs in the output.
   static U32 count(const std::string& output, const std::string& text)
   {
      U32 n = 0;
      for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
         n++;
      return n;
   }
};
