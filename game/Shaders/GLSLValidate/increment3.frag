// A bool is not incremented.
void main()
{
   bool b = true;
   b++; // deliberate error: a bool incremented
   gl_FragColor = vec4(1.0);
}
