$SettingsRuns = $SettingsRuns @ "Other";
