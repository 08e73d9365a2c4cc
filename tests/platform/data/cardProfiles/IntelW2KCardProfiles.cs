addOSCardProfile("Velmar Test", "*", true, false, true);
$OSProfilesRuns = $OSProfilesRuns @ "Intel";
