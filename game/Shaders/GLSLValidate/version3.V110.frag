// #version comes before any code.
const float early = 1.0;
#version 110 // deliberate error: #version after a declaration

void main()
{
   gl_FragColor = vec4(early);
}
