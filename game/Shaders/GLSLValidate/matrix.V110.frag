#version 110
// Matrices that are not square came after this version.

void main()
{
   mat2x3 m; // deliberate error: mat2x3 in version 110
   gl_FragColor = vec4(1.0);
}
