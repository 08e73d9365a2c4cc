#version 110
// Every extension at once may only warn or be disabled.
#extension all : require // deliberate error: all required

void main()
{
   gl_FragColor = vec4(1.0);
}
