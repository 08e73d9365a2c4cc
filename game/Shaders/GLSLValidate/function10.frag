// A void function returns no value.
void f()
{
   return 1.0; // deliberate error: a value returned from a void function
}

void main()
{
   f();
   gl_FragColor = vec4(1.0);
}
