import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { PACKAGE_DIR, envFor, orvane, readConfig, tempHome } from './helpers.mjs';

const CATALOG = path.join(PACKAGE_DIR, '..', '..', 'resources', 'BundledPluginCatalog', 'plugins');

function listed(home) {
  const result = orvane(home, ['plugins', 'list', '--json']);
  assert.equal(result.status, 0, result.stderr);
  return JSON.parse(result.stdout).plugins;
}

function globalIds(home) {
  return listed(home).filter((plugin) => plugin.origin === 'global').map((plugin) => plugin.id);
}

test('plugins list gives the stock channel plugins as JSON only, and as a box table', (t) => {
  const home = tempHome(t);
  const json = orvane(home, ['plugins', 'list', '--json']);
  assert.equal(json.status, 0);
  assert.equal(json.stderr, '');
  assert.ok(json.stdout.startsWith('{'));
  const telegram = JSON.parse(json.stdout).plugins.find((plugin) => plugin.id === 'telegram');
  assert.deepEqual(telegram, {
    id: 'telegram', name: 'telegram', version: '2026.7.2', source: 'stock:telegram/index.js', origin: 'bundled',
    enabled: true, status: 'loaded', channelIds: ['telegram'],
  });
  assert.ok(!fs.existsSync(path.join(home, '.orvane', 'orvane.json')), 'listing never creates the config');

  const table = orvane(home, ['plugins', 'list']).stdout.split('\n');
  assert.match(table[0], /^Plugins \(19 loaded, 0 disabled\)$/);
  assert.deepEqual(table[2].split('│').map((cell) => cell.trim()), ['', 'Name', 'ID', 'Status', 'Source', 'Version', '']);
  assert.ok(table.some((line) => /^│ telegram +│ telegram +│ loaded +│ stock:telegram\/index\.js +│ 2026\.7\.2 +│$/.test(line)));
});

test('a shipped catalog plugin installs, disables, enables and uninstalls with its config entries', (t) => {
  const home = tempHome(t);
  const install = orvane(home, ['plugins', 'install', path.join(CATALOG, 'weather-tools')]);
  assert.equal(install.status, 0, install.stderr);
  assert.equal(install.stdout, 'Installed plugin weather-tools (1.2.0)\n');
  assert.ok(fs.existsSync(path.join(home, '.orvane', 'extensions', 'weather-tools', 'index.js')));
  const weather = listed(home).find((plugin) => plugin.id === 'weather-tools');
  assert.equal(weather.source, 'global:weather-tools/index.js');
  assert.equal(weather.origin, 'global');
  let config = readConfig(home);
  assert.deepEqual(config.plugins.entries['weather-tools'], { enabled: true });
  assert.equal(config.plugins.installs['weather-tools'].version, '1.2.0');
  assert.equal(config.plugins.installs['weather-tools'].installPath, path.join(home, '.orvane', 'extensions', 'weather-tools'));

  assert.equal(orvane(home, ['plugins', 'disable', 'weather-tools']).stdout, 'Plugin weather-tools disabled\n');
  assert.equal(listed(home).find((plugin) => plugin.id === 'weather-tools').status, 'disabled');
  assert.equal(orvane(home, ['plugins', 'enable', 'weather-tools']).stdout, 'Plugin weather-tools enabled\n');
  assert.equal(readConfig(home).plugins.entries['weather-tools'].enabled, true);

  const uninstall = orvane(home, ['plugins', 'uninstall', 'weather-tools', '--force']);
  assert.equal(uninstall.status, 0);
  assert.equal(uninstall.stdout, 'Uninstalled plugin weather-tools\n');
  assert.ok(!fs.existsSync(path.join(home, '.orvane', 'extensions', 'weather-tools')));
  config = readConfig(home);
  assert.equal(config.plugins.entries['weather-tools'], undefined);
  assert.equal(config.plugins.installs['weather-tools'], undefined);
});

test('install takes a one-file plugin, a packed archive, a linked folder and names from the offline store', (t) => {
  const home = tempHome(t);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-plugin-src-'));
  t.after(() => fs.rmSync(work, { recursive: true, force: true }));
  fs.writeFileSync(path.join(work, 'hello.ts'), 'export const id = "hello";\n');
  const packed = path.join(work, 'memo');
  fs.cpSync(path.join(CATALOG, 'memo-sync'), path.join(packed, 'package'), { recursive: true });
  assert.equal(spawnSync('tar', ['-czf', path.join(work, 'memo.tgz'), '-C', packed, 'package']).status, 0);
  fs.writeFileSync(path.join(work, 'x.zip'), 'zip');

  assert.equal(orvane(home, ['plugins', 'install', path.join(work, 'hello.ts')]).status, 0);
  assert.equal(orvane(home, ['plugins', 'install', path.join(work, 'memo.tgz')]).stdout, 'Installed plugin memo-sync (0.4.1)\n');
  assert.equal(orvane(home, ['plugins', 'install', path.join(CATALOG, 'team-chat-bridge'), '--link']).status, 0);
  assert.equal(orvane(home, ['plugins', 'install', '@orvane-china/dingtalk']).stdout, 'Installed plugin dingtalk-connector (1.4.0)\n');
  assert.equal(orvane(home, ['plugins', 'install', '@tencent-weixin/orvane-weixin']).status, 0);
  assert.ok(fs.lstatSync(path.join(home, '.orvane', 'extensions', 'team-chat-bridge')).isSymbolicLink());

  const byId = Object.fromEntries(listed(home).map((plugin) => [plugin.id, plugin]));
  assert.equal(byId.hello.source, 'global:hello/hello.ts');
  assert.deepEqual(byId['dingtalk-connector'].channelIds, ['dingtalk']);
  assert.equal(byId['dingtalk-connector'].name, '@orvane-china/dingtalk');
  assert.deepEqual(byId['orvane-weixin'].channelIds, ['weixin']);
  assert.deepEqual(byId['team-chat-bridge'].channelIds, ['teamchat']);

  const zip = orvane(home, ['plugins', 'install', path.join(work, 'x.zip')]);
  assert.equal(zip.status, 1);
  assert.match(zip.stderr, /^Error: unsupported archive: /);
  const unknown = orvane(home, ['plugins', 'install', '@nobody/nothing']);
  assert.equal(unknown.status, 1);
  assert.equal(unknown.stderr, 'Error: package not found in the offline store: @nobody/nothing\n');

  // A linked plugin is unlinked; the folder it pointed at stays.
  assert.equal(orvane(home, ['plugins', 'uninstall', 'team-chat-bridge', '--force']).status, 0);
  assert.ok(fs.existsSync(path.join(CATALOG, 'team-chat-bridge', 'index.js')));
});

test('update and uninstall answer bundled and unknown plugins, and update --all every global one', (t) => {
  const home = tempHome(t);
  assert.equal(orvane(home, ['plugins', 'update', 'telegram']).stdout, 'Plugin telegram is bundled with the core; nothing to update\n');
  const stock = orvane(home, ['plugins', 'uninstall', 'telegram', '--force']);
  assert.equal(stock.status, 1);
  assert.equal(stock.stderr, 'Error: cannot uninstall bundled plugin telegram\n');
  const missing = orvane(home, ['plugins', 'enable', 'nope']);
  assert.equal(missing.status, 1);
  assert.equal(missing.stderr, 'Error: plugin not found: nope\n');

  orvane(home, ['plugins', 'install', path.join(CATALOG, 'weather-tools')]);
  orvane(home, ['plugins', 'install', '@orvane-china/dingtalk']);
  const one = orvane(home, ['plugins', 'update', 'dingtalk-connector']);
  assert.equal(one.stdout, 'Updated plugin dingtalk-connector (1.4.0)\n');
  const all = orvane(home, ['plugins', 'update', '--all']);
  assert.equal(all.status, 0);
  assert.equal(all.stdout, 'dingtalk-connector: up to date\nweather-tools: up to date\n');
  assert.ok(!all.output.toLowerCase().includes('error'));
  assert.deepEqual(globalIds(home), ['dingtalk-connector', 'weather-tools']);
});

test('the npx shim installs the Weixin plugin from the offline store and hands other calls on', (t) => {
  const home = tempHome(t);
  const bin = path.join(home, 'bin');
  fs.mkdirSync(bin);
  fs.symlinkSync(path.join(PACKAGE_DIR, 'shims', 'npx'), path.join(bin, 'npx'));
  const env = envFor(home, { PATH: `${bin}:${process.env.PATH}` });
  const weixin = spawnSync('npx', ['-y', '@tencent-weixin/orvane-weixin-cli@latest', 'install'], { env, encoding: 'utf8' });
  assert.equal(weixin.status, 0, weixin.stderr);
  assert.equal(weixin.stdout, 'Weixin channel plugin installed\n');
  assert.deepEqual(globalIds(home), ['orvane-weixin']);

  const version = spawnSync('npx', ['--version'], { env, encoding: 'utf8' });
  assert.equal(version.status, 0);
  assert.match(version.stdout, /^\d+\.\d+\.\d+/);
});
