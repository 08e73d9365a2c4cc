// A structure's members take no initialisers.
struct Pair
{
   float a = 1.0; // deliberate error: an initialised member
   float b;
};

void main()
{
   gl_FragColor = vec4(1.0);
}
