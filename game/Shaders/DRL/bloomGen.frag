// The bright parts of the frame: what rises above the threshold (the goal plus the colour
// offset), scaled by the current exposure (the intensity target, 1 x 1, on unit 1).
uniform sampler2D Screen;
uniform sampler2D Intensity;
uniform float SubtractiveTerm;

void main()
{
   vec3 colour = texture2D(Screen, gl_TexCoord[0].xy).rgb;
   float exposure = 1.0 + texture2D(Intensity, vec2(0.5)).g;
   gl_FragColor = vec4(max(colour * exposure - vec3(SubtractiveTerm), vec3(0.0)), 1.0);
}
