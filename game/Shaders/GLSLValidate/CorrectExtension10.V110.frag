// An unknown extension may be asked for with warn.
#version 110
#extension GL_VELMAR_no_such_extension : warn

void main()
{
   gl_FragColor = vec4(1.0);
}
