// A parameter is not of type void.
float f(void x) // deliberate error: a void parameter
{
   return 1.0;
}

void main()
{
   gl_FragColor = vec4(1.0);
}
