// A vertex's attributes are read-only.
void main()
{
   gl_Normal = vec3(0.0); // deliberate error: gl_Normal assigned
   gl_Position = ftransform();
}
