// A const variable is not incremented.
void main()
{
   const float c = 1.0;
   c++; // deliberate error: a const incremented
   gl_FragColor = vec4(1.0);
}
