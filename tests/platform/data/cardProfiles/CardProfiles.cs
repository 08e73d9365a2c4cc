// Card profiles of the test cards. Flags: safe mode, locked arrays, sub-image, fog texture,
// no environment colour, clip high, delete context, texture compression, interior lock,
// skip first fog, only 16 bpp, no draw-arrays alpha; then the settings script.
addCardProfile("Other Vendor", "*", false, true, true, false, false, false, true, true, true, false, false, false, "OtherProfile");
addCardProfile("Velmar Test", "Fake Renderer", false, false, true, true, false, true, false, true, true, false, false, true, "");
addCardProfile("Velmar Test", "*", true, true, true, true, true, true, true, true, true, true, true, true, "NeverProfile");
$CardProfilesRuns++;
