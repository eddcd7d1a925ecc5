// The gateway process: HTTP and WebSocket on loopback, in the foreground.
import fs from 'node:fs';
import http from 'node:http';
import { WebSocketServer } from 'ws';
import { logLine, orvanePath, readHook, runtimeFile, version, writeJsonAtomic } from '../common.mjs';
import { gatewayPort, gatewayToken, invalidBox, loadConfig, validateConfig, valueAt } from '../config.mjs';
import { seedDefaultWorkspace } from '../workspace.mjs';
import { Connection } from './connection.mjs';
import { createMethods } from './methods.mjs';
import { RunManager } from './runs.mjs';

const PING_INTERVAL_MS = 30000;
const SILENT_LIMIT_MS = 60000;
const MAX_PAYLOAD = 32 * 1024 * 1024;

function causeLine(tag, message) {
  const line = logLine(tag, 'error', message);
  process.stderr.write(`${line}\n`);
  process.stdout.write(`${line}\n`);
}

function refuse(lines, status) {
  for (const line of lines) process.stderr.write(`${line}\n`);
  process.exit(status);
}

class Gateway {
  constructor(port) {
    this.port = port;
    this.version = version();
    this.startedAt = Date.now();
    this.connections = new Set();
    this.cachedConfig = loadConfig().value;
    this.runs = new RunManager(this);
    this.methods = createMethods(this);
    this.restartPending = false;
    this.stopping = false;
  }

  log(level, message, tag = 'gateway') {
    process.stdout.write(`${logLine(tag, level, message)}\n`);
  }

  // Read at every use, so a changed token or provider applies to the very
  // next connect or run; a file that turned invalid keeps the last good one.
  config() {
    const config = loadConfig();
    if (config.parseError || validateConfig(config).length > 0) return this.cachedConfig;
    this.cachedConfig = config.value;
    return config.value;
  }

  watchPort() {
    const before = gatewayPort(this.cachedConfig);
    const after = gatewayPort(this.config());
    if (after !== before && after !== this.port) this.log('info', `gateway.port changed to ${after}; restart to apply`);
  }

  uptimeMs() {
    return Math.round(process.uptime() * 1000);
  }

  connectionCount() {
    return this.connections.size;
  }

  forget(connection) {
    this.connections.delete(connection);
  }

  broadcast(event, payload) {
    for (const connection of this.connections) connection.sendEvent(event, payload);
  }

  dropSockets() {
    for (const connection of this.connections) connection.socket.terminate();
  }

  async start() {
    this.server = http.createServer((request, response) => this.onHttp(request, response));
    this.wss = new WebSocketServer({ noServer: true, maxPayload: MAX_PAYLOAD });
    this.server.on('upgrade', (request, socket, head) => this.onUpgrade(request, socket, head));
    await new Promise((resolve) => {
      this.server.once('error', (error) => {
        const reason = error.code === 'EADDRINUSE' ? 'address already in use' : error.message;
        causeLine('gateway', `Failed to bind 127.0.0.1:${this.port}: ${reason}`);
        process.exit(1);
      });
      this.server.listen(this.port, '127.0.0.1', resolve);
    });
    writeJsonAtomic(runtimeFile(), { pid: process.pid, port: this.port, startedAt: new Date(this.startedAt).toISOString(), version: this.version });
    this.log('info', `listening on ws://127.0.0.1:${this.port}`);
    this.pingTimer = setInterval(() => this.heartbeat(), PING_INTERVAL_MS);
    this.configTimer = setInterval(() => this.watchPort(), 1000);
    for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => this.shutdown(0));
    // One bad request or file must not take the gateway down for every client.
    process.on('uncaughtException', (error) => this.log('warn', `unexpected problem: ${error?.stack ?? error}`));
    process.on('unhandledRejection', (error) => this.log('warn', `unexpected problem: ${error?.stack ?? error}`));
  }

  heartbeat() {
    const now = Date.now();
    for (const connection of this.connections) {
      if (now - connection.lastSeen > SILENT_LIMIT_MS) connection.socket.terminate();
      else connection.socket.ping();
    }
  }

  onUpgrade(request, socket, head) {
    const origin = request.headers.origin;
    const allowed = [undefined, `http://127.0.0.1:${this.port}`, `http://localhost:${this.port}`];
    if (!allowed.includes(origin)) {
      socket.end('HTTP/1.1 403 Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
      return;
    }
    this.wss.handleUpgrade(request, socket, head, (ws) => {
      if (this.stopping) {
        ws.close(1001, 'shutting down');
        return;
      }
      this.connections.add(new Connection(this, ws));
    });
  }

  adminAllowed(request) {
    const token = gatewayToken(this.config());
    return !token || request.headers.authorization === `Bearer ${token}`;
  }

  onHttp(request, response) {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    const send = (status, body, type = 'application/json; charset=utf-8') => {
      response.writeHead(status, { 'Content-Type': type });
      response.end(typeof body === 'string' ? body : JSON.stringify(body));
    };
    if (url.pathname === '/health' && request.method === 'GET') {
      send(200, { ok: true, status: 'live', version: this.version, uptimeMs: this.uptimeMs() });
    } else if (url.pathname === '/' && request.method === 'GET') {
      send(200, this.statusPage(), 'text/html; charset=utf-8');
    } else if (url.pathname.startsWith('/__standin/admin/')) {
      if (!this.adminAllowed(request)) send(401, { ok: false, message: 'unauthorized' });
      else if (url.pathname === '/__standin/admin/status' && request.method === 'GET') send(200, { pid: process.pid, uptimeMs: this.uptimeMs(), counts: this.activityCounts() });
      else if (url.pathname === '/__standin/admin/restart' && request.method === 'POST') send(200, this.requestRestart(url.searchParams.get('safe') === '1'));
      else send(404, { ok: false, message: 'not found' });
    } else {
      send(404, { ok: false, message: 'not found' });
    }
  }

  statusPage() {
    return `<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Orvane gateway</title></head><body>`
      + `<h1>Orvane gateway</h1><p>Version ${this.version}, listening on 127.0.0.1:${this.port}, `
      + `${this.connections.size} client(s) connected, ${this.runs.activeCount()} run(s) active.</p></body></html>\n`;
  }

  activityCounts() {
    const counts = { queueSize: this.runs.queuedCount(), pendingReplies: 0, embeddedRuns: this.runs.runningCount(), cronRuns: 0, activeTasks: 0 };
    counts.totalActive = counts.queueSize + counts.pendingReplies + counts.embeddedRuns + counts.cronRuns + counts.activeTasks;
    return counts;
  }

  requestRestart() {
    const counts = this.activityCounts();
    const busy = counts.totalActive > 0;
    const summary = busy ? `${counts.totalActive} embedded run${counts.totalActive === 1 ? '' : 's'} active` : 'no active work';
    const preflight = { safe: !busy, counts, summary };
    if (readHook('gateway.json').safeRestart?.ok === false) {
      return { ok: false, result: 'deferred', message: 'Restart was not accepted', preflight };
    }
    if (this.restartPending) return { ok: true, result: 'coalesced', message: 'A restart is already pending', preflight };
    this.restartPending = true;
    if (!busy) {
      setTimeout(() => this.shutdown(0), 500);
      return { ok: true, result: 'scheduled', message: 'Restart scheduled', preflight };
    }
    this.deferRestart();
    return { ok: true, result: 'deferred', message: `Restart deferred until ${counts.totalActive} active runs finish`, preflight };
  }

  deferRestart() {
    const limit = valueAt(this.config(), 'gateway.reload.deferralTimeoutMs');
    const deadline = Number.isFinite(limit) && limit > 0 ? Date.now() + limit : Infinity;
    const timer = setInterval(() => {
      if (this.runs.activeCount() === 0 || Date.now() >= deadline) {
        clearInterval(timer);
        this.log('info', 'restarting after deferred restart request');
        this.shutdown(0);
      }
    }, 100);
  }

  // Ends at once without cleaning up runs: what a crash would leave behind.
  abruptExit() {
    this.removeRuntimeFile();
    process.exit(1);
  }

  removeRuntimeFile() {
    try {
      const current = JSON.parse(fs.readFileSync(runtimeFile(), 'utf8'));
      if (current.pid === process.pid) fs.rmSync(runtimeFile(), { force: true });
    } catch {
      // nothing to remove
    }
  }

  shutdown(status) {
    if (this.stopping) return;
    this.stopping = true;
    this.log('info', 'shutting down');
    this.runs.interruptAll('Gateway is shutting down; the run was interrupted.');
    for (const connection of this.connections) connection.socket.close(1001, 'gateway shutting down');
    this.server.close();
    this.removeRuntimeFile();
    setTimeout(() => {
      for (const connection of this.connections) connection.socket.terminate();
      process.exit(status);
    }, 150).unref();
  }
}

export async function runGateway(portOption) {
  const config = loadConfig();
  const problems = validateConfig(config);
  if (problems.length > 0) {
    causeLine('config', `Invalid config at ${config.path}: ${problems[0].path}: ${problems[0].problem}`);
    refuse(invalidBox(config, problems), 78);
  }
  const mode = valueAt(config.value, 'gateway.mode');
  if (mode !== undefined && mode !== 'local') {
    causeLine('gateway', `Refusing to start the local gateway: gateway.mode is ${JSON.stringify(mode)}`);
    process.exit(78);
  }
  const port = portOption ?? gatewayPort(config.value);
  const gateway = new Gateway(port);
  gateway.log('info', `starting (version ${gateway.version}, pid ${process.pid}, node ${process.version})`);
  seedDefaultWorkspace(config.value);
  fs.mkdirSync(orvanePath('logs'), { recursive: true });
  await gateway.start();
  return gateway;
}
