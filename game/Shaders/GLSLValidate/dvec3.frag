#version 110
// Double vectors are reserved in this version.

void main()
{
   dvec3 v; // deliberate error: dvec3 is a reserved word
   gl_FragColor = vec4(1.0);
}
