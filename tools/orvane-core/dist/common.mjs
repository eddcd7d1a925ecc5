// Paths, version, time and file helpers shared by the CLI and the gateway.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const PACKAGE_DIR = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
export const CLI_PATH = path.join(PACKAGE_DIR, 'orvane.mjs');
export const SERVICE_LABEL = 'ai.orvane.gateway';
export const DEFAULT_PORT = 18789;

export class CliError extends Error {
  // A bare error is printed as it is, without the "Error: " prefix; `lower`
  // spells the prefix the way the argument parser of the real CLI does.
  constructor(message, status = 1, { bare = false, lower = false } = {}) {
    super(message);
    this.status = status;
    this.bare = bare;
    this.lower = lower;
  }
}

export function version() {
  if (process.env.ORVANE_STANDIN_VERSION) return process.env.ORVANE_STANDIN_VERSION;
  return JSON.parse(fs.readFileSync(path.join(PACKAGE_DIR, 'package.json'), 'utf8')).version;
}

function versionNumbers(text) {
  return text.split(/[.-]/).map((part) => Number.parseInt(part, 10) || 0);
}

export function versionAtLeast(text, minimum) {
  const a = versionNumbers(text);
  const b = versionNumbers(minimum);
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const x = a[i] ?? 0;
    const y = b[i] ?? 0;
    if (x !== y) return x > y;
  }
  return true;
}

// Features that only cores from this version on know.
export function hasSafeRestart() {
  return versionAtLeast(version(), '2026.7.1-2');
}

export function home() {
  return process.env.HOME || os.homedir();
}

export function orvaneDir() {
  return path.join(home(), '.orvane');
}

export function orvanePath(...parts) {
  return path.join(orvaneDir(), ...parts);
}

export function configPath() {
  return process.env.ORVANE_CONFIG_PATH || orvanePath('orvane.json');
}

export function standinDir() {
  return process.env.ORVANE_STANDIN_DIR || orvanePath('standin');
}

export function plistPath() {
  return path.join(home(), 'Library', 'LaunchAgents', `${SERVICE_LABEL}.plist`);
}

export function logsDir() {
  return orvanePath('logs');
}

export function runtimeFile() {
  return orvanePath('run', 'gateway.json');
}

export function isoNow(ms = Date.now()) {
  return new Date(ms).toISOString();
}

export function logLine(tag, level, message) {
  return `[${isoNow()}] [${tag}] ${level}: ${message}`;
}

export function readJsonFile(file) {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch {
    return null;
  }
}

// Temporary file in the same folder, then rename: readers never see half a file.
// An existing file keeps its mode unless `exactMode` asks for the given one.
export function writeFileAtomic(file, text, mode, { exactMode = false } = {}) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  let keepMode = mode;
  try {
    if (!exactMode) keepMode = fs.statSync(file).mode & 0o777;
  } catch {
    // new file: the given mode applies
  }
  const temp = path.join(path.dirname(file), `.${path.basename(file)}.${process.pid}.${Date.now()}.tmp`);
  try {
    fs.writeFileSync(temp, text, { mode: keepMode ?? 0o644 });
    if (keepMode !== undefined) fs.chmodSync(temp, keepMode);
    fs.renameSync(temp, file);
  } catch (error) {
    fs.rmSync(temp, { force: true });
    throw error;
  }
}

export function writeJsonAtomic(file, value, mode, options) {
  writeFileAtomic(file, `${JSON.stringify(value, null, 2)}\n`, mode, options);
}

export function isProcessAlive(pid) {
  if (!Number.isInteger(pid) || pid <= 0) return false;
  try {
    process.kill(pid, 0);
  } catch (error) {
    if (error.code !== 'EPERM') return false;
  }
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const state = stat.slice(stat.lastIndexOf(')') + 2)[0];
    return state !== 'Z' && state !== 'X';
  } catch {
    return true;
  }
}

export function processCommandLine(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').filter(Boolean);
  } catch {
    return [];
  }
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export async function waitUntil(predicate, timeoutMs, stepMs = 100) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await predicate()) return true;
    if (Date.now() >= deadline) return false;
    await sleep(stepMs);
  }
}

export function hookFile(name) {
  return path.join(standinDir(), name);
}

export function readHook(name) {
  return readJsonFile(hookFile(name)) ?? {};
}
