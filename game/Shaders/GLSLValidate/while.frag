// A while condition is a bool.
void main()
{
   while (1) { } // deliberate error: an int condition
   gl_FragColor = vec4(1.0);
}
