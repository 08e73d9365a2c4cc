return new SceneObject(Rock) {
   position = "1 2 3";
   note = "q\"b\\t\tn\n";
};
