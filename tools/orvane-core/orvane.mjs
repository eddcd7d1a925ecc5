#!/usr/bin/env node
// Entry of the stand-in core. Kept to syntax that old Node versions can parse,
// so that they reach the version check instead of failing on the code itself.
var current = process.versions.node;
var major = parseInt(current.split('.')[0], 10);
if (!(major >= 20)) {
  process.stderr.write('Orvane: Node.js 20.0.0 or newer is required (current: v' + current + ')\n');
  process.exit(1);
}
import('./dist/cli.mjs').then(function (cli) {
  return cli.main(process.argv.slice(2));
});
