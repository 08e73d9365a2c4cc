// #version 110 as the first line.
#version 110

void main()
{
   gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0);
}
