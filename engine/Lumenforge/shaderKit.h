// The shader kit's life: started once the window and its GL context exist (the canvas's
// creation calls initShaderKit), its GPU objects dropped before the GL context goes and made
// again in the new one (the game object's texture kill and resurrect handlers), and ended at
// engine shutdown. Of the kit's parts the render textures and the water reflection holders
// exist; the shaders, vertex buffers and materials report "not enabled", and the fixed-function
// passes draw.
#pragma once

/// Start-up: the water reflection limits from "$pref::Water::reflectionSize" (1 when unset,
/// raised to a power of two) and "$pref::Water::refract" (false when unset). True.
bool initShaderKit();
/// Releases every render texture's GL objects.
void killShaderKit();
/// Makes them again.
void resurrectShaderKit();
/// Deletes the kit's render textures.
void shutdownShaderKit();
