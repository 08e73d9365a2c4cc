// A name does not begin with a digit.
void main()
{
   float 2x = 1.0; // deliberate error: a name beginning with a digit
   gl_FragColor = vec4(1.0);
}
