// A structure's members are of declared types.
struct Holder
{
   Unknown inner; // deliberate error: a member of a type never declared
};

void main()
{
   gl_FragColor = vec4(1.0);
}
