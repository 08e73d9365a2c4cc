// A swizzle that is written to names each component once.
void main()
{
   vec4 v = vec4(1.0);
   v.xx = vec2(0.0); // deliberate error: x written twice
   gl_FragColor = vec4(1.0);
}
