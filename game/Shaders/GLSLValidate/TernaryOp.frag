// The results of ?: have one type.
void main()
{
   vec2 v = true ? vec2(1.0) : vec3(1.0); // deliberate error: a vec2 and a vec3 result
   gl_FragColor = vec4(1.0);
}
