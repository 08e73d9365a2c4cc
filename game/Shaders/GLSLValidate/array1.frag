// An array size is positive.
void main()
{
   float values[-1]; // deliberate error: a negative array size
   gl_FragColor = vec4(1.0);
}
