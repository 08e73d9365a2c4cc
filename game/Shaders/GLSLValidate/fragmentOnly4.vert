// A fragment shader writes gl_FragColor or gl_FragData, never both (this file is compiled as fragment text).
void main()
{
   gl_FragColor = vec4(1.0);
   gl_FragData[0] = vec4(0.0); // deliberate error: gl_FragData written beside gl_FragColor
}
