// A while loop has a condition.
void main()
{
   while () { } // deliberate error: an empty condition
   gl_FragColor = vec4(1.0);
}
