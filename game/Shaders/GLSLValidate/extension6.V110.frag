#version 110
// #extension names the extension and its behaviour with a colon between.
#extension GL_ARB_texture_rectangle enable // deliberate error: the colon is missing

void main()
{
   gl_FragColor = vec4(1.0);
}
