#version 110
// Double vectors are reserved in this version.

void main()
{
   dvec4 v; // deliberate error: dvec4 is a reserved word
   gl_FragColor = vec4(1.0);
}
