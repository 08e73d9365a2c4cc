// Matrices of different sizes do not mix.
void main()
{
   mat2 a = mat2(1.0);
   mat3 b = mat3(1.0);
   mat3 c = a * b; // deliberate error: a mat2 times a mat3
   gl_FragColor = vec4(1.0);
}
