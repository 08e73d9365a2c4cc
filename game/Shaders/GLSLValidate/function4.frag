// A non-void function returns a value.
float f()
{
   return; // deliberate error: return without a value
}

void main()
{
   gl_FragColor = vec4(f());
}
