// Double precision is reserved.
void main()
{
   double d = 1.0; // deliberate error: double is a reserved word
   gl_FragColor = vec4(1.0);
}
