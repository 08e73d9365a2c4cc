// A member is reached with a dot, not called.
struct Pair
{
   float a;
   float b;
};

void main()
{
   Pair p = Pair(1.0, 2.0);
   float x = p.a(); // deliberate error: a member called as a function
   gl_FragColor = vec4(1.0);
}
