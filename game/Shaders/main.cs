// The shader kit's mod: nothing to load until the shader kit exists.
