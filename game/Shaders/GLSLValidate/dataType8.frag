// Integer vectors do not take float vectors.
void main()
{
   ivec2 i = vec2(1.0); // deliberate error: a vec2 assigned to an ivec2
   gl_FragColor = vec4(1.0);
}
