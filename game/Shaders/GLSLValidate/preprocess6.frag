// A macro is not defined again differently.
#define SCALE 2.0
#define SCALE 3.0 // deliberate error: SCALE defined again differently

void main()
{
   gl_FragColor = vec4(SCALE);
}
