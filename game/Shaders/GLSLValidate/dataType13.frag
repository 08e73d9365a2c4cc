// A structure is not assigned a number.
struct Pair
{
   float a;
   float b;
};

void main()
{
   Pair p;
   p = 1.0; // deliberate error: a float assigned to a structure
   gl_FragColor = vec4(1.0);
}
