// Statements do not begin with an operator.
void main()
{
   * gl_FragColor = vec4(1.0); // deliberate error: a statement beginning with *
   gl_FragColor = vec4(1.0);
}
