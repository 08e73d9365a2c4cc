// A macro is called with as many arguments as it has parameters.
#define ADD(a, b) ((a) + (b))

void main()
{
   gl_FragColor = vec4(ADD(1.0)); // deliberate error: one argument for two parameters
}
