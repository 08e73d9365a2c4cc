// Rectangle texture lookups need a rectangle sampler.
#extension GL_ARB_texture_rectangle : enable
uniform sampler2D image;

void main()
{
   vec4 c = texture2DRect(image, vec2(0.5)); // deliberate error: a 2D sampler given to the rectangle lookup
   gl_FragColor = vec4(1.0);
}
