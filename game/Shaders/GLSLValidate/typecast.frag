// Types are converted with constructors, not casts.
void main()
{
   float x = (float)1; // deliberate error: a cast
   gl_FragColor = vec4(1.0);
}
