import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';
import { parsePlist } from '../plist.mjs';

const LAUNCHCTL = path.join(path.dirname(path.dirname(fileURLToPath(import.meta.url))), 'launchctl');
const DOMAIN = `gui/${process.getuid()}`;

function tempHome(t) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'launchctl-test-'));
  t.after(() => {
    for (const label of ['test.job']) run(home, 'bootout', `${DOMAIN}/${label}`);
    fs.rmSync(home, { recursive: true, force: true });
  });
  return home;
}

function run(home, ...args) {
  const env = { ...process.env, HOME: home };
  delete env.LAUNCHCTL_STANDIN_STATE;
  const result = spawnSync(LAUNCHCTL, args, { env, encoding: 'utf8', timeout: 30000 });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

function escapeXml(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

function writePlist(home, script, extra = '') {
  const file = path.join(home, 'test.job.plist');
  fs.writeFileSync(file, `<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Label</key><string>test.job</string>
  <key>ProgramArguments</key>
  <array><string>/bin/sh</string><string>-c</string><string>${escapeXml(script)}</string></array>
  <key>RunAtLoad</key><true/>
  <key>StandardOutPath</key><string>${home}/out.log</string>
  <key>EnvironmentVariables</key><dict><key>GREETING</key><string>hi &amp; bye</string></dict>
  ${extra}
</dict>
</plist>
`);
  return file;
}

function pidOf(home) {
  const match = /"PID" = (\d+);/.exec(run(home, 'list', 'test.job').stdout);
  return match ? Number(match[1]) : null;
}

function lastExit(home) {
  return Number(/"LastExitStatus" = (\d+);/.exec(run(home, 'list', 'test.job').stdout)?.[1]);
}

function isAlive(pid) {
  try {
    process.kill(pid, 0);
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return !/^[ZX]/.test(stat.slice(stat.lastIndexOf(')') + 2));
  } catch {
    return false;
  }
}

async function waitFor(predicate, timeoutMs = 5000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await predicate();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`condition not met within ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

test('property lists decode every value type a launch agent uses', () => {
  const value = parsePlist(`<?xml version="1.0"?><!-- note --><plist version="1.0"><dict>
    <key>S</key><string>a &lt;b&gt; &amp; &#x41;&#66;</string>
    <key>Blank</key><string>  </string><key>Empty</key><string/>
    <key>I</key><integer>-3</integer><key>R</key><real>1.5</real>
    <key>T</key><true/><key>F</key><false/>
    <key>A</key><array><string>x</string><integer>2</integer></array>
    <key>D</key><dict><key>SuccessfulExit</key><false/></dict>
  </dict></plist>`);
  assert.deepEqual(value, { S: 'a <b> & AB', Blank: '  ', Empty: '', I: -3, R: 1.5, T: true, F: false, A: ['x', 2], D: { SuccessfulExit: false } });
  for (const broken of ['<dict></dict>', '<plist><dict><key>a</key></dict></plist>', '<plist><integer>x</integer></plist>', '<plist><dict><string>a</string></dict></plist>']) {
    assert.throws(() => parsePlist(broken), undefined, broken);
  }
});

test('a loaded job runs with its environment, is listed, kickstarted and booted out', { timeout: 30000 }, async (t) => {
  const home = tempHome(t);
  const plist = writePlist(home, 'echo "$GREETING $HOME"; exec sleep 60', '<key>KeepAlive</key><true/>');
  assert.deepEqual(run(home, 'bootstrap', DOMAIN, plist), { status: 0, stdout: '', stderr: '' });
  const first = pidOf(home);
  assert.ok(first > 0 && isAlive(first));
  await waitFor(() => fs.existsSync(path.join(home, 'out.log')) && fs.readFileSync(path.join(home, 'out.log'), 'utf8').includes('\n'));
  assert.equal(fs.readFileSync(path.join(home, 'out.log'), 'utf8'), `hi & bye ${home}\n`);
  const listing = run(home, 'list', 'test.job').stdout;
  assert.equal(listing.split('\n').filter((line) => line.includes('"PID"')).length, 1);
  assert.match(listing, /^\t"Label" = "test\.job";$/m);
  assert.match(run(home, 'list').stdout, new RegExp(`^PID\\tStatus\\tLabel\\n${first}\\t0\\ttest\\.job\\n$`));
  assert.match(run(home, 'print', `${DOMAIN}/test.job`).stdout, new RegExp(`state = running\\n\\tprogram = /bin/sh\\n\\tpid = ${first}\\n`));

  const again = run(home, 'bootstrap', DOMAIN, plist);
  assert.equal(again.status, 5);
  assert.equal(again.stderr, 'Bootstrap failed: 5: Input/output error\n');

  assert.equal(run(home, 'kickstart', `${DOMAIN}/test.job`).status, 0);
  assert.equal(pidOf(home), first, 'kickstart without -k leaves a running job alone');
  assert.equal(run(home, 'kickstart', '-k', `${DOMAIN}/test.job`).status, 0);
  const second = pidOf(home);
  assert.ok(second && second !== first && !isAlive(first));
  assert.equal(lastExit(home), 143);

  assert.equal(run(home, 'bootout', DOMAIN, plist).status, 0);
  assert.ok(!isAlive(second), 'bootout returns after the process is gone');
  const gone = run(home, 'list', 'test.job');
  assert.equal(gone.status, 113);
  assert.equal(gone.stderr, 'Could not find service "test.job" in domain for port\n');
});

test('a job loaded for an owner process ends when that process does', { timeout: 30000 }, async (t) => {
  const home = tempHome(t);
  const owner = spawn('sleep', ['60'], { stdio: 'ignore' });
  t.after(() => owner.kill('SIGKILL'));
  const plist = writePlist(home, 'exec sleep 60', '<key>KeepAlive</key><true/>');
  const env = { ...process.env, HOME: home, LAUNCHCTL_STANDIN_OWNER_PID: String(owner.pid) };
  delete env.LAUNCHCTL_STANDIN_STATE;
  assert.equal(spawnSync(LAUNCHCTL, ['bootstrap', DOMAIN, plist], { env, timeout: 30000 }).status, 0);
  const program = pidOf(home);
  const supervisor = JSON.parse(fs.readdirSync(path.join(home, '.local/state/launchctl-standin'))
    .filter((name) => name.endsWith('.json'))
    .map((name) => fs.readFileSync(path.join(home, '.local/state/launchctl-standin', name), 'utf8'))[0]).supervisor.pid;
  assert.ok(isAlive(program) && isAlive(supervisor));

  owner.kill('SIGKILL');
  await waitFor(() => !isAlive(program) && !isAlive(supervisor), 10000);
  assert.equal(run(home, 'list', 'test.job').status, 113);
});

test('commands on a job that is not loaded answer as the app expects', (t) => {
  const home = tempHome(t);
  const plist = writePlist(home, 'exit 0');
  const cases = [
    [['bootout', `${DOMAIN}/test.job`], 3, 'Boot-out failed: 3: No such process'],
    [['unload', plist], 3, 'Unload failed: 3: No such process'],
    [['kickstart', '-k', `${DOMAIN}/test.job`], 113, 'Could not find service "test.job" in domain for port'],
    [['print', `${DOMAIN}/test.job`], 113, `Could not find service "test.job" in domain for user gui: ${process.getuid()}`],
  ];
  for (const [args, status, message] of cases) {
    const result = run(home, ...args);
    assert.equal(result.status, status, args.join(' '));
    assert.equal(result.stderr.trim(), message);
  }
  fs.writeFileSync(plist, '<plist><dict><key>Label</key><string>test.job</string></dict></plist>');
  const bad = run(home, 'load', '-w', plist);
  assert.equal(bad.status, 5);
  assert.equal(bad.stderr.trim(), 'Load failed: 5: Input/output error');
  assert.match(fs.readFileSync(path.join(home, '.local/state/launchctl-standin/test.job.supervisor.log'), 'utf8'), /ProgramArguments missing/);
});

test('KeepAlive decides whether an exited program comes back', { timeout: 30000 }, async (t) => {
  const cases = [
    ['absent: stays loaded, not running', '', 'exit 0', false, 0],
    ['SuccessfulExit false after exit 0', '<key>KeepAlive</key><dict><key>SuccessfulExit</key><false/></dict>', 'exit 0', false, 0],
    ['SuccessfulExit false after exit 3', '<key>KeepAlive</key><dict><key>SuccessfulExit</key><false/></dict>', 'exit 3', true, 3],
    ['true after exit 0', '<key>KeepAlive</key><true/>', 'exit 0', true, 0],
  ];
  for (const [name, keepAlive, script, restarts, status] of cases) {
    await t.test(name, async (tt) => {
      const home = tempHome(tt);
      const plist = writePlist(home, `echo run >> "$HOME/runs"; ${script}`, `${keepAlive}<key>ThrottleInterval</key><integer>0</integer>`);
      assert.equal(run(home, 'bootstrap', DOMAIN, plist).status, 0);
      const runs = () => (fs.existsSync(path.join(home, 'runs')) ? fs.readFileSync(path.join(home, 'runs'), 'utf8').split('\n').length - 1 : 0);
      if (restarts) {
        await waitFor(() => runs() >= 2);
      } else {
        await waitFor(() => runs() === 1 && run(home, 'list', 'test.job').stdout.includes('LastExitStatus'));
        await new Promise((resolve) => setTimeout(resolve, 300));
        assert.equal(runs(), 1);
        assert.equal(pidOf(home), null);
      }
      assert.equal(run(home, 'list', 'test.job').status, 0);
      await waitFor(() => lastExit(home) === status || restarts);
      assert.equal(run(home, 'bootout', `${DOMAIN}/test.job`).status, 0);
    });
  }
});

test('a program that ignores SIGTERM is killed after ExitTimeOut', { timeout: 30000 }, async (t) => {
  const home = tempHome(t);
  const plist = writePlist(home, "trap '' TERM; echo ready; while :; do sleep 0.1; done", '<key>ExitTimeOut</key><integer>1</integer>');
  assert.equal(run(home, 'bootstrap', DOMAIN, plist).status, 0);
  const pid = pidOf(home);
  await waitFor(() => fs.existsSync(path.join(home, 'out.log')) && fs.readFileSync(path.join(home, 'out.log'), 'utf8').includes('ready'));
  const started = Date.now();
  assert.equal(run(home, 'bootout', `${DOMAIN}/test.job`).status, 0);
  assert.ok(Date.now() - started >= 900);
  assert.ok(!isAlive(pid));
});

test('a job whose supervisor died is revived and keeps its program', { timeout: 30000 }, async (t) => {
  const home = tempHome(t);
  const plist = writePlist(home, 'exec sleep 60', '<key>KeepAlive</key><true/>');
  assert.equal(run(home, 'bootstrap', DOMAIN, plist).status, 0);
  const pid = pidOf(home);
  const stateDir = path.join(home, '.local/state/launchctl-standin');
  const state = JSON.parse(fs.readFileSync(path.join(stateDir, fs.readdirSync(stateDir).find((f) => f.endsWith('.json'))), 'utf8'));
  process.kill(state.supervisor.pid, 'SIGKILL');
  await waitFor(() => !isAlive(state.supervisor.pid));
  assert.equal(pidOf(home), pid);
  assert.equal(run(home, 'bootout', `${DOMAIN}/test.job`).status, 0);
  assert.ok(!isAlive(pid));
});

test('a process the manager did not start is never signalled', { timeout: 30000 }, async (t) => {
  const home = tempHome(t);
  const plist = writePlist(home, 'exec sleep 60');
  assert.equal(run(home, 'bootstrap', DOMAIN, plist).status, 0);
  const stranger = spawn('sleep', ['60'], { stdio: 'ignore' });
  t.after(() => stranger.kill('SIGKILL'));
  const stateDir = path.join(home, '.local/state/launchctl-standin');
  const file = path.join(stateDir, fs.readdirSync(stateDir).find((f) => f.endsWith('.json')));
  const state = JSON.parse(fs.readFileSync(file, 'utf8'));
  process.kill(state.supervisor.pid, 'SIGKILL');
  process.kill(state.program.pid, 'SIGKILL');
  await waitFor(() => !isAlive(state.supervisor.pid) && !isAlive(state.program.pid));
  // Pids that now name other processes, as after pid reuse.
  state.supervisor = { pid: stranger.pid, start: '1' };
  state.program = { pid: stranger.pid, start: '1' };
  fs.writeFileSync(file, JSON.stringify(state));
  assert.equal(run(home, 'bootout', `${DOMAIN}/test.job`).status, 0);
  assert.ok(isAlive(stranger.pid));
});

test('kickstart signals nothing when the supervisor cannot be revived', { timeout: 30000 }, async (t) => {
  const cases = [
    ['its pid now names another process', (stranger) => ({ pid: stranger.pid, start: '1' })],
    ['no supervisor was ever recorded', () => null],
  ];
  for (const [name, supervisorOf] of cases) {
    await t.test(name, async (tt) => {
      const home = tempHome(tt);
      assert.equal(run(home, 'bootstrap', DOMAIN, writePlist(home, 'exec sleep 60')).status, 0);
      const stranger = spawn('sleep', ['60'], { stdio: 'ignore' });
      tt.after(() => stranger.kill('SIGKILL'));
      const stateDir = path.join(home, '.local/state/launchctl-standin');
      const file = path.join(stateDir, fs.readdirSync(stateDir).find((f) => f.endsWith('.json')));
      const state = JSON.parse(fs.readFileSync(file, 'utf8'));
      process.kill(state.supervisor.pid, 'SIGKILL');
      process.kill(state.program.pid, 'SIGKILL');
      await waitFor(() => !isAlive(state.supervisor.pid) && !isAlive(state.program.pid));
      // Without its job the revived supervisor cannot load and exits at once.
      delete state.job;
      state.supervisor = supervisorOf(stranger);
      state.program = null;
      fs.writeFileSync(file, JSON.stringify(state));
      const result = run(home, 'kickstart', '-k', `${DOMAIN}/test.job`);
      assert.equal(result.status, 5);
      assert.equal(result.stderr, 'Kickstart failed: 5: Input/output error (the supervisor of "test.job" could not be started)\n');
      assert.ok(isAlive(stranger.pid));
    });
  }
});
