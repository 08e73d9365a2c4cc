// An extension the driver has may be enabled by name.
#version 110
#extension GL_ARB_texture_rectangle : enable

uniform sampler2DRect image;

void main()
{
   gl_FragColor = texture2DRect(image, gl_FragCoord.xy);
}
