#version 110
// Unsigned integers came after this version.

void main()
{
   uint u = 1; // deliberate error: uint in version 110
   gl_FragColor = vec4(1.0);
}
