// A declaration list has no empty entries.
void main()
{
   float a, , b; // deliberate error: an empty declarator
   gl_FragColor = vec4(1.0);
}
