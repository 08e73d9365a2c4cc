// A structure has at least one member.
struct Empty
{
}; // deliberate error: a structure without members

void main()
{
   gl_FragColor = vec4(1.0);
}
