// A structure's members take no storage qualifiers.
struct Holder
{
   uniform float strength; // deliberate error: a uniform member
};

void main()
{
   gl_FragColor = vec4(1.0);
}
