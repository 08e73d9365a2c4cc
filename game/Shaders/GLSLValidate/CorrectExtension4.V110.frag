// Every extension may be set to warn at once.
#version 110
#extension all : warn

void main()
{
   gl_FragColor = vec4(0.5);
}
