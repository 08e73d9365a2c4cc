// Names close to reserved words are ordinary identifiers.
float input1;
float outputValue;
float classic;
float templates;

void main()
{
   input1 = 0.25;
   outputValue = input1 * 2.0;
   classic = outputValue;
   templates = classic;
   gl_FragColor = vec4(templates);
}
