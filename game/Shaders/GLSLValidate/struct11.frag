// A structure type is defined once.
struct Pair
{
   float a;
};
struct Pair // deliberate error: Pair defined twice
{
   float b;
};

void main()
{
   gl_FragColor = vec4(1.0);
}
