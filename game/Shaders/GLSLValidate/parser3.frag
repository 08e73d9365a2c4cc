// Two values need an operator between them.
void main()
{
   float x = 1.0 2.0; // deliberate error: two numbers in a row
   gl_FragColor = vec4(1.0);
}
