// Interior surfaces with a height-and-normal map. Unit 0 carries the light map's coordinates
// (xy) and the base texture's (zw), units 1, 2 and 4 the surface's tangent, binormal and normal,
// unit 3 the fog coordinates. EyePos is the eye in the interior's space.
uniform vec3 EyePos;
varying vec3 eyeInTangentSpace;

void main()
{
   gl_TexCoord[0] = gl_MultiTexCoord0;
   gl_TexCoord[3] = gl_MultiTexCoord3;
   vec3 toEye = EyePos - gl_Vertex.xyz;
   eyeInTangentSpace = vec3(dot(toEye, gl_MultiTexCoord1.xyz), dot(toEye, gl_MultiTexCoord2.xyz),
                            dot(toEye, gl_MultiTexCoord4.xyz));
   gl_Position = ftransform();
}
