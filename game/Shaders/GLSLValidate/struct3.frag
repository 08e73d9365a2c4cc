// A structure constructor takes arguments of the members' types.
struct Pair
{
   float a;
   float b;
};

void main()
{
   Pair p = Pair(true, 1.0); // deliberate error: a bool for a float member
   gl_FragColor = vec4(1.0);
}
