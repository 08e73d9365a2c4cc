// There is no five-component vector.
void main()
{
   vec5 v; // deliberate error: vec5 is no type
   gl_FragColor = vec4(1.0);
}
