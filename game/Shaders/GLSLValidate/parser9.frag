// Statements inside a function are separated by semicolons.
void main()
{
   float a = 1.0 float b = 2.0; // deliberate error: two declarations without a semicolon
   gl_FragColor = vec4(1.0);
}
