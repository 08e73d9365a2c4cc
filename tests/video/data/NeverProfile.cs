$SettingsRuns = $SettingsRuns @ "Never";
