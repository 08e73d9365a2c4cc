// Vectors of different sizes do not combine.
void main()
{
   vec2 v = vec2(1.0) * vec3(1.0); // deliberate error: a vec2 times a vec3
   gl_FragColor = vec4(1.0);
}
