// A matrix is built from scalars, and a comma expression stands in one argument.
void main()
{
   float s = 0.0;
   mat2 m = mat2((s = 1.0, s), 0.0, 0.0, 1.0);
   gl_FragColor = vec4(m * vec2(0.5), 0.0, 1.0);
}
