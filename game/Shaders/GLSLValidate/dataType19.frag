// Long integers are reserved.
void main()
{
   long l = 1; // deliberate error: long is a reserved word
   gl_FragColor = vec4(1.0);
}
