// The demo mod as the tests hand it to the program: every file below game/QMV, by its path in
// a working directory ("QMV/main.cs", "QMV/server/game.cs", ...). A content file the mission
// reads that the mod does not hold yet is stood in for by a shape of the test-shape writer
// (the floor, the player, the crate, a small box each for the weapon and the coin) and a texture of the
// shape tests (the floor grey, the player red, the crate blue, the coin yellow), so the
// scripts run the same either way.
#pragma once

#include "programPictures.h"

#include <filesystem>
#include <map>
#include <string>

namespace demoMod
{

/// Every file of the mod, and stand-ins for the content it lacks. The mod's main.cs gets the
/// extra script appended.
inline std::map<std::string, std::string> files(const std::string& extra = "")
{
   std::map<std::string, std::string> out;
   const std::filesystem::path root = VELMAR_DEMO_DIR;
   for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (entry.is_regular_file() && entry.path().extension() != ".dso")
         out["QMV/" + entry.path().lexically_relative(root).generic_string()] = readBytes(entry.path().string());
   out["QMV/main.cs"] += extra;

   // The mission's content by file name, and the test shape and texture that stand in for it.
   struct StandIn
   {
      const char* name;
      const char* shape;
      const char* texture;
      const char* textureName;
   };
   const StandIn standIns[] = {
      {"floor.dts", "floor.dts", "wall.png", "floor.png"},  {"player.dts", "player.dts", "red.png", "player.png"},
      {"crate.dts", "crate.dts", "blue.png", "crate.png"},  {"gun.dts", "disc.dts", "cyan.png", "cyan.png"},
      {"coin.dts", "viewbox.dts", "yellow.png", "tan.png"}, {"ramp.dts", "crate.dts", "blue.png", "crate.png"},
      {"step.dts", "crate.dts", "blue.png", "crate.png"},   {"bullet.dts", "crate.dts", "blue.png", "crate.png"},
      {"gate.dts", "disc.dts", "cyan.png", "cyan.png"},     {"pad.dts", "disc.dts", "cyan.png", "cyan.png"},
   };
   const std::string shapes = VELMAR_SHAPES_DIR;
   const std::string textures = VELMAR_SHAPE_TEXTURES;
   if (out.count("QMV/data/floor.dts"))
      return out;
   for (const StandIn& s : standIns)
   {
      out[std::string("QMV/data/") + s.name] = readBytes(shapes + "/" + s.shape);
      if (!out.count(std::string("QMV/data/") + s.textureName))
         out[std::string("QMV/data/") + s.textureName] = readBytes(textures + "/" + s.texture);
   }
   out["QMV/data/crosshair.png"] = readBytes(textures + "/green.png");
   return out;
}

/// The texture file below QMV/data that a piece of the mission ("floor", "coin", "player" or
/// "crosshair") wears in the files: the content's own, or its stand-in's.
inline std::string textureOf(const std::map<std::string, std::string>& files, const std::string& piece)
{
   const bool content = files.count("QMV/data/player_body.png") != 0;
   if (piece == "player")
      return content ? "player_body.png" : "player.png";
   if (piece == "coin")
      return content ? "coin.png" : "tan.png";
   return piece + ".png";
}
} // namespace demoMod
