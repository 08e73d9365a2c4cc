// The full-target quad of the map passes: positions already in clip space, the texture's
// coordinates passed on.
void main()
{
   gl_TexCoord[0] = gl_MultiTexCoord0;
   gl_Position = gl_Vertex;
}
