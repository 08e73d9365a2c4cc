// Both results of ?: have one type.
void main()
{
   float x = true ? 1.0 : 2; // deliberate error: a float and an int result
   gl_FragColor = vec4(1.0);
}
