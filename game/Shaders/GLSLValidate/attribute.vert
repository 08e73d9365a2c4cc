// Attributes are read-only inputs and take no initialiser.
attribute vec4 weight = vec4(1.0); // deliberate error: an initialised attribute

void main()
{
   gl_Position = ftransform();
}
