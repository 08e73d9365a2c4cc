// A number is written with one decimal point.
void main()
{
   float x = 1.0.0; // deliberate error: two decimal points
   gl_FragColor = vec4(1.0);
}
