// else follows an if statement.
void main()
{
   else gl_FragColor = vec4(0.0); // deliberate error: else without if
   gl_FragColor = vec4(1.0);
}
