// A matrix made from a matrix takes nothing else.
void main()
{
   mat2 m = mat2(mat2(1.0), 1.0); // deliberate error: a matrix and a float build a matrix
   gl_FragColor = vec4(1.0);
}
