// The water's surface: positions, the surface texture's coordinates (unit 0), the shore depth
// coordinates (unit 2) and the fog colour; the screen position for the reflection and the
// screen copy, and the view direction for the specular light.
uniform vec3 EyePos;
uniform vec2 BaseDrift;
uniform float SurfaceParallax;
varying vec4 screen;
varying vec3 toEye;

void main()
{
   gl_TexCoord[0] = vec4(gl_MultiTexCoord0.xy + BaseDrift, gl_MultiTexCoord0.xy + BaseDrift * SurfaceParallax);
   gl_TexCoord[2] = gl_MultiTexCoord2;
   gl_FrontColor = gl_Color;
   toEye = EyePos - gl_Vertex.xyz;
   gl_Position = ftransform();
   screen = gl_Position;
}
