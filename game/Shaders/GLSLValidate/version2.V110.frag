// #version names a version the compiler knows.
#version 999 // deliberate error: an unknown version

void main()
{
   gl_FragColor = vec4(1.0);
}
