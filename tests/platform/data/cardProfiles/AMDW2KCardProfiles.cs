$OSProfilesRuns = $OSProfilesRuns @ "AMD";
