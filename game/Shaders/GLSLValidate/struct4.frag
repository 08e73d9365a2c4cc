// Structures of different types are not compared.
struct Pair
{
   float a;
   float b;
};
struct Single
{
   float a;
};

void main()
{
   Pair p = Pair(1.0, 2.0);
   Single s = Single(1.0);
   bool same = p == s; // deliberate error: structures of two types compared
   gl_FragColor = vec4(1.0);
}
