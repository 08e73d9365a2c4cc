#version 110
// Integers are not converted to floats in this version.

void main()
{
   float f = 1; // deliberate error: an int initialises a float
   gl_FragColor = vec4(1.0);
}
