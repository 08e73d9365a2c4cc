// A structure has only the members it declares.
struct Pair
{
   float a;
   float b;
};

void main()
{
   Pair p;
   p.c = 1.0; // deliberate error: a member the structure lacks
   gl_FragColor = vec4(1.0);
}
