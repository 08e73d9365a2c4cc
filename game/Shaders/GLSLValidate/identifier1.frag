// Names beginning with gl_ belong to the language.
void main()
{
   float gl_mine = 1.0; // deliberate error: a user name beginning with gl_
   gl_FragColor = vec4(1.0);
}
