#version 110
// #extension names an extension.
#extension : enable // deliberate error: no extension named

void main()
{
   gl_FragColor = vec4(1.0);
}
