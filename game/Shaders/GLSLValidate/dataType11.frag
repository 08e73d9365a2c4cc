// void is no variable type.
void main()
{
   void nothing; // deliberate error: a void variable
   gl_FragColor = vec4(1.0);
}
