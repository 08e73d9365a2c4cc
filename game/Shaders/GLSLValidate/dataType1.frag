// A vector is not assigned a vector of another size.
void main()
{
   vec4 v = vec3(1.0); // deliberate error: a vec3 assigned to a vec4
   gl_FragColor = vec4(1.0);
}
