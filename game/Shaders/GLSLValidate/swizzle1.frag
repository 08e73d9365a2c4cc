// A swizzle names only components the vector has.
void main()
{
   vec2 v = vec2(1.0);
   float z = v.z; // deliberate error: z of a vec2
   gl_FragColor = vec4(1.0);
}
