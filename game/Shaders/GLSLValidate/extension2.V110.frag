#version 110
// An extension that does not exist cannot be required.
#extension GL_VELMAR_no_such_extension : require // deliberate error: an unknown extension required

void main()
{
   gl_FragColor = vec4(1.0);
}
