#version 110
// Arrays have no length method in this version.

void main()
{
   float values[3];
   int n = values.length(); // deliberate error: length() in version 110
   gl_FragColor = vec4(1.0);
}
