import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { CLI, envFor, orvane, readConfig, tempHome, waitFor, writeConfig } from './helpers.mjs';

const LOGIN = ['channels', 'login', '--channel', 'orvane-weixin'];
const GLYPHS = /^[█▀▄ ]+$/u;

function homeWithWeixinPlugin(t) {
  const home = tempHome(t);
  writeConfig(home, { gateway: { port: 18789 } });
  assert.equal(orvane(home, ['plugins', 'install', '@tencent-weixin/orvane-weixin']).status, 0);
  return home;
}

function startLogin(home, extra = {}) {
  const child = spawn(CLI, LOGIN, { env: envFor(home, { ORVANE_STANDIN_WEIXIN_AUTOSCAN_MS: '-1', ...extra }) });
  const run = { output: '', status: undefined, signal: undefined };
  child.stdout.on('data', (chunk) => { run.output += chunk; });
  child.stderr.on('data', (chunk) => { run.output += chunk; });
  run.ended = new Promise((resolve) => child.on('exit', (status, signal) => {
    run.status = status;
    run.signal = signal;
    resolve();
  }));
  run.child = child;
  return run;
}

function codeLines(output) {
  return output.split('\n').filter((line) => line.length > 0 && GLYPHS.test(line));
}

test('the login prints one block of code art and links the account once the scan hook appears', async (t) => {
  const home = homeWithWeixinPlugin(t);
  const run = startLogin(home);
  t.after(() => run.child.kill('SIGKILL'));
  await waitFor(() => run.output.includes('Waiting for the scan'));

  const lines = codeLines(run.output);
  assert.equal(lines.length, 15);
  for (const line of lines) {
    assert.equal([...line].length, 29);
    assert.match(line, /^[█▀▄].*[█▀▄]$/u, 'trimming must not shift a row');
    assert.ok([...line].filter((c) => c !== ' ').length >= 5);
  }
  assert.ok(!/successfully|登录成功|连接成功/.test(run.output));

  fs.mkdirSync(path.join(home, '.orvane', 'standin'), { recursive: true });
  fs.writeFileSync(path.join(home, '.orvane', 'standin', 'weixin-scan'), '');
  await run.ended;
  assert.equal(run.status, 0);
  assert.match(run.output, /Login successfully completed for wx_standin\n$/);
  assert.deepEqual(readConfig(home).channels.weixin, { enabled: true, linked: true, accountId: 'wx_standin' });
  const status = orvane(home, ['channels', 'status']).stdout;
  assert.match(status, /^- Weixin default: enabled, configured, linked$/m);
});

test('the login fails before any code without the plugin or when the refusal hook is set', async (t) => {
  const bare = tempHome(t);
  writeConfig(bare, {});
  const missing = orvane(bare, LOGIN);
  assert.equal(missing.status, 1);
  assert.equal(missing.stderr.trim(), 'Error: channel plugin "orvane-weixin" is not installed');
  assert.equal(codeLines(missing.output).length, 0);

  const home = homeWithWeixinPlugin(t);
  fs.mkdirSync(path.join(home, '.orvane', 'standin'), { recursive: true });
  fs.writeFileSync(path.join(home, '.orvane', 'standin', 'weixin-fail'), '');
  const refused = orvane(home, LOGIN);
  assert.equal(refused.status, 2);
  assert.equal(refused.output, 'Error: login refused\n');
});

test('SIGTERM ends a waiting login silently; the auto-scan finishes one by itself', async (t) => {
  const home = homeWithWeixinPlugin(t);
  const waiting = startLogin(home);
  await waitFor(() => waiting.output.includes('Waiting for the scan'));
  const before = waiting.output;
  waiting.child.kill('SIGTERM');
  await waiting.ended;
  assert.equal(waiting.status, 143);
  assert.equal(waiting.output, before);
  assert.equal(readConfig(home).channels, undefined);

  const auto = startLogin(home, { ORVANE_STANDIN_WEIXIN_AUTOSCAN_MS: '200' });
  await auto.ended;
  assert.equal(auto.status, 0);
  assert.equal(codeLines(auto.output).length, 15);
  assert.match(auto.output, /Login successfully completed/);
});
