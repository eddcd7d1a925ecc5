// Shared by the tests: temporary homes, CLI runs, free ports and cleanup.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const PACKAGE_DIR = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
export const CLI = path.join(PACKAGE_DIR, 'orvane.mjs');
export const LAUNCHCTL_DIR = path.join(PACKAGE_DIR, '..', 'launchctl');

export function tempHome(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-test-'));
  t.after(() => {
    // a loaded job left behind by a failed test is stopped before its home goes
    spawnSync(path.join(LAUNCHCTL_DIR, 'launchctl'), ['bootout', `gui/${process.getuid()}/ai.orvane.gateway`], { env: envFor(dir), timeout: 15000 });
    fs.rmSync(dir, { recursive: true, force: true });
  });
  return dir;
}

export function envFor(home, extra = {}) {
  const env = { ...process.env, HOME: home, PATH: `${LAUNCHCTL_DIR}:${process.env.PATH}`, ...extra };
  for (const name of Object.keys(env)) {
    if ((name.startsWith('ORVANE_') || name === 'LAUNCHCTL_STANDIN_STATE') && !(name in extra)) delete env[name];
  }
  return env;
}

export function orvane(home, args, extra = {}) {
  const result = spawnSync(CLI, args, { env: envFor(home, extra), encoding: 'utf8', timeout: 30000 });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr, output: `${result.stdout}${result.stderr}` };
}

export function writeConfig(home, value) {
  fs.mkdirSync(path.join(home, '.orvane'), { recursive: true });
  fs.writeFileSync(path.join(home, '.orvane', 'orvane.json'), typeof value === 'string' ? value : JSON.stringify(value, null, 2));
}

export function readConfig(home) {
  return JSON.parse(fs.readFileSync(path.join(home, '.orvane', 'orvane.json'), 'utf8'));
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export function isListening(port) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export async function waitFor(predicate, timeoutMs = 5000, stepMs = 50) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await predicate();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`condition not met within ${timeoutMs} ms`);
    await sleep(stepMs);
  }
}

export function isAlive(pid) {
  try {
    process.kill(pid, 0);
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return !/^[ZX]/.test(stat.slice(stat.lastIndexOf(')') + 2));
  } catch {
    return false;
  }
}

// A gateway in the foreground, as the app's own tests start it; killed at the end.
export async function startGateway(t, home, { port, extraEnv = {} } = {}) {
  const chosen = port ?? (await freePort());
  const child = spawn(process.execPath, [CLI, 'gateway', 'run', '--port', String(chosen)], {
    env: envFor(home, extraEnv),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  child.stdout.on('data', (chunk) => { log += chunk; });
  child.stderr.on('data', (chunk) => { log += chunk; });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  t.after(async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGKILL');
      await exited;
    }
  });
  await waitFor(async () => (await isListening(chosen)) || child.exitCode !== null, 5000);
  return { child, port: chosen, exited, log: () => log };
}
