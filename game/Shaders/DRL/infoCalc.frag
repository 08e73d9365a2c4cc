// The exposure update: the frame's average brightness (the last level of the chain, on unit 1)
// against the goal; outside the tolerance the scale (red) moves towards the goal at the first
// change rate when the frame is too dark and the second when too bright, within ScaleLimits,
// and the bias (green, negated to stay positive) follows within BiasLimits.
uniform sampler2D Previous;
uniform sampler2D Average;
uniform float GoalIntensity;
uniform vec2 ChangeRates;
uniform vec2 ScaleLimits;
uniform vec2 BiasLimits;
uniform float ChangeTolerance;
uniform float krx_DeltaFrameTime;

void main()
{
   vec4 previous = texture2D(Previous, vec2(0.5));
   float scale = previous.r + 1.0;
   float bias = -previous.g;
   float average = dot(texture2D(Average, vec2(0.5)).rgb, vec3(0.299, 0.587, 0.114)) * scale;
   float error = GoalIntensity - average;
   if (abs(error) > ChangeTolerance)
   {
      float rate = error > 0.0 ? ChangeRates.x : ChangeRates.y;
      scale += error * rate * krx_DeltaFrameTime;
      bias += error * rate * 0.1 * krx_DeltaFrameTime;
   }
   scale = clamp(scale, ScaleLimits.x, ScaleLimits.y);
   bias = clamp(bias, BiasLimits.x, BiasLimits.y);
   gl_FragColor = vec4(scale - 1.0, -bias, 0.0, 1.0);
}
