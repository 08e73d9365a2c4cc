new SimGroup(MissionGroup) {
   new ScriptObject(Inner) { list[2] = "x"; };
};
new SimObject("y) {}; echo(\"RAN\"); new SimObject(z");
