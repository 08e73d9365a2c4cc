#version 110
// Overloads may not differ in their return type only.

float f(float x) { return x; }
vec2 f(float x) { return vec2(x); } // deliberate error: overloaded by return type only

void main()
{
   gl_FragColor = vec4(f(1.0));
}
