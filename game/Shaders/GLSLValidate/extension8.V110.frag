#version 110
// Every extension at once cannot be enabled.
#extension all : enable // deliberate error: all enabled

void main()
{
   gl_FragColor = vec4(1.0);
}
