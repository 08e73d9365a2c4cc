function f(%x) { return %x @ "s"; }
$a = 1.5 * f(2);
switch$ ($a) { case "x": echo(1); default: echo(2); }
