// Scalars combine with vectors and matrices component-wise.
void main()
{
   vec3 v = vec3(1.0, 2.0, 3.0);
   mat3 m = mat3(2.0);
   vec3 a = v * 0.5 + 1.0;
   vec3 b = 2.0 - v / 4.0;
   vec3 c = m * v * 0.1;
   gl_FragColor = vec4(a * 0.1 + b * 0.1 + c * 0.1, 1.0);
}
