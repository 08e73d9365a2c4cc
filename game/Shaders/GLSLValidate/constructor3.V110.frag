#version 110
// A structure constructor takes one argument per member.

struct Pair
{
   float a;
   float b;
};

void main()
{
   Pair p = Pair(1.0); // deliberate error: one argument for two members
   gl_FragColor = vec4(1.0);
}
