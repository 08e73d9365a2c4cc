// Only indexed arrays take part in arithmetic.
void main()
{
   float a[2];
   float b[2];
   float c = a + b; // deliberate error: arrays added together
   gl_FragColor = vec4(1.0);
}
