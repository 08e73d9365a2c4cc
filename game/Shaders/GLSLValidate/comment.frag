// A block comment must end.
void main()
{
   gl_FragColor = vec4(1.0);
}

/* // deliberate error: this comment is never closed
