// Vectors and matrices are made from scalars, vectors and other matrices.
void main()
{
   vec2 a = vec2(1.0);
   vec3 b = vec3(a, 2.0);
   vec4 c = vec4(b.xy, a);
   mat2 m = mat2(c);
   mat3 n = mat3(1.0);
   gl_Position = vec4(m * a, n[2].z, c.w) + ftransform();
}
