// An if condition is a scalar bool.
void main()
{
   if (vec2(1.0)) gl_FragColor = vec4(0.0); // deliberate error: a vector condition
   gl_FragColor = vec4(1.0);
}
