// The shader kit and the lighting kit's views in the demo. The terrain mission's water reflects
// at 256 texels and refracts; the room draws through materials of its own for its three
// textures, with the flat normal map room_normal.png, so the kit finds a material for every
// texture and generates no maps into QMV/data; B while playing switches the bloom pass; and the
// start screen shows the player model running in an object view beside the panel.

/// Before the canvas: the water's preferences and the room's materials. The materials need the
/// Shaders mod's interior program; without it the room draws its ordinary way.
function demoSetUpShaderKit()
{
   LFFluid::setReflectionSize(256);
   LFFluid::enableRefraction(1);
   if (!isObject(InteriorParallax20))
      return;
   for (%i = 0; %i < 3; %i++)
      demoRoomMaterial(getWord("room_floor room_wall room_door", %i));
}

/// The room's material for one of its textures: the light map, the texture, the flat normal
/// map and the fog, on the units the interior program reads them from.
function demoRoomMaterial(%texture)
{
   new Material("DemoRoom_" @ %texture) {
      mapTo = "QMV/data/" @ %texture;
      Shader20 = InteriorParallax20;
      textures[0] = "Lightmap";
      textures[1] = "QMV/data/" @ %texture;
      textures[2] = "QMV/data/room_normal";
      textures[3] = "Fog";
      samplers[0] = "LightMap";
      samplers[1] = "BaseTexture";
      samplers[2] = "NormalMap";
      samplers[3] = "FogTexture";
   };
}

/// With the start screen: the object view to the right of the panel and the bloom key.
function createShaderControls()
{
   new GuiObjectView(DemoModelView) {
      profile = DemoBackdropProfile;
      horizSizing = "center";
      vertSizing = "center";
      position = "570 150";
      extent = "200 300";
   };
   DemoScreen.add(DemoModelView);
   DemoModelView.setObject("DemoModel", "QMV/data/player.dts", "", 0);
   DemoModelView.setSequence("DemoModel", "run", 0.5);
   DemoPlayMap.bind(keyboard, "b", demoToggleBloom);
}

/// B: the bloom pass on or off.
function demoToggleBloom(%down)
{
   if (!%down)
      return;
   %on = !$pref::DRL::enable;
   DRL::enable(%on);
   echo(%on ? "Bloom on." : "Bloom off.");
}
