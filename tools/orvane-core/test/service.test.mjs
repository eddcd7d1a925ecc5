import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { CLI, LAUNCHCTL_DIR, envFor, freePort, isAlive, isListening, orvane, sleep, tempHome, waitFor, writeConfig } from './helpers.mjs';

function launchctl(home, ...args) {
  const result = spawnSync(path.join(LAUNCHCTL_DIR, 'launchctl'), args, { env: envFor(home), encoding: 'utf8', timeout: 30000 });
  return { status: result.status, output: `${result.stdout}${result.stderr}` };
}

function listedPid(home) {
  const match = /"PID" = (\d+);/.exec(launchctl(home, 'list', 'ai.orvane.gateway').output);
  return match ? Number(match[1]) : null;
}

function runtimePid(home) {
  try {
    return JSON.parse(fs.readFileSync(path.join(home, '.orvane', 'run', 'gateway.json'), 'utf8')).pid;
  } catch {
    return null;
  }
}

function supervisorPids() {
  return fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name)).map(Number).filter((pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('__supervise');
    } catch {
      return false;
    }
  });
}

function commandLine(pid) {
  return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').filter(Boolean).join(' ');
}

test('the gateway service lives through install, restarts, a forced kill and stop', { timeout: 90000 }, async (t) => {
  const home = tempHome(t);
  const port = await freePort();
  writeConfig(home, { gateway: { port, mode: 'local' } });
  const supervisorsBefore = new Set(supervisorPids());

  const install = orvane(home, ['gateway', 'install', '--force']);
  assert.equal(install.status, 0, install.output);
  assert.doesNotMatch(install.output, /error/i);
  assert.match(install.stdout, new RegExp(`Gateway listening on ws://127\\.0\\.0\\.1:${port}`));
  assert.ok(await isListening(port));
  const first = listedPid(home);
  assert.ok(first > 0);
  assert.equal(runtimePid(home), first, 'the job pid is the listener itself');
  assert.match(install.stdout, new RegExp(`Started ai\\.orvane\\.gateway \\(pid ${first}\\)`));

  const plist = fs.readFileSync(path.join(home, 'Library', 'LaunchAgents', 'ai.orvane.gateway.plist'), 'utf8');
  assert.ok(plist.includes(`<string>${fs.realpathSync(CLI)}</string>`));
  assert.ok(plist.includes(`<string>${path.join(home, '.orvane', 'logs', 'gateway.err.log')}</string>`));
  assert.ok(plist.includes(`<string>${LAUNCHCTL_DIR}`), 'the PATH of the service keeps launchctl reachable');
  assert.match(commandLine(first), /orvane\.mjs gateway run$/);

  const status = orvane(home, ['gateway', 'status']);
  assert.equal(status.status, 0);
  assert.match(status.stdout, new RegExp(`^Dashboard: http://127\\.0\\.0\\.1:${port}/$`, 'm'));
  assert.match(status.stdout, new RegExp(`LaunchAgent loaded, pid ${first}`));
  assert.match(status.stdout, /^Runtime: running, uptime \d+m\d+s$/m);

  const supervisors = supervisorPids().filter((pid) => !supervisorsBefore.has(pid));
  assert.equal(supervisors.length, 1);
  assert.doesNotMatch(commandLine(supervisors[0]), /orvane.*gateway/, 'a force-repair pkill must spare the supervisor');

  assert.equal(launchctl(home, 'kickstart', '-k', `gui/${process.getuid()}/ai.orvane.gateway`).status, 0);
  const second = listedPid(home);
  assert.ok(second && second !== first);
  await waitFor(() => isListening(port));

  // The force repair kills the listener; the port stays free past the app's 1.5 s check.
  process.kill(second, 'SIGKILL');
  const killedAt = Date.now();
  await waitFor(async () => !isAlive(second) && !(await isListening(port)), 1000);
  while (Date.now() - killedAt < 1600) {
    assert.equal(await isListening(port), false);
    await sleep(250);
  }
  assert.ok(isAlive(supervisors[0]));
  const third = await waitFor(() => listedPid(home), 6000, 100);
  assert.notEqual(third, second);
  await waitFor(() => isListening(port), 5000);

  const restart = orvane(home, ['gateway', 'restart']);
  assert.equal(restart.status, 0, restart.output);
  const fourth = listedPid(home);
  assert.notEqual(fourth, third);
  assert.match(restart.stdout, new RegExp(`Restarted ai\\.orvane\\.gateway \\(pid ${fourth}\\)`));

  const safe = orvane(home, ['gateway', 'restart', '--safe', '--json']);
  assert.equal(safe.status, 0, safe.output);
  const answer = JSON.parse(safe.stdout);
  assert.equal(answer.ok, true);
  assert.equal(answer.result, 'scheduled');
  assert.equal(answer.preflight.counts.totalActive, 0);
  const fifth = await waitFor(async () => {
    const pid = listedPid(home);
    return pid && pid !== fourth && (await isListening(port)) ? pid : null;
  }, 8000, 100);
  assert.ok(fifth);

  const stop = orvane(home, ['gateway', 'stop']);
  assert.equal(stop.status, 0);
  assert.equal(stop.stdout, 'Stopped ai.orvane.gateway\n');
  assert.equal(await isListening(port), false);
  assert.ok(!isAlive(fifth));
  assert.ok(!isAlive(supervisors[0]));
  assert.equal(launchctl(home, 'list', 'ai.orvane.gateway').status, 113);
  const stopped = orvane(home, ['gateway', 'status']);
  assert.match(stopped.stdout, /^Runtime: stopped$/m);
  assert.match(stopped.stdout, new RegExp(`^Dashboard: http://127\\.0\\.0\\.1:${port}/$`, 'm'));
  assert.equal(orvane(home, ['gateway', 'stop']).stdout, 'Gateway service was not running\n');
});

test('install reports a gateway that never listens, with the log to read', { timeout: 30000 }, async (t) => {
  const home = tempHome(t);
  writeConfig(home, { gateway: { port: await freePort(), mode: 'remote' } });
  const install = orvane(home, ['gateway', 'install', '--force']);
  assert.equal(install.status, 1);
  assert.match(install.output, /Gateway did not start listening within 10s; see .*gateway\.err\.log/);
  const errLog = fs.readFileSync(path.join(home, '.orvane', 'logs', 'gateway.err.log'), 'utf8');
  assert.match(errLog, /Refusing to start the local gateway: gateway\.mode is "remote"/);
});

test('restart of a service that is not installed says how to install it', (t) => {
  const home = tempHome(t);
  const result = orvane(home, ['gateway', 'restart']);
  assert.equal(result.status, 1);
  assert.match(result.stderr, /Gateway service is not installed; run "orvane gateway install"/);
  const noLaunchctl = orvane(home, ['gateway', 'install', '--force'], { PATH: path.dirname(process.execPath) });
  assert.equal(noLaunchctl.status, 1);
  assert.equal(noLaunchctl.stderr.trim(), 'Error: launchctl not found on PATH');
});
