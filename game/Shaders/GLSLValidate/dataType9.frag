// A sampler is not made with a constructor.
void main()
{
   sampler2D s = sampler2D(0); // deliberate error: a sampler constructed
   gl_FragColor = vec4(1.0);
}
