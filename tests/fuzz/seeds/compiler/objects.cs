new SimObject(A : B) { f = 1; new SimObject(C); };
for (%i = 0; %i < 3; %i++) %s = %s @ %i;
package P { function g() { return Parent::g(); } };
%o.m(1, "t", 'tag');
