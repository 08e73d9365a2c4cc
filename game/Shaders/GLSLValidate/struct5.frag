// A structure is not a number.
struct Pair
{
   float a;
   float b;
};

void main()
{
   Pair p = Pair(1.0, 2.0);
   float x = p + 1.0; // deliberate error: a structure added to a float
   gl_FragColor = vec4(1.0);
}
