// A const parameter is not written.
float twice(const float x)
{
   x = x * 2.0; // deliberate error: a const parameter assigned
   return x;
}

void main()
{
   gl_FragColor = vec4(twice(0.25));
}
