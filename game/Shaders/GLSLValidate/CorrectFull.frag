// A complete fragment shader: uniforms, varyings, a sampler, functions and a loop.
uniform sampler2D baseTexture;
uniform vec4 tint;
varying vec2 coord;
varying vec3 normal;

float lambert(vec3 n, vec3 l)
{
   return max(dot(normalize(n), l), 0.0);
}

void main()
{
   vec4 colour = texture2D(baseTexture, coord) * tint;
   float light = 0.0;
   for (int i = 0; i < 3; i++)
      light += lambert(normal, vec3(float(i == 0), float(i == 1), float(i == 2))) / 3.0;
   gl_FragColor = vec4(colour.rgb * light, colour.a);
}
