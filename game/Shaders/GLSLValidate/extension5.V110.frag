#version 110
// An extension's behaviour is require, enable, warn or disable.
#extension GL_ARB_texture_rectangle : sometimes // deliberate error: an unknown behaviour

void main()
{
   gl_FragColor = vec4(1.0);
}
