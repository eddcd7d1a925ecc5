// `orvane gateway …` commands that manage the gateway as a launch agent.
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import {
  CliError, SERVICE_LABEL, configPath, hasSafeRestart, hookFile, logsDir, plistPath, processCommandLine, readJsonFile,
  runtimeFile, version, waitUntil,
} from './common.mjs';
import { gatewayPort, gatewayToken, loadConfig } from './config.mjs';
import { domain, launchctl, serviceState, serviceTarget, writeServicePlist } from './launchd.mjs';

const START_WAIT_MS = 10000;

function configuredPort() {
  return gatewayPort(loadConfig().value);
}

export function isListening(port) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port });
    const done = (result) => {
      socket.destroy();
      resolve(result);
    };
    socket.once('connect', () => done(true));
    socket.once('error', () => done(false));
    socket.setTimeout(1000, () => done(false));
  });
}

async function adminRequest(method, pathname) {
  const token = gatewayToken(loadConfig().value);
  const headers = token ? { Authorization: `Bearer ${token}` } : {};
  try {
    const response = await fetch(`http://127.0.0.1:${configuredPort()}${pathname}`, { method, headers, signal: AbortSignal.timeout(5000) });
    return { status: response.status, body: await response.json() };
  } catch {
    return null;
  }
}

async function gatewayPid() {
  const answer = await adminRequest('GET', '/__standin/admin/status');
  return answer?.status === 200 ? answer.body.pid : null;
}

function errLog() {
  return path.join(logsDir(), 'gateway.err.log');
}

async function waitForListener(port, previousPid = null) {
  const ready = await waitUntil(async () => {
    if (!(await isListening(port))) return false;
    const pid = await gatewayPid();
    return pid !== null && pid !== previousPid;
  }, START_WAIT_MS, 100);
  if (!ready) throw new CliError(`Gateway did not start listening within 10s; see ${errLog()}`);
  return gatewayPid();
}

// Test hook H/standin/gateway-install.json {"failForVersions": ["2026.7.2"]}:
// installing with a named core version fails before anything is touched.
function refuseInstallByHook() {
  const failing = readJsonFile(hookFile('gateway-install.json'))?.failForVersions;
  if (Array.isArray(failing) && failing.includes(version())) {
    throw new CliError(`gateway install refused for version ${version()} by the stand-in hook`);
  }
}

export async function install({ force }) {
  refuseInstallByHook();
  const plist = plistPath();
  const exists = fs.existsSync(plist);
  if (force || !exists) writeServicePlist();
  fs.mkdirSync(logsDir(), { recursive: true });
  launchctl('bootout', serviceTarget());
  const boot = launchctl('bootstrap', domain(), plist);
  if (boot.status !== 0) throw new CliError(`launchctl bootstrap failed: ${boot.output}`);
  const port = configuredPort();
  const pid = await waitForListener(port);
  return [
    `Installed LaunchAgent ${plist}`,
    `Started ${SERVICE_LABEL} (pid ${pid})`,
    `Gateway listening on ws://127.0.0.1:${port}`,
  ];
}

export function uninstall() {
  launchctl('bootout', serviceTarget());
  fs.rmSync(plistPath(), { force: true });
  return [`Removed LaunchAgent ${plistPath()}`];
}

function requireInstalled() {
  if (!fs.existsSync(plistPath())) throw new CliError('Gateway service is not installed; run "orvane gateway install"');
}

export async function start() {
  requireInstalled();
  const state = serviceState();
  const port = configuredPort();
  if (state.pid && (await isListening(port))) return [`Gateway already running (pid ${state.pid})`];
  if (state.loaded) launchctl('kickstart', serviceTarget());
  else launchctl('bootstrap', domain(), plistPath());
  const pid = await waitForListener(port);
  return [`Started ${SERVICE_LABEL} (pid ${pid})`];
}

export async function restart() {
  requireInstalled();
  const state = serviceState();
  const previous = await gatewayPid();
  if (state.loaded) launchctl('kickstart', '-k', serviceTarget());
  else launchctl('bootstrap', domain(), plistPath());
  const pid = await waitForListener(configuredPort(), previous);
  return [`Restarted ${SERVICE_LABEL} (pid ${pid})`];
}

// A gateway started by hand (not by the service manager) is stopped too, but
// only when the runtime file names a process that really is our gateway.
function stopUnmanaged() {
  const runtime = readJsonFile(runtimeFile());
  const pid = runtime?.pid;
  if (!Number.isInteger(pid) || pid === process.pid) return false;
  const args = processCommandLine(pid);
  const isGateway = args.some((arg) => arg.endsWith('orvane.mjs')) && args.includes('gateway') && args.includes('run');
  if (!isGateway) return false;
  try {
    process.kill(pid, 'SIGTERM');
    return true;
  } catch {
    return false;
  }
}

export async function stop() {
  const state = serviceState();
  if (state.loaded) launchctl('bootout', serviceTarget());
  const unmanaged = stopUnmanaged();
  const port = configuredPort();
  await waitUntil(async () => !(await isListening(port)), 5000, 100);
  return [state.loaded || unmanaged ? `Stopped ${SERVICE_LABEL}` : 'Gateway service was not running'];
}

function formatUptime(ms) {
  const total = Math.floor(ms / 1000);
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const seconds = total % 60;
  return hours > 0 ? `${hours}h${minutes}m${seconds}s` : `${minutes}m${seconds}s`;
}

export async function status() {
  const port = configuredPort();
  const installed = fs.existsSync(plistPath());
  const state = serviceState();
  let service = 'LaunchAgent not installed';
  if (state.loaded) service = state.pid ? `LaunchAgent loaded, pid ${state.pid}` : 'LaunchAgent loaded, not running';
  else if (installed) service = 'LaunchAgent installed, not loaded';
  const listening = await isListening(port);
  const admin = listening ? await adminRequest('GET', '/__standin/admin/status') : null;
  const runtime = admin?.status === 200 ? `running, uptime ${formatUptime(admin.body.uptimeMs)}` : listening ? 'running' : 'stopped';
  return [
    `Service: ${SERVICE_LABEL} (${service})`,
    `Runtime: ${runtime}`,
    `Listening: ${listening ? `127.0.0.1:${port}` : 'no'}`,
    `Dashboard: http://127.0.0.1:${port}/`,
    `Config: ${configPath()}`,
  ];
}

export async function safeRestart() {
  const answer = await adminRequest('POST', '/__standin/admin/restart?safe=1');
  if (!answer || answer.status !== 200) throw new CliError('gateway is not running');
  return [JSON.stringify(answer.body, null, 2)];
}

export function restartHelp() {
  const lines = ['Usage: orvane gateway restart [options]', '', 'Restart the gateway service.', '', 'Options:'];
  if (hasSafeRestart()) {
    lines.push(
      '  --safe      Restart only when no work is active. Active runs are waited for',
      '              as long as gateway.reload.deferralTimeoutMs allows (0 = wait',
      '              indefinitely); a second request while one is pending is coalesced.',
    );
  }
  lines.push('  --json      Print the result as JSON.', '  -h, --help  Show this help.');
  return lines;
}
