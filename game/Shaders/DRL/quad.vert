// The bloom pass's quads: positions already in clip space, the texture coordinates passed on.
void main()
{
   gl_TexCoord[0] = gl_MultiTexCoord0;
   gl_Position = gl_Vertex;
}
