// A complete vertex shader: attributes, varyings, uniforms and built-in matrices.
attribute vec3 tangent;
uniform float time;
varying vec2 coord;
varying vec3 normal;

void main()
{
   coord = gl_MultiTexCoord0.xy + vec2(time * 0.1, 0.0);
   normal = gl_NormalMatrix * (gl_Normal + tangent * 0.0);
   gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
