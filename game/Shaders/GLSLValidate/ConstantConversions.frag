// Constants are not converted between types implicitly.
void main()
{
   const int count = 2.0; // deliberate error: a float initialises an int
   gl_FragColor = vec4(1.0);
}
