// The shader kit's life. initShaderKit runs once the window and its GL context exist (the
// canvas's creation calls it) and makes the kit's singletons in order: the shader manager, the
// vertex-buffer manager, the material manager, the render-texture manager and the render state;
// then it takes the water limits from the preferences and adopts every sub-shader and material
// that script registered before (they wait in "VLFMaterialGroup"). killShaderKit drops every
// GPU object of the kit while the old context is still current, resurrectShaderKit makes them
// again in the new one (the game object's texture kill and resurrect handlers), and
// shutdownShaderKit destroys the singletons at engine shutdown.
//
// While the kit is down (headless, a dedicated server, any script before the canvas) every
// singleton pointer is null and every entry point does nothing and answers "", 0, "0 0 0 0" or
// false.
#pragma once

/// Starts the kit; nothing when it is up. True.
bool initShaderKit();
/// Drops every shader, vertex buffer and render texture's GPU objects; skips what is not made.
void killShaderKit();
/// Makes them again in the current context.
void resurrectShaderKit();
/// Destroys the kit's singletons; nothing when the kit never started.
void shutdownShaderKit();
/// Whether the kit is up.
bool isShaderKitUp();

/// Whether a GL context is current (false while the GL binding is not loaded).
bool hasCurrentGLContext();
