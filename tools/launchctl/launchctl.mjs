// Stand-in per-user service manager. Loads jobs from launch agent property
// lists and keeps each job's program running under a detached supervisor.
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parsePlist } from './plist.mjs';

const SELF = fileURLToPath(import.meta.url);
const SIGNAL_NUMBERS = os.constants.signals;

class ExitError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

// ---------------------------------------------------------------- state files

function homeDir() {
  return process.env.HOME || os.homedir();
}

function stateDir() {
  return process.env.LAUNCHCTL_STANDIN_STATE || path.join(homeDir(), '.local', 'state', 'launchctl-standin');
}

function labelHash(label) {
  return createHash('sha256').update(label).digest('hex').slice(0, 16);
}

function jobFile(hash) {
  return path.join(stateDir(), `${hash}.json`);
}

function supervisorLogFile(label) {
  return path.join(stateDir(), `${label.replace(/[/\\]/g, '_')}.supervisor.log`);
}

function readJob(hash) {
  try {
    return JSON.parse(fs.readFileSync(jobFile(hash), 'utf8'));
  } catch {
    return null;
  }
}

function writeJob(hash, record) {
  fs.mkdirSync(stateDir(), { recursive: true, mode: 0o700 });
  const target = jobFile(hash);
  const temp = `${target}.${process.pid}.tmp`;
  fs.writeFileSync(temp, `${JSON.stringify(record, null, 2)}\n`, { mode: 0o600 });
  fs.renameSync(temp, target);
}

function removeJob(hash) {
  fs.rmSync(jobFile(hash), { force: true });
}

function loadedJobs() {
  let names = [];
  try {
    names = fs.readdirSync(stateDir());
  } catch {
    return [];
  }
  return names
    .filter((name) => /^[0-9a-f]{16}\.json$/.test(name))
    .map((name) => ({ hash: name.slice(0, 16), record: readJob(name.slice(0, 16)) }))
    .filter((entry) => entry.record);
}

// ------------------------------------------------------------ process identity

// The kernel's start time of a process tells a recycled pid from the one we started.
function processStartTime(pid) {
  if (!Number.isInteger(pid) || pid <= 0) return null;
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (fields[0] === 'Z' || fields[0] === 'X') return null;
    return fields[19];
  } catch {
    return null;
  }
}

function isSameProcess(ref) {
  return Boolean(ref && ref.pid && processStartTime(ref.pid) === ref.start);
}

function identify(pid) {
  return { pid, start: processStartTime(pid) };
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function waitUntil(predicate, timeoutMs, stepMs = 50) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (predicate()) return true;
    if (Date.now() >= deadline) return false;
    await sleep(stepMs);
  }
}

// ----------------------------------------------------------------- job config

function plistSettings(job) {
  const keepAlive = job.KeepAlive;
  return {
    label: job.Label,
    programArguments: job.ProgramArguments,
    environment: job.EnvironmentVariables && typeof job.EnvironmentVariables === 'object' ? job.EnvironmentVariables : {},
    workingDirectory: typeof job.WorkingDirectory === 'string' ? job.WorkingDirectory : null,
    stdoutPath: typeof job.StandardOutPath === 'string' ? job.StandardOutPath : '/dev/null',
    stderrPath: typeof job.StandardErrorPath === 'string' ? job.StandardErrorPath : '/dev/null',
    runAtLoad: job.RunAtLoad === true,
    keepAlive: keepAlive === true ? 'always' : keepAlive && typeof keepAlive === 'object' && keepAlive.SuccessfulExit === false ? 'on-failure' : 'never',
    throttleSeconds: Number.isInteger(job.ThrottleInterval) && job.ThrottleInterval >= 0 ? job.ThrottleInterval : 10,
    exitTimeoutSeconds: Number.isInteger(job.ExitTimeOut) && job.ExitTimeOut >= 0 ? job.ExitTimeOut : 20,
  };
}

function readPlistFile(plistPath) {
  const job = parsePlist(fs.readFileSync(plistPath, 'utf8'));
  if (!job || typeof job !== 'object' || Array.isArray(job)) throw new Error('top level is not a dictionary');
  if (typeof job.Label !== 'string' || job.Label === '') throw new Error('Label missing');
  const args = job.ProgramArguments;
  if (!Array.isArray(args) || args.length === 0 || !args.every((a) => typeof a === 'string')) {
    throw new Error('ProgramArguments missing or not a list of strings');
  }
  return job;
}

// ------------------------------------------------------------------ supervisor

class Supervisor {
  constructor(hash) {
    this.hash = hash;
    this.record = readJob(hash);
    if (!this.record) process.exit(0);
    this.settings = plistSettings(this.record.job);
    this.child = null;
    this.adopted = null;
    this.restartTimer = null;
    this.unloading = false;
  }

  log(line) {
    try {
      fs.appendFileSync(supervisorLogFile(this.settings.label), `${new Date().toISOString()} ${line}\n`);
    } catch {
      // the log is best effort
    }
  }

  save(changes) {
    Object.assign(this.record, changes);
    if (!this.unloading) writeJob(this.hash, this.record);
  }

  run() {
    process.on('SIGTERM', () => this.unload());
    process.on('SIGINT', () => this.unload());
    process.on('SIGUSR1', () => this.kickstart(true));
    process.on('SIGUSR2', () => this.kickstart(false));
    process.on('SIGHUP', () => {});
    const revived = Boolean(this.record.supervisor);
    this.save({ supervisor: identify(process.pid) });
    if (revived && isSameProcess(this.record.program)) {
      this.adopt(this.record.program);
    } else if (revived ? this.settings.keepAlive === 'always' : this.settings.runAtLoad) {
      this.save({ program: null });
      this.start();
    } else {
      this.save({ program: null });
    }
    this.watchOwner();
    setInterval(() => {}, 1 << 30);
  }

  // A test names its own process the owner of the jobs it loads; once that
  // process is gone, however it ended, its jobs go too.
  watchOwner() {
    const pid = Number(process.env.LAUNCHCTL_STANDIN_OWNER_PID);
    if (!Number.isInteger(pid) || pid <= 0) return;
    const owner = identify(pid);
    const timer = setInterval(() => check(), 500);
    const check = () => {
      if (owner.start && isSameProcess(owner)) return;
      clearInterval(timer);
      this.log(`owner ${pid} is gone`);
      this.unload();
    };
    check();
  }

  isRunning() {
    return Boolean(this.child || this.adopted);
  }

  start() {
    clearTimeout(this.restartTimer);
    this.restartTimer = null;
    if (this.unloading || this.isRunning()) return;
    const [program, ...args] = this.settings.programArguments;
    const env = { ...this.record.baseEnvironment, ...this.settings.environment };
    let out;
    let err;
    try {
      out = openAppend(this.settings.stdoutPath);
      err = openAppend(this.settings.stderrPath);
      const child = spawn(program, args, {
        cwd: this.settings.workingDirectory || env.HOME || homeDir(),
        env,
        detached: true,
        stdio: ['ignore', out, err],
      });
      this.child = child;
      child.once('error', (error) => {
        this.log(`spawn failed: ${error.message}`);
        if (this.child === child) this.exited(78);
      });
      child.once('exit', (code, signal) => {
        if (this.child === child) this.exited(code ?? 128 + (SIGNAL_NUMBERS[signal] ?? 0));
      });
      if (child.pid) {
        this.log(`spawned pid ${child.pid}`);
        this.save({ program: identify(child.pid), spawnCount: (this.record.spawnCount ?? 0) + 1 });
      }
    } catch (error) {
      this.log(`spawn failed: ${error.message}`);
      this.exited(78);
    } finally {
      if (out !== undefined) fs.closeSync(out);
      if (err !== undefined) fs.closeSync(err);
    }
  }

  adopt(program) {
    this.adopted = program;
    this.log(`adopted pid ${program.pid}`);
    const timer = setInterval(() => {
      if (this.adopted !== program || isSameProcess(program)) return;
      clearInterval(timer);
      this.exited(0);
    }, 200);
  }

  exited(status) {
    this.child = null;
    this.adopted = null;
    this.save({ program: null, lastExitStatus: status });
    if (this.unloading || this.stopping) {
      this.log(`exited with status ${status}`);
      return;
    }
    const again = this.settings.keepAlive === 'always' || (this.settings.keepAlive === 'on-failure' && status !== 0);
    if (again) {
      this.log(`exited with status ${status}; restarting in ${this.settings.throttleSeconds}s`);
      this.restartTimer = setTimeout(() => this.start(), this.settings.throttleSeconds * 1000);
    } else {
      this.log(`exited with status ${status}`);
    }
  }

  async stopProgram() {
    const target = this.child ? identify(this.child.pid) : this.adopted;
    if (!target) return;
    this.stopping = true;
    signalGroup(target, 'SIGTERM');
    const killTimer = setTimeout(() => signalGroup(target, 'SIGKILL'), this.settings.exitTimeoutSeconds * 1000);
    await waitUntil(() => !this.isRunning(), (this.settings.exitTimeoutSeconds + 5) * 1000);
    clearTimeout(killTimer);
    this.stopping = false;
  }

  async kickstart(kill) {
    if (this.unloading) return;
    if (this.isRunning()) {
      if (!kill) return;
      await this.stopProgram();
    }
    this.start();
  }

  async unload() {
    if (this.unloading) return;
    clearTimeout(this.restartTimer);
    await this.stopProgram();
    this.unloading = true;
    this.log('unloaded');
    removeJob(this.hash);
    process.exit(0);
  }
}

function openAppend(file) {
  if (file !== '/dev/null') fs.mkdirSync(path.dirname(file), { recursive: true });
  return fs.openSync(file, 'a');
}

function signalGroup(ref, signal) {
  if (!isSameProcess(ref)) return;
  try {
    process.kill(-ref.pid, signal);
  } catch {
    try {
      process.kill(ref.pid, signal);
    } catch {
      // already gone
    }
  }
}

// ------------------------------------------------------------------- commands

function startSupervisor(hash) {
  const child = spawn(process.execPath, [SELF, '__supervise', hash], {
    detached: true,
    stdio: 'ignore',
    cwd: '/',
    env: process.env,
  });
  child.unref();
  return child.pid;
}

async function ensureSupervised(hash) {
  const record = readJob(hash);
  if (!record) return null;
  if (isSameProcess(record.supervisor)) return record;
  const previous = record.supervisor?.pid;
  const pid = startSupervisor(hash);
  await waitUntil(() => {
    const now = readJob(hash);
    return !now || (now.supervisor?.pid === pid && now.supervisor.pid !== previous);
  }, 3000);
  return readJob(hash);
}

function parseServiceTarget(target) {
  const match = /^(gui|user)\/(\d+)\/(.+)$/.exec(target || '');
  if (!match) throw new ExitError(64, `Unrecognized target specifier: ${target ?? ''}`);
  return match[3];
}

function requireDomain(domain) {
  if (!/^(gui|user)\/\d+$/.test(domain || '')) throw new ExitError(64, `Unrecognized target specifier: ${domain ?? ''}`);
}

async function bootstrap(plistPath, failure) {
  let job;
  try {
    job = readPlistFile(path.resolve(plistPath));
  } catch (error) {
    logStartupFailure(plistPath, error);
    throw new ExitError(5, `${failure}: 5: Input/output error`);
  }
  const hash = labelHash(job.Label);
  const existing = await ensureSupervised(hash);
  if (existing) throw new ExitError(5, `${failure}: 5: Input/output error`);
  const baseEnvironment = {};
  for (const name of ['HOME', 'PATH', 'USER', 'LANG']) {
    if (process.env[name] !== undefined) baseEnvironment[name] = process.env[name];
  }
  writeJob(hash, {
    label: job.Label,
    plistPath: path.resolve(plistPath),
    job,
    baseEnvironment,
    supervisor: null,
    program: null,
    lastExitStatus: 0,
    loadedAt: Date.now(),
  });
  const pid = startSupervisor(hash);
  const settings = plistSettings(job);
  await waitUntil(() => {
    const record = readJob(hash);
    return !record || (record.supervisor?.pid === pid && (!settings.runAtLoad || record.spawnCount > 0));
  }, 3000);
}

function logStartupFailure(plistPath, error) {
  try {
    fs.mkdirSync(stateDir(), { recursive: true, mode: 0o700 });
    fs.appendFileSync(
      supervisorLogFile(path.basename(plistPath, '.plist')),
      `${new Date().toISOString()} cannot load ${plistPath}: ${error.message}\n`,
    );
  } catch {
    // the log is best effort
  }
}

async function bootout(label, failure) {
  const hash = labelHash(label);
  const record = readJob(hash);
  if (!record) throw new ExitError(3, `${failure}: 3: No such process`);
  const settings = plistSettings(record.job);
  if (isSameProcess(record.supervisor)) {
    process.kill(record.supervisor.pid, 'SIGTERM');
    await waitUntil(() => !isSameProcess(record.supervisor), (settings.exitTimeoutSeconds + 6) * 1000);
  }
  if (isSameProcess(record.program)) {
    signalGroup(record.program, 'SIGTERM');
    const gone = await waitUntil(() => !isSameProcess(record.program), settings.exitTimeoutSeconds * 1000);
    if (!gone) signalGroup(record.program, 'SIGKILL');
    await waitUntil(() => !isSameProcess(record.program), 2000);
  }
  removeJob(hash);
}

function labelOfPlist(plistPath) {
  try {
    return readPlistFile(path.resolve(plistPath)).Label;
  } catch {
    return path.basename(plistPath, '.plist');
  }
}

async function kickstart(label, kill) {
  const hash = labelHash(label);
  const record = await ensureSupervised(hash);
  if (!record) throw new ExitError(113, `Could not find service "${label}" in domain for port`);
  const running = isSameProcess(record.program);
  if (running && !kill) return;
  // Only the supervisor this manager started may be signalled; without it
  // nothing can start the program.
  if (!isSameProcess(record.supervisor)) {
    throw new ExitError(5, `Kickstart failed: 5: Input/output error (the supervisor of "${label}" could not be started)`);
  }
  const previous = running ? record.program.pid : null;
  process.kill(record.supervisor.pid, kill ? 'SIGUSR1' : 'SIGUSR2');
  const settings = plistSettings(record.job);
  await waitUntil(() => {
    const now = readJob(hash);
    return !now || (now.program && now.program.pid !== previous && isSameProcess(now.program));
  }, (settings.exitTimeoutSeconds + 5) * 1000);
}

function quoted(text) {
  return `"${String(text).replace(/\\/g, '\\\\').replace(/"/g, '\\"')}"`;
}

async function listOne(label) {
  const record = await ensureSupervised(labelHash(label));
  if (!record) throw new ExitError(113, `Could not find service "${label}" in domain for port`);
  const args = record.job.ProgramArguments;
  const lines = ['{', `\t"Label" = ${quoted(record.label)};`, '\t"OnDemand" = false;', `\t"LastExitStatus" = ${record.lastExitStatus ?? 0};`];
  if (isSameProcess(record.program)) lines.push(`\t"PID" = ${record.program.pid};`);
  lines.push(`\t"Program" = ${quoted(args[0])};`, '\t"ProgramArguments" = (');
  for (const arg of args) lines.push(`\t\t${quoted(arg)};`);
  lines.push('\t);', '};');
  return lines.join('\n');
}

async function listAll() {
  const rows = ['PID\tStatus\tLabel'];
  for (const { hash } of loadedJobs()) {
    const record = await ensureSupervised(hash);
    if (!record) continue;
    const pid = isSameProcess(record.program) ? String(record.program.pid) : '-';
    rows.push(`${pid}\t${record.lastExitStatus ?? 0}\t${record.label}`);
  }
  return rows.join('\n');
}

async function printService(target) {
  const label = parseServiceTarget(target);
  const uid = target.split('/')[1];
  const record = await ensureSupervised(labelHash(label));
  if (!record) throw new ExitError(113, `Could not find service "${label}" in domain for user gui: ${uid}`);
  const running = isSameProcess(record.program);
  const lines = [
    `${target} = {`,
    `\tactive count = ${running ? 1 : 0}`,
    `\tpath = ${record.plistPath}`,
    `\tstate = ${running ? 'running' : 'not running'}`,
    `\tprogram = ${record.job.ProgramArguments[0]}`,
  ];
  if (running) lines.push(`\tpid = ${record.program.pid}`);
  lines.push(`\tlast exit code = ${record.lastExitStatus ?? 0}`, '}');
  return lines.join('\n');
}

function withoutFlags(args) {
  return args.filter((arg) => !/^-[wFkp]+$/.test(arg));
}

async function command(argv) {
  const [verb, ...rest] = argv;
  switch (verb) {
    case 'list':
      return rest[0] ? listOne(rest[0]) : listAll();
    case 'print':
      return printService(rest[0]);
    case 'bootstrap':
      requireDomain(rest[0]);
      if (!rest[1]) throw new ExitError(64, 'Usage: launchctl bootstrap <domain-target> <service-path>');
      await bootstrap(rest[1], 'Bootstrap failed');
      return '';
    case 'bootout':
      if (rest.length >= 2) {
        requireDomain(rest[0]);
        await bootout(labelOfPlist(rest[1]), 'Boot-out failed');
      } else {
        await bootout(parseServiceTarget(rest[0]), 'Boot-out failed');
      }
      return '';
    case 'kickstart': {
      const kill = rest.some((arg) => /^-[kp]*k[kp]*$/.test(arg));
      await kickstart(parseServiceTarget(withoutFlags(rest)[0]), kill);
      return '';
    }
    case 'load': {
      const file = withoutFlags(rest)[0];
      if (!file) throw new ExitError(64, 'Usage: launchctl load <service-path>');
      await bootstrap(file, 'Load failed');
      return '';
    }
    case 'unload': {
      const file = withoutFlags(rest)[0];
      if (!file) throw new ExitError(64, 'Usage: launchctl unload <service-path>');
      await bootout(labelOfPlist(file), 'Unload failed');
      return '';
    }
    default:
      throw new ExitError(64, `Unrecognized subcommand: ${verb ?? ''}\nUsage: launchctl <list|print|bootstrap|bootout|kickstart|load|unload> ...`);
  }
}

async function main(argv) {
  if (argv[0] === '__supervise') {
    new Supervisor(argv[1]).run();
    return;
  }
  try {
    const output = await command(argv);
    if (output) process.stdout.write(`${output}\n`);
    process.exitCode = 0;
  } catch (error) {
    process.stderr.write(`${error.message}\n`);
    process.exitCode = error instanceof ExitError ? error.status : 1;
  }
}

await main(process.argv.slice(2));
