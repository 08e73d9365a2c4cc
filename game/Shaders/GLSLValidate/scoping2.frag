// A name is declared once in a scope.
void main()
{
   float x = 1.0;
   float x = 2.0; // deliberate error: x declared twice in one scope
   gl_FragColor = vec4(1.0);
}
