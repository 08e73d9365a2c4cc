$SettingsRuns = $SettingsRuns @ "Low";
