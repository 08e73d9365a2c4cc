// A function is called only when declared.
void main()
{
   float x = undefinedFunction(1.0); // deliberate error: a call of an undeclared function
   gl_FragColor = vec4(1.0);
}
