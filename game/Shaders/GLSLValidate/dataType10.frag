// A bool vector is not assigned numbers.
void main()
{
   bvec2 b = vec2(1.0, 0.0); // deliberate error: a vec2 assigned to a bvec2
   gl_FragColor = vec4(1.0);
}
