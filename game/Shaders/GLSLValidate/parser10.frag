// An expression has operands on both sides of its operator.
void main()
{
   float x = 1.0 * ; // deliberate error: a multiplication without its right operand
   gl_FragColor = vec4(1.0);
}
