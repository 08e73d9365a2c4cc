// A macro name begins with a letter or an underscore.
#define 1SCALE 2.0 // deliberate error: a macro name beginning with a digit

void main()
{
   gl_FragColor = vec4(1.0);
}
