// The error pixel shader: constant magenta, so a missing program shows at once. errorShade is
// its own uniform (it shows in the link statistics); any value leaves the colour magenta, since
// the green channel is never above 0.
uniform float errorShade;

void main()
{
   gl_FragColor = vec4(1.0, min(errorShade, 0.0), 1.0, 1.0);
}
