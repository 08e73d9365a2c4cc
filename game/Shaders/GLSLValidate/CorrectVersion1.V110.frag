// #version may follow comments and blank lines.
/* The version directive comes before any code, after comments. */

#version 110

void main()
{
   gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);
}
