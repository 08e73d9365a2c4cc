// A call passes as many arguments as the function takes.
float f(float x)
{
   return x;
}

void main()
{
   float x = f(1.0, 2.0); // deliberate error: two arguments for one parameter
   gl_FragColor = vec4(1.0);
}
