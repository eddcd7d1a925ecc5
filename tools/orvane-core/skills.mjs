#!/usr/bin/env node
// The skills program of the stand-in core: `skills add` and `skills remove`.
import('./dist/skills.mjs').then(function (skills) {
  try {
    var lines = skills.skillsProgram(process.argv.slice(2));
    process.stdout.write(lines.join('\n') + '\n');
  } catch (error) {
    process.stderr.write('Error: ' + (error && error.message ? error.message : error) + '\n');
    process.exitCode = 1;
  }
});
