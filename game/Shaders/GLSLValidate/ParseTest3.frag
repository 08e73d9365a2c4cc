// A statement ends with a semicolon.
void main()
{
   float a = 1.0 // deliberate error: the semicolon is missing
   a += 1.0;
   gl_FragColor = vec4(1.0);
}
