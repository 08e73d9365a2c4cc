// A variable lives in the block that declares it.
void main()
{
   {
      float inner = 1.0;
   }
   gl_FragColor = vec4(inner); // deliberate error: inner used outside its block
}
