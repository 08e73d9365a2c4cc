#version 110
// #extension takes one extension name.
#extension GL_ARB_texture_rectangle GL_ARB_draw_buffers : enable // deliberate error: two extension names

void main()
{
   gl_FragColor = vec4(1.0);
}
