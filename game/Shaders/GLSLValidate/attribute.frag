// Attributes exist only in vertex shaders.
attribute vec4 position; // deliberate error: an attribute in a fragment shader

void main()
{
   gl_FragColor = vec4(1.0);
}
