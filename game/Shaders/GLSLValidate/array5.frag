#version 110
// Array constructors came after this version.

void main()
{
   float values[2] = float[2](1.0, 2.0); // deliberate error: an array constructor in version 110
   gl_FragColor = vec4(1.0);
}
