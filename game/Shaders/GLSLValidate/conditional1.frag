// A condition is a bool.
void main()
{
   if (1) gl_FragColor = vec4(0.0); // deliberate error: an int condition
   gl_FragColor = vec4(1.0);
}
