$SettingsRuns = $SettingsRuns @ "High";
