// Arguments are of the parameters' types.
float f(float x)
{
   return x;
}

void main()
{
   float x = f(true); // deliberate error: a bool for a float parameter
   gl_FragColor = vec4(1.0);
}
