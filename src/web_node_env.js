// The console runner under node sees the node process's environment (HOME, XDG_DATA_HOME,
// TMPDIR, VEINSTRIKE_ASSETS), as the native runner sees its own.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
