// The gateway's launch agent: writing its property list and driving the
// service manager found on PATH.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { CLI_PATH, CliError, SERVICE_LABEL, home, logsDir, orvaneDir, plistPath, writeFileAtomic } from './common.mjs';

function escapeXml(text) {
  return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

function environmentForService() {
  const env = { HOME: home(), PATH: process.env.PATH ?? '/usr/local/bin:/usr/bin:/bin', ORVANE_SERVICE_LABEL: SERVICE_LABEL };
  if (process.env.ORVANE_CONFIG_PATH) env.ORVANE_CONFIG_PATH = process.env.ORVANE_CONFIG_PATH;
  for (const [name, value] of Object.entries(process.env)) {
    if (name.startsWith('ORVANE_STANDIN_')) env[name] = value;
  }
  return env;
}

export function servicePlist() {
  const args = [process.execPath, fs.realpathSync(CLI_PATH), 'gateway', 'run'];
  const env = environmentForService();
  const lines = [
    '<?xml version="1.0" encoding="UTF-8"?>',
    '<plist version="1.0">',
    '<dict>',
    `  <key>Label</key><string>${SERVICE_LABEL}</string>`,
    '  <key>ProgramArguments</key>',
    '  <array>',
    ...args.map((arg) => `    <string>${escapeXml(arg)}</string>`),
    '  </array>',
    '  <key>RunAtLoad</key><true/>',
    '  <key>KeepAlive</key><true/>',
    '  <key>ThrottleInterval</key><integer>3</integer>',
    '  <key>ExitTimeOut</key><integer>5</integer>',
    `  <key>WorkingDirectory</key><string>${escapeXml(orvaneDir())}</string>`,
    `  <key>StandardOutPath</key><string>${escapeXml(path.join(logsDir(), 'gateway.log'))}</string>`,
    `  <key>StandardErrorPath</key><string>${escapeXml(path.join(logsDir(), 'gateway.err.log'))}</string>`,
    '  <key>EnvironmentVariables</key>',
    '  <dict>',
    ...Object.entries(env).map(([key, value]) => `    <key>${escapeXml(key)}</key><string>${escapeXml(value)}</string>`),
    '  </dict>',
    '</dict>',
    '</plist>',
  ];
  return `${lines.join('\n')}\n`;
}

export function writeServicePlist() {
  writeFileAtomic(plistPath(), servicePlist(), 0o644);
}

function findOnPath(program) {
  for (const dir of (process.env.PATH ?? '').split(':')) {
    if (!dir) continue;
    const candidate = path.join(dir, program);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      if (fs.statSync(candidate).isFile()) return candidate;
    } catch {
      // not here
    }
  }
  return null;
}

export function launchctl(...args) {
  const program = findOnPath('launchctl');
  if (!program) throw new CliError('launchctl not found on PATH');
  const result = spawnSync(program, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 60000 });
  return { status: result.status ?? 1, output: `${result.stdout ?? ''}${result.stderr ?? ''}`.trim() };
}

export function domain() {
  return `gui/${process.getuid()}`;
}

export function serviceTarget() {
  return `${domain()}/${SERVICE_LABEL}`;
}

// Loaded and the pid of its running program, from `launchctl list`.
export function serviceState() {
  const { status, output } = launchctl('list', SERVICE_LABEL);
  if (status !== 0) return { loaded: false, pid: null };
  const match = /"PID" = (\d+);/.exec(output);
  return { loaded: true, pid: match ? Number(match[1]) : null };
}
