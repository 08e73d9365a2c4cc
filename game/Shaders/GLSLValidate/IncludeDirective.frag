// #include is not a directive of this language without its extension.
#include "common.glsl" // deliberate error: #include without the include extension

void main()
{
   gl_FragColor = vec4(1.0);
}
