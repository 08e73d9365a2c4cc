// An assignment has something to assign to.
void main()
{
   = 1.0; // deliberate error: an assignment without a left side
   gl_FragColor = vec4(1.0);
}
