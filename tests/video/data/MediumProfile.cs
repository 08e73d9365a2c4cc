$SettingsRuns = $SettingsRuns @ "Medium";
