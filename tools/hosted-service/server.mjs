#!/usr/bin/env node
// Stand-in for the hosted Quorvex account service: device-code sign-in,
// token refresh, profile and key billing, on loopback, with switches that
// let tests ask for each failure.
import { createServer as createHttpServer } from 'node:http';
import { randomBytes, createPrivateKey, sign } from 'node:crypto';
import { readFileSync, writeFileSync, renameSync, existsSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const BASE_MODELS = ['deepseek-v4-pro', 'deepseek-v4-flash', 'qwen3.6-flash', 'qwen3.6-plus', 'qwen3.7-plus', 'qwen3.7-max'];
const MAX_EXTRA_MODEL = 'kimi-k3';
const DEVICE_CODE_LIFETIME_MS = 600_000;

export function defaultConfig() {
  return {
    autoApproveAfterMs: 2000,
    accessTokenTtlSeconds: 3600,
    blockWhenOverBudget: false,
    user: { user_id: 'u_1001', nickname: 'Dev User', email: 'dev@example.test' },
    membership: { level: 'pro', expires_at: '2026-12-31T23:59:59Z', models: [], max_budget: 50, rpm_limit: 60, max_keys: 3 },
    keys: [{
      key_id: 'key_1', key_name: 'Default', key: 'sk-qvx-0123456789abcdef0123456789abcdef', key_alias: 'Main key',
      label: 'Zorvath', models: ['deepseek-v4-pro', 'qwen3.6-plus'], status: 1,
      spend: 12.34, max_budget: 50, budget_duration: '30d', rpm_limit: 60,
      created_at: '2026-01-01T00:00:00Z', updated_at: '2026-03-01 09:30:00', expires: '2026-12-31T23:59:59.000Z',
    }],
    failNext: [],
    delayMs: {},
    latestAppVersion: '1.0.0',
    latestAppNotes: 'Faster start-up, clearer gateway errors and smaller fixes.',
    // Folder with the archives named zorvath-<version>-linux-x64.tar.gz; without
    // one the feed's item has no enclosure.
    updateArchivesDir: null,
    // PKCS#8 PEM of the Ed25519 key the build made; without one enclosures are unsigned.
    updateSigningKeyPath: null,
    // Sends this many bytes of an archive, then holds the download open.
    updateDownloadStallAfterBytes: null,
  };
}

const FEED_NAMESPACE = 'urn:zorvath:update-feed';
const ARCHIVE_NAME = /^[A-Za-z0-9][A-Za-z0-9._-]*$/;

export function archiveFileName(version) {
  return `zorvath-${version}-linux-x64.tar.gz`;
}

function escapeXml(text) {
  return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' }[c]));
}

function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// Objects merge member by member; anything else (arrays included) replaces.
export function deepMerge(target, patch) {
  if (!isPlainObject(target) || !isPlainObject(patch)) return patch;
  const merged = { ...target };
  for (const [key, value] of Object.entries(patch)) {
    merged[key] = isPlainObject(value) && isPlainObject(target[key]) ? deepMerge(target[key], value) : value;
  }
  return merged;
}

function randomHex(bytes = 16) {
  return randomBytes(bytes).toString('hex');
}

function allowedModels(level) {
  return level === 'max' ? [...BASE_MODELS, MAX_EXTRA_MODEL] : [...BASE_MODELS];
}

function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
}

function maskKey(key) {
  return key.length <= 10 ? '…' : `${key.slice(0, 7)}…${key.slice(-4)}`;
}

function emptyTokenState() {
  return { accessTokens: {}, refreshTokens: {} };
}

export class HostedService {
  constructor({ config = {}, statePath = null, now = () => Date.now() } = {}) {
    this.now = now;
    this.statePath = statePath;
    this.baseConfig = deepMerge(defaultConfig(), config);
    this.config = structuredClone(this.baseConfig);
    this.devices = new Map();
    this.tokens = emptyTokenState();
    this.requestLog = [];
    this.inFlight = {};
    this.maxInFlight = {};
    this.loadState();
  }

  loadState() {
    if (!this.statePath || !existsSync(this.statePath)) return;
    try {
      const saved = JSON.parse(readFileSync(this.statePath, 'utf8'));
      if (isPlainObject(saved.config)) this.config = deepMerge(this.config, saved.config);
      if (isPlainObject(saved.tokens)) this.tokens = { ...emptyTokenState(), ...saved.tokens };
    } catch {
      // An unreadable state file starts the service fresh; it is rewritten on the next change.
    }
  }

  saveState() {
    if (!this.statePath) return;
    const temporary = `${this.statePath}.tmp`;
    writeFileSync(temporary, JSON.stringify({ config: this.config, tokens: this.tokens }, null, 2), { mode: 0o600 });
    renameSync(temporary, this.statePath);
  }

  reset() {
    this.config = structuredClone(this.baseConfig);
    this.devices.clear();
    this.tokens = emptyTokenState();
    this.requestLog = [];
    this.maxInFlight = {};
    this.saveState();
  }

  updateConfig(patch) {
    this.config = deepMerge(this.config, patch);
    this.saveState();
  }

  // Takes one use of a matching failNext entry, if any.
  takeFailure(path) {
    const entries = Array.isArray(this.config.failNext) ? this.config.failNext : [];
    const entry = entries.find((e) => e && e.path === path && (e.count ?? 1) > 0);
    if (!entry) return null;
    entry.count = (entry.count ?? 1) - 1;
    this.config.failNext = entries.filter((e) => (e.count ?? 1) > 0);
    return entry;
  }

  issueTokens() {
    const accessToken = `at_${randomHex()}`;
    const refreshToken = `rt_${randomHex()}`;
    const ttl = Number(this.config.accessTokenTtlSeconds) || 3600;
    this.tokens.accessTokens[accessToken] = this.now() + ttl * 1000;
    this.tokens.refreshTokens[refreshToken] = true;
    this.saveState();
    return { access_token: accessToken, refresh_token: refreshToken, expires_in: ttl };
  }

  isAccessTokenValid(token) {
    const expiresAt = this.tokens.accessTokens[token];
    return typeof expiresAt === 'number' && this.now() < expiresAt;
  }

  registerDevice() {
    const code = randomHex();
    this.devices.set(code, { createdAt: this.now(), status: 'pending' });
    return code;
  }

  setDeviceStatus(code, status) {
    const device = this.devices.get(code);
    if (!device || device.status !== 'pending') return false;
    device.status = status;
    return true;
  }

  pollDevice(code) {
    const device = this.devices.get(code);
    if (!device) return { status: 404, body: { status: 'not_found' } };
    const age = this.now() - device.createdAt;
    if (device.status === 'pending' && age >= DEVICE_CODE_LIFETIME_MS) device.status = 'expired';
    const autoApprove = Number(this.config.autoApproveAfterMs);
    if (device.status === 'pending' && autoApprove >= 0 && age >= autoApprove) device.status = 'approved';
    if (device.status === 'approved') {
      device.status = 'consumed';
      return {
        status: 200,
        body: { status: 'completed', ...this.issueTokens(), token_type: 'Bearer', user: this.config.user },
      };
    }
    return { status: 200, body: { status: device.status } };
  }

  refresh(refreshToken) {
    if (typeof refreshToken !== 'string' || !this.tokens.refreshTokens[refreshToken]) return null;
    delete this.tokens.refreshTokens[refreshToken];
    return this.issueTokens();
  }

  profile() {
    const answer = {};
    if (isPlainObject(this.config.user)) answer.user = this.config.user;
    if (isPlainObject(this.config.membership)) {
      const membership = { ...this.config.membership };
      if (!Array.isArray(membership.models) || membership.models.length === 0) membership.models = allowedModels(membership.level);
      answer.membership = membership;
    }
    if (Array.isArray(this.config.keys)) {
      answer.api_keys = this.config.keys.map((k) => {
        const entry = { key_id: k.key_id, key_name: k.key_name, key: this.servedKey(k), models: k.models ?? [], status: k.status ?? 0 };
        if (typeof k.label === 'string') entry.label = k.label;
        return entry;
      });
    }
    return answer;
  }

  servedKey(key) {
    const overBudget = typeof key.max_budget === 'number' && typeof key.spend === 'number' && key.spend >= key.max_budget;
    if (this.config.blockWhenOverBudget && overBudget) return String(key.key).replace(/^sk-qvx-/, 'sk-qvx-blocked-');
    return key.key;
  }

  billing() {
    const keys = (Array.isArray(this.config.keys) ? this.config.keys : []).map((k) => {
      const record = { ...k, key: maskKey(String(k.key ?? '')) };
      delete record.label;
      return record;
    });
    return { keys };
  }

  modelsFor(fullKey) {
    const keys = Array.isArray(this.config.keys) ? this.config.keys : [];
    if (!keys.some((k) => this.servedKey(k) === fullKey)) return null;
    const level = isPlainObject(this.config.membership) ? this.config.membership.level : 'max';
    return allowedModels(level).map((id) => ({ id, object: 'model', owned_by: 'quorvex' }));
  }

  // The archive a request names, or null for a name outside the archives folder.
  updateArchivePath(fileName) {
    const folder = this.config.updateArchivesDir;
    if (typeof folder !== 'string' || !ARCHIVE_NAME.test(fileName)) return null;
    const path = join(folder, fileName);
    return existsSync(path) && statSync(path).isFile() ? path : null;
  }

  enclosureFor(version, origin) {
    const fileName = archiveFileName(version);
    const path = this.updateArchivePath(fileName);
    if (!path) return '';
    const data = readFileSync(path);
    let signature = '';
    if (typeof this.config.updateSigningKeyPath === 'string') {
      const key = createPrivateKey(readFileSync(this.config.updateSigningKeyPath));
      signature = ` qvx:edSignature="${sign(null, data, key).toString('base64')}"`;
    }
    return `
      <enclosure url="${escapeXml(`${origin}/updates/${fileName}`)}" length="${data.length}"
                 type="application/octet-stream"${signature}/>`;
  }

  // One RSS item for latestAppVersion, the same for every region.
  appcast(origin, region) {
    const version = String(this.config.latestAppVersion);
    const build = version.split('.').join('');
    return `<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:qvx="${FEED_NAMESPACE}">
  <channel>
    <title>Zorvath updates${region ? ` (${region})` : ''}</title>
    <item>
      <title>Zorvath ${escapeXml(version)}</title>
      <pubDate>Tue, 01 Sep 2026 10:00:00 +0000</pubDate>
      <description>${escapeXml(this.config.latestAppNotes ?? '')}</description>
      <qvx:version>${escapeXml(build)}</qvx:version>
      <qvx:shortVersionString>${escapeXml(version)}</qvx:shortVersionString>${this.enclosureFor(version, origin)}
    </item>
  </channel>
</rss>
`;
  }
}

function sendJson(response, status, body) {
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  response.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8' });
  response.end(text);
}

function sendXml(response, xml) {
  response.writeHead(200, { 'Content-Type': 'application/rss+xml; charset=utf-8', 'Cache-Control': 'no-cache' });
  response.end(xml);
}

function sendArchive(service, response, path) {
  const data = readFileSync(path);
  const stallAfter = service.config.updateDownloadStallAfterBytes;
  response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': data.length });
  if (Number.isInteger(stallAfter) && stallAfter >= 0 && stallAfter < data.length) {
    // Held open until the client gives up (tests and screens of a running download).
    response.write(data.subarray(0, stallAfter));
    return;
  }
  response.end(data);
}

function sendHtml(response, status, html) {
  response.writeHead(status, { 'Content-Type': 'text/html; charset=utf-8' });
  response.end(`<!DOCTYPE html><html><head><meta charset="utf-8"><title>Quorvex</title></head><body>${html}</body></html>`);
}

function readBody(request) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    request.on('data', (chunk) => {
      size += chunk.length;
      if (size > 1_000_000) {
        reject(new Error('body too large'));
        request.destroy();
        return;
      }
      chunks.push(chunk);
    });
    request.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    request.on('error', reject);
  });
}

function bearerToken(request) {
  const header = request.headers.authorization ?? '';
  const match = /^Bearer (.+)$/.exec(header);
  return match ? match[1] : null;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function loginPage(service, code) {
  const device = service.devices.get(code);
  if (!device) return '<h1>Unknown sign-in code</h1>';
  const escaped = escapeHtml(code);
  return `<h1>Sign in to Quorvex</h1><p>Device code: <code>${escaped}</code></p><p>Status: ${escapeHtml(device.status)}</p>
<form method="post" action="/login/approve"><input type="hidden" name="code" value="${escaped}"><button>Approve</button></form>
<form method="post" action="/login/deny"><input type="hidden" name="code" value="${escaped}"><button>Deny</button></form>`;
}

function accountPage(service) {
  const user = service.config.user ?? {};
  const membership = service.config.membership;
  const rows = service.billing().keys.map((k) =>
    `<tr><td>${escapeHtml(k.key_alias ?? k.key_name ?? '')}</td><td><code>${escapeHtml(k.key)}</code></td><td>${escapeHtml(k.spend ?? 0)}</td><td>${escapeHtml(k.max_budget ?? '')}</td></tr>`).join('');
  return `<h1>Quorvex account</h1><p>${escapeHtml(user.nickname ?? '')} (${escapeHtml(user.email ?? '')})</p>
<p>Plan: ${membership ? escapeHtml(String(membership.level).toUpperCase()) : 'none'}</p>
<table><tr><th>Key</th><th></th><th>Spend</th><th>Budget</th></tr>${rows}</table>`;
}

const ROUTES = {
  'POST /api/auth/device-register': async (service, request, response, { json, origin }) => {
    if (json?.client_id !== 'quorvex-macos') return sendJson(response, 400, { error: 'invalid_client' });
    const code = service.registerDevice();
    sendJson(response, 200, { device_code: code, login_url: `${origin}/login?code=${code}`, expires_in: 600, interval: 5 });
  },
  'GET /api/auth/device-poll': async (service, request, response, { url }) => {
    const { status, body } = service.pollDevice(url.searchParams.get('device_code') ?? '');
    sendJson(response, status, body);
  },
  'POST /api/auth/refresh': async (service, request, response, { json }) => {
    const tokens = json?.client_id === 'quorvex-macos' ? service.refresh(json.refresh_token) : null;
    if (!tokens) return sendJson(response, 401, { error: 'invalid_grant' });
    sendJson(response, 200, tokens);
  },
  'GET /api/user/profile': async (service, request, response) => {
    if (!service.isAccessTokenValid(bearerToken(request))) return sendJson(response, 401, { error: 'unauthorized' });
    sendJson(response, 200, service.profile());
  },
  'GET /api/user/keys-billing': async (service, request, response) => {
    if (!service.isAccessTokenValid(bearerToken(request))) return sendJson(response, 401, { error: 'unauthorized' });
    sendJson(response, 200, service.billing());
  },
  'GET /v1/models': async (service, request, response) => {
    const models = service.modelsFor(bearerToken(request));
    if (!models) return sendJson(response, 401, { error: 'unauthorized' });
    sendJson(response, 200, { object: 'list', data: models });
  },
  'GET /login': async (service, request, response, { url }) => {
    sendHtml(response, 200, loginPage(service, url.searchParams.get('code') ?? ''));
  },
  'POST /login/approve': async (service, request, response, { form }) => {
    const ok = service.setDeviceStatus(form.get('code') ?? '', 'approved');
    sendHtml(response, ok ? 200 : 404, ok ? '<h1>Signed in. You can return to Zorvath.</h1>' : '<h1>Unknown sign-in code</h1>');
  },
  'POST /login/deny': async (service, request, response, { form }) => {
    const ok = service.setDeviceStatus(form.get('code') ?? '', 'denied');
    sendHtml(response, ok ? 200 : 404, ok ? '<h1>Sign-in denied.</h1>' : '<h1>Unknown sign-in code</h1>');
  },
  'GET /': async (service, request, response) => sendHtml(response, 200, accountPage(service)),
  'GET /updates/appcast.xml': async (service, request, response, { origin }) => sendXml(response, service.appcast(origin, null)),
  'GET /updates/appcast-cn.xml': async (service, request, response, { origin }) => sendXml(response, service.appcast(origin, 'CN')),
  'GET /updates/*': async (service, request, response, { url }) => {
    let fileName = '';
    try { fileName = decodeURIComponent(url.pathname.slice('/updates/'.length)); } catch { /* a malformed name is not found */ }
    const path = service.updateArchivePath(fileName);
    if (!path) return sendJson(response, 404, { error: 'not_found' });
    sendArchive(service, response, path);
  },
  'GET /__dev/state': async (service, request, response) => {
    sendJson(response, 200, {
      config: service.config,
      devices: Object.fromEntries(service.devices),
      requests: service.requestLog,
      maxInFlight: service.maxInFlight,
      accessTokens: Object.keys(service.tokens.accessTokens).length,
      refreshTokens: Object.keys(service.tokens.refreshTokens).length,
    });
  },
  'POST /__dev/config': async (service, request, response, { json }) => {
    if (!isPlainObject(json)) return sendJson(response, 400, { error: 'invalid_json' });
    service.updateConfig(json);
    sendJson(response, 200, service.config);
  },
  'POST /__dev/approve': async (service, request, response, { url }) => {
    const ok = service.setDeviceStatus(url.searchParams.get('code') ?? '', 'approved');
    sendJson(response, ok ? 200 : 404, ok ? { status: 'approved' } : { status: 'not_found' });
  },
  'POST /__dev/reset': async (service, request, response) => {
    service.reset();
    sendJson(response, 200, { status: 'reset' });
  },
  // Expires every access token at once, for tests of the refresh paths.
  'POST /__dev/expire-tokens': async (service, request, response) => {
    for (const token of Object.keys(service.tokens.accessTokens)) service.tokens.accessTokens[token] = 0;
    service.saveState();
    sendJson(response, 200, { status: 'expired' });
  },
};

const KNOWN_PATHS = new Set(Object.keys(ROUTES).map((route) => route.split(' ')[1]));

// Exact routes first; then the archives below /updates/.
function findHandler(method, pathname) {
  const exact = ROUTES[`${method} ${pathname}`];
  if (exact || KNOWN_PATHS.has(pathname)) return exact;
  if (pathname.startsWith('/updates/') && pathname.length > '/updates/'.length) return ROUTES[`${method} /updates/*`];
  return undefined;
}

function isKnownPath(pathname) {
  return KNOWN_PATHS.has(pathname) || pathname.startsWith('/updates/');
}

async function parseRequestBody(request, method) {
  if (method !== 'POST') return { ok: true };
  const text = await readBody(request);
  const type = request.headers['content-type'] ?? '';
  if (type.startsWith('application/x-www-form-urlencoded')) return { ok: true, form: new URLSearchParams(text) };
  if (text.trim() === '') return { ok: true, json: {} };
  try {
    return { ok: true, json: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

// Counts requests of a path that are open at once (tests of overlapping polls).
async function handle(service, request, response) {
  const path = new URL(request.url, 'http://127.0.0.1').pathname;
  service.inFlight[path] = (service.inFlight[path] ?? 0) + 1;
  service.maxInFlight[path] = Math.max(service.maxInFlight[path] ?? 0, service.inFlight[path]);
  try {
    await route(service, request, response);
  } finally {
    service.inFlight[path] -= 1;
  }
}

async function route(service, request, response) {
  const url = new URL(request.url, 'http://127.0.0.1');
  const origin = `http://${request.headers.host ?? '127.0.0.1'}`;
  const handler = findHandler(request.method, url.pathname);
  if (!url.pathname.startsWith('/__dev/')) service.requestLog.push({ method: request.method, path: url.pathname });
  if (!handler) {
    if (isKnownPath(url.pathname)) return sendJson(response, 405, { error: 'method_not_allowed' });
    return sendJson(response, 404, { error: 'not_found' });
  }
  const body = await parseRequestBody(request, request.method);
  if (!body.ok) return sendJson(response, 400, { error: 'invalid_json' });

  const delay = Number(service.config.delayMs?.[url.pathname] ?? 0);
  if (delay > 0) await sleep(delay);
  const failure = service.takeFailure(url.pathname);
  if (failure) {
    if (failure.body !== undefined) return sendJson(response, failure.status ?? 200, String(failure.body));
    return sendJson(response, failure.status ?? 500, { error: 'injected_failure' });
  }
  await handler(service, request, response, { url, origin, json: body.json, form: body.form ?? new URLSearchParams() });
}

// Starts the service on 127.0.0.1; port 0 picks a free one.
export function startHostedService({ port = 18790, config = {}, statePath = null } = {}) {
  const service = new HostedService({ config, statePath });
  const server = createHttpServer((request, response) => {
    handle(service, request, response).catch(() => {
      if (!response.headersSent) sendJson(response, 500, { error: 'internal' });
      else response.destroy();
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', reject);
      const { port: boundPort } = server.address();
      resolve({ server, service, port: boundPort, url: `http://127.0.0.1:${boundPort}` });
    });
  });
}

function parseArguments(argv) {
  const options = { port: 18790, configPath: null, statePath: null };
  for (let i = 0; i < argv.length; i += 1) {
    const value = argv[i + 1];
    if (argv[i] === '--port') options.port = Number(value);
    else if (argv[i] === '--config') options.configPath = value;
    else if (argv[i] === '--state') options.statePath = value;
    else throw new Error(`unknown argument: ${argv[i]}`);
    i += 1;
  }
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) throw new Error('--port needs a port number');
  return options;
}

async function main() {
  let options;
  let config;
  try {
    options = parseArguments(process.argv.slice(2));
    config = options.configPath ? JSON.parse(readFileSync(options.configPath, 'utf8')) : {};
  } catch (error) {
    process.stderr.write(`hosted-service: ${error.message}\nusage: server.mjs [--port 18790] [--config dev.json] [--state state.json]\n`);
    process.exit(2);
  }
  const { url } = await startHostedService({ port: options.port, config, statePath: options.statePath });
  process.stdout.write(`hosted-service listening on ${url}\n`);
  const stop = () => process.exit(0);
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) main();
