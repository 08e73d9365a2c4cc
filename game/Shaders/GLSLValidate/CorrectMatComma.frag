// A matrix is built from a list of columns separated by commas.
void main()
{
   mat3 m = mat3(vec3(1.0, 0.0, 0.0), vec3(0.0, 1.0, 0.0), vec3(0.0, 0.0, 1.0));
   gl_FragColor = vec4(m * vec3(0.25, 0.5, 0.75), 1.0);
}
