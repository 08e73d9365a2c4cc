// A structure type is used only once declared.
void main()
{
   Unknown u; // deliberate error: a structure type never declared
   gl_FragColor = vec4(1.0);
}
