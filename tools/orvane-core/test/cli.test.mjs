import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import test from 'node:test';
import { orvane, readConfig, startGateway, tempHome, writeConfig } from './helpers.mjs';

test('--version prints only the bare version and creates nothing', (t) => {
  const home = tempHome(t);
  const result = orvane(home, ['--version']);
  assert.equal(result.status, 0);
  assert.equal(result.stdout, '2026.7.2\n');
  assert.equal(result.stderr, '');
  assert.deepEqual(fs.readdirSync(home), []);
});

test('config set then get round-trips values and keeps unknown keys and their order', (t) => {
  const home = tempHome(t);
  writeConfig(home, { zeta: 1, gateway: { keep: true }, alpha: 'x' });
  const cases = [
    [['gateway.mode', 'local'], 'Set gateway.mode = "local"', ['gateway.mode', '--json'], '"local"'],
    [['gateway.reload.deferralTimeoutMs', '0', '--strict-json'], 'Set gateway.reload.deferralTimeoutMs = 0', ['gateway.reload.deferralTimeoutMs', '--json'], '0'],
    [['session.dmScope', '"per-channel-peer"', '--strict-json'], 'Set session.dmScope = "per-channel-peer"', ['session.dmScope', '--json'], '"per-channel-peer"'],
  ];
  for (const [setArgs, setLine, getArgs, getLine] of cases) {
    const set = orvane(home, ['config', 'set', ...setArgs]);
    assert.equal(set.status, 0, set.output);
    assert.equal(set.stdout.trim(), setLine);
    const get = orvane(home, ['config', 'get', ...getArgs]);
    assert.equal(get.status, 0, get.output);
    assert.equal(get.stdout.trim(), getLine);
  }
  assert.equal(orvane(home, ['config', 'get', 'gateway.mode']).stdout, 'local\n');
  assert.deepEqual(Object.keys(readConfig(home)), ['zeta', 'gateway', 'alpha', 'session']);
  assert.deepEqual(Object.keys(readConfig(home).gateway), ['keep', 'mode', 'reload']);
});

test('config writes leave the file owner-only, whoever created it', (t) => {
  const home = tempHome(t);
  assert.equal(orvane(home, ['config', 'set', 'gateway.mode', 'local']).status, 0);
  const file = path.join(home, '.orvane', 'orvane.json');
  assert.equal(fs.statSync(file).mode & 0o777, 0o600);
  assert.equal(fs.statSync(path.dirname(file)).mode & 0o777, 0o700);
  fs.chmodSync(file, 0o644);
  assert.equal(orvane(home, ['config', 'set', 'gateway.auth.token', 'secret']).status, 0);
  assert.equal(fs.statSync(file).mode & 0o777, 0o600);
  assert.ok(fs.readFileSync(file, 'utf8').endsWith('}\n'));
});

test('config commands fail with an Error line and leave files alone', async (t) => {
  const cases = [
    ['missing path', {}, ['config', 'get', 'gateway.nope', '--json'], 'Error: config path not found: gateway.nope'],
    ['strict JSON', {}, ['config', 'set', 'a.b', 'local', '--strict-json'], 'Error: value is not valid JSON: local'],
    ['non-object on the way', { gateway: 5 }, ['config', 'set', 'gateway.port', '1'], 'Error: cannot set gateway.port: gateway is not an object'],
    ['unparseable file', '{ broken', ['config', 'set', 'gateway.port', '1'], 'Error: cannot parse'],
  ];
  for (const [name, config, args, expected] of cases) {
    await t.test(name, (tt) => {
      const home = tempHome(tt);
      writeConfig(home, config);
      const before = fs.readFileSync(path.join(home, '.orvane', 'orvane.json'), 'utf8');
      const result = orvane(home, args);
      assert.equal(result.status, 1);
      assert.ok(result.stderr.startsWith(expected), result.stderr);
      assert.equal(result.stdout, '');
      assert.equal(fs.readFileSync(path.join(home, '.orvane', 'orvane.json'), 'utf8'), before);
    });
  }
});

test('config validate lists each problem with the marks the app looks for', (t) => {
  const home = tempHome(t);
  writeConfig(home, {});
  const valid = orvane(home, ['config', 'validate']);
  assert.equal(valid.status, 0);
  assert.match(valid.stdout, /^Config valid: /);
  assert.doesNotMatch(valid.output, /error/i);
  writeConfig(home, {
    gateway: { port: 70000 },
    channels: { dingtalk: { robotCode: 'x', accounts: { a: { enableAICard: true } } } },
    plugins: { entries: { foo: { config: 3 } } },
  });
  const invalid = orvane(home, ['config', 'validate']);
  assert.equal(invalid.status, 1);
  const lines = invalid.output.trim().split('\n');
  assert.equal(lines[0], `Orvane config is invalid: ${path.join(home, '.orvane', 'orvane.json')}`);
  assert.deepEqual(lines.slice(1), [
    '× gateway.port: must be an integer from 1 to 65535',
    '× channels.dingtalk: must not have additional properties (robotCode)',
    '× channels.dingtalk.accounts.a: must not have additional properties (enableAICard)',
    '× plugins.entries.foo.config: invalid config for plugin foo: config must be an object',
  ]);
});

test('ORVANE_CONFIG_PATH moves only the config file', (t) => {
  const home = tempHome(t);
  const other = path.join(home, 'gate.json');
  fs.writeFileSync(other, JSON.stringify({ channels: { dingtalk: { robotCode: 'x' } } }));
  const result = orvane(home, ['config', 'validate'], { ORVANE_CONFIG_PATH: other });
  assert.equal(result.status, 1);
  assert.match(result.output, new RegExp(`is invalid: ${other}`));
  const doctor = orvane(home, ['doctor', '--non-interactive'], { ORVANE_CONFIG_PATH: other });
  assert.equal(doctor.status, 1);
  assert.match(doctor.output, /config is invalid/);
  assert.match(doctor.output, /must not have additional properties/);
  assert.equal(fs.existsSync(path.join(home, '.orvane', 'orvane.json')), false);
});

test('doctor repairs missing folders and a stale runtime file, then passes without blocking phrases', (t) => {
  const home = tempHome(t);
  writeConfig(home, { agents: { list: [{ id: 'writer' }] } });
  fs.mkdirSync(path.join(home, '.orvane', 'run'), { recursive: true });
  fs.writeFileSync(path.join(home, '.orvane', 'run', 'gateway.json'), JSON.stringify({ pid: 2 ** 22 + 12345, port: 1 }));
  assert.equal(orvane(home, ['doctor', '--non-interactive']).status, 1);
  const fix = orvane(home, ['doctor', '--fix']);
  assert.equal(fix.status, 0);
  assert.match(fix.stdout, /Created .*\.orvane\/logs/);
  assert.match(fix.stdout, /agents\/writer\/agent/);
  assert.match(fix.stdout, /Removed stale/);
  assert.equal(orvane(home, ['doctor', '--fix']).stdout, 'Nothing to repair\n');
  const check = orvane(home, ['doctor', '--non-interactive']);
  assert.equal(check.status, 0, check.output);
  for (const phrase of ['refusing to report the gateway ready', 'startup migrations did not complete', 'config is invalid', 'error']) {
    assert.ok(!check.output.toLowerCase().includes(phrase), phrase);
  }
  fs.mkdirSync(path.join(home, '.orvane', 'standin'));
  fs.writeFileSync(path.join(home, '.orvane', 'standin', 'doctor.json'), JSON.stringify({ print: ['startup migrations did not complete'] }));
  assert.match(orvane(home, ['doctor', '--non-interactive']).output, /startup migrations did not complete/);
});

test('version-gated options: new core knows them, old core refuses them', (t) => {
  const home = tempHome(t);
  const post = orvane(home, ['doctor', '--post-upgrade', '--json']);
  assert.equal(post.status, 0);
  assert.deepEqual(JSON.parse(post.stdout), { ok: true, checks: [{ id: 'config', ok: true }], migrations: [] });
  const help = orvane(home, ['gateway', 'restart', '--help']);
  for (const word of ['--safe', '--json', 'gateway.reload.deferralTimeoutMs']) assert.ok(help.stdout.includes(word), word);
  assert.match(help.stdout, /indefinite/i);
  const old = { ORVANE_STANDIN_VERSION: '2026.6.10' };
  assert.equal(orvane(home, ['--version'], old).stdout, '2026.6.10\n');
  const oldHelp = orvane(home, ['gateway', 'restart', '--help'], old);
  assert.ok(!oldHelp.stdout.includes('--safe') && !oldHelp.stdout.includes('deferralTimeoutMs'));
  const cases = [
    [['gateway', 'restart', '--safe', '--json'], "error: unknown option '--safe'"],
    [['doctor', '--post-upgrade', '--json'], "error: unknown option '--post-upgrade'"],
  ];
  for (const [args, line] of cases) {
    const result = orvane(home, args, old);
    assert.equal(result.status, 1);
    assert.equal(result.stderr.trim(), line);
  }
  assert.equal(orvane(home, ['--version'], { ORVANE_STANDIN_VERSION: '2026.7.1-2' }).status, 0);
  assert.equal(orvane(home, ['doctor', '--post-upgrade', '--json'], { ORVANE_STANDIN_VERSION: '2026.7.1-2' }).status, 0);
  assert.equal(orvane(home, ['doctor', '--post-upgrade', '--json'], { ORVANE_STANDIN_VERSION: '2026.7.1-1' }).status, 1);
});

test('safe restart without a running gateway fails without JSON', (t) => {
  const home = tempHome(t);
  writeConfig(home, { gateway: { port: 1 } });
  const result = orvane(home, ['gateway', 'restart', '--safe', '--json']);
  assert.equal(result.status, 1);
  assert.equal(result.stderr.trim(), 'Error: gateway is not running');
  assert.equal(result.stdout, '');
});

test('channels status prints one line per account with its tags', (t) => {
  const home = tempHome(t);
  writeConfig(home, {
    channels: {
      telegram: { token: 't', accounts: { work: { token: 'w' }, off: { enabled: false } } },
      feishu: { enabled: false, appId: 'a', appSecret: 's' },
      'dingtalk-connector': { clientId: 'c', clientSecret: 's' },
      weixin: {},
    },
  });
  fs.mkdirSync(path.join(home, '.orvane', 'standin'));
  fs.writeFileSync(path.join(home, '.orvane', 'standin', 'channels.json'), JSON.stringify({ 'telegram/work': { error: 'token rejected' } }));
  const result = orvane(home, ['channels', 'status']);
  assert.equal(result.status, 0);
  assert.deepEqual(result.stdout.trim().split('\n').filter((line) => line.startsWith('- ')), [
    '- Telegram default: enabled, configured, linked',
    '- Telegram work: enabled, configured, linked, error: token rejected',
    '- Telegram off: disabled, not configured, not linked',
    '- Feishu default: disabled, configured, linked',
    '- Dingtalk-connector default: enabled, configured, linked, error: plugin not installed',
    '- Weixin default: enabled, not configured, not linked, error: plugin not installed',
  ]);
  writeConfig(home, { channels: { dingtalk: { robotCode: 'x' } } });
  const invalid = orvane(home, ['channels', 'status']);
  assert.equal(invalid.status, 1);
  assert.match(invalid.output, /config is invalid/);
  assert.match(invalid.output, /│ - channels\.dingtalk: must not have additional properties \(robotCode\)/);
  assert.ok(!invalid.output.split('\n').some((line) => line.startsWith('- ')));
});

test('gateway run refuses to start with the cause line the app parses', async (t) => {
  const blocker = net.createServer();
  await new Promise((resolve) => blocker.listen(0, '127.0.0.1', resolve));
  t.after(() => blocker.close());
  const taken = blocker.address().port;
  const cases = [
    ['invalid config', { channels: { dingtalk: { robotCode: 'x' } } }, 78, /\[config\] error: Invalid config at .*orvane\.json: channels\.dingtalk: must not have additional properties \(robotCode\)/],
    ['remote mode', { gateway: { mode: 'remote' } }, 78, /\[gateway\] error: Refusing to start the local gateway: gateway\.mode is "remote"/],
    ['port taken', { gateway: { port: taken } }, 1, new RegExp(`\\[gateway\\] error: Failed to bind 127\\.0\\.0\\.1:${taken}: address already in use`)],
  ];
  for (const [name, config, status, cause] of cases) {
    await t.test(name, (tt) => {
      const home = tempHome(tt);
      writeConfig(home, config);
      const result = orvane(home, ['gateway', 'run']);
      assert.equal(result.status, status);
      assert.match(result.stderr, cause);
      assert.match(result.stdout, cause);
      assert.equal(fs.existsSync(path.join(home, '.orvane', 'run', 'gateway.json')), false);
    });
  }
});

test('a foreground gateway answers /health, seeds the workspace and exits promptly on SIGTERM', async (t) => {
  const home = tempHome(t);
  const gateway = await startGateway(t, home);
  const health = await (await fetch(`http://127.0.0.1:${gateway.port}/health`)).json();
  assert.equal(health.ok, true);
  assert.equal(health.version, '2026.7.2');
  assert.equal(typeof health.uptimeMs, 'number');
  const runtime = JSON.parse(fs.readFileSync(path.join(home, '.orvane', 'run', 'gateway.json'), 'utf8'));
  assert.equal(runtime.pid, gateway.child.pid);
  assert.equal(runtime.port, gateway.port);
  const identity = fs.readFileSync(path.join(home, '.orvane', 'workspace', 'IDENTITY.md'), 'utf8');
  assert.match(identity, /- \*\*Name:\*\* Orvane/);
  assert.ok(fs.existsSync(path.join(home, '.orvane', 'workspace', 'orvane-workspace-state.json')));
  const markers = ['Invalid config', 'Reason:', 'refusing', 'Refusing', 'not allowed', 'failed to', 'Failed to', 'is required (current:', 'Node.js', 'runtime is unsupported'];
  const started = Date.now();
  gateway.child.kill('SIGTERM');
  await gateway.exited;
  assert.ok(Date.now() - started < 1000);
  assert.ok(!markers.some((marker) => gateway.log().includes(marker)), gateway.log());
  assert.equal(fs.existsSync(path.join(home, '.orvane', 'run', 'gateway.json')), false);
});
