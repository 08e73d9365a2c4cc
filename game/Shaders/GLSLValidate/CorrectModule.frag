// A compilation unit may hold functions without a main (it is linked with one later).
uniform vec3 lightDirection;

float diffuse(vec3 normal)
{
   return max(dot(normal, lightDirection), 0.0);
}

vec4 shade(vec4 colour, vec3 normal)
{
   return vec4(colour.rgb * diffuse(normal), colour.a);
}
