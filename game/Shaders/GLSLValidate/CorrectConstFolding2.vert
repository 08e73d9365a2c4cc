// Constant vector expressions fold through constructors and swizzles.
const vec3 Axis = vec3(1.0, 2.0, 3.0).zyx * 2.0;
const float Length = Axis.x + Axis.z;

void main()
{
   gl_Position = vec4(Axis, Length) + ftransform();
}
