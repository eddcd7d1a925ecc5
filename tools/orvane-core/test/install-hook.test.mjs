import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { freePort, orvane, tempHome, writeConfig } from './helpers.mjs';

function writeInstallHook(home, versions) {
  const dir = path.join(home, '.orvane', 'standin');
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'gateway-install.json'), JSON.stringify({ failForVersions: versions }));
}

const plist = (home) => path.join(home, 'Library', 'LaunchAgents', 'ai.orvane.gateway.plist');

test('the install hook refuses only the versions it names', { timeout: 60000 }, async (t) => {
  const home = tempHome(t);
  writeConfig(home, { gateway: { port: await freePort(), mode: 'local' } });
  const version = orvane(home, ['--version']).stdout.trim();

  writeInstallHook(home, [version]);
  const refused = orvane(home, ['gateway', 'install', '--force']);
  assert.equal(refused.status, 1);
  assert.match(refused.stderr, new RegExp(`^Error: gateway install refused for version ${version.replaceAll('.', '\\.')}`, 'm'));
  assert.equal(fs.existsSync(plist(home)), false, 'a refused install writes no plist');

  writeInstallHook(home, ['1.0.0']);
  const installed = orvane(home, ['gateway', 'install', '--force']);
  assert.equal(installed.status, 0, installed.output);
  assert.equal(fs.existsSync(plist(home)), true);
});
