import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startHostedService, deepMerge } from '../server.mjs';

let running;

async function call(method, path, { body, token, raw } = {}) {
  const headers = {};
  if (token) headers.Authorization = `Bearer ${token}`;
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  const response = await fetch(`${running.url}${path}`, {
    method,
    headers,
    body: raw ?? (body === undefined ? undefined : JSON.stringify(body)),
  });
  const text = await response.text();
  let json = null;
  try { json = JSON.parse(text); } catch { /* not every answer is JSON */ }
  return { status: response.status, json, text, type: response.headers.get('content-type') };
}

const register = () => call('POST', '/api/auth/device-register', { body: { client_id: 'quorvex-macos', app_version: '1', language: 'en', os_version: 'x', device_model: 'y' } });
const poll = (code) => call('GET', `/api/auth/device-poll?device_code=${encodeURIComponent(code)}`);
const setConfig = (patch) => call('POST', '/__dev/config', { body: patch });

async function signIn() {
  await setConfig({ autoApproveAfterMs: 0 });
  const { json } = await register();
  return (await poll(json.device_code)).json;
}

before(async () => { running = await startHostedService({ port: 0 }); });
after(() => running.server.close());
beforeEach(() => call('POST', '/__dev/reset'));

test('device sign-in: pending until approved, completed once, then consumed', async () => {
  await setConfig({ autoApproveAfterMs: -1 });
  const registered = await register();
  assert.equal(registered.status, 200);
  assert.match(registered.json.device_code, /^[0-9a-f]{32}$/);
  assert.equal(registered.json.login_url, `${running.url}/login?code=${registered.json.device_code}`);
  assert.equal(registered.type, 'application/json; charset=utf-8');

  assert.deepEqual((await poll(registered.json.device_code)).json, { status: 'pending' });
  const page = await call('GET', `/login?code=${registered.json.device_code}`);
  assert.match(page.text, /^<!DOCTYPE html>/);
  assert.match(page.text, /Approve/);

  assert.equal((await call('POST', `/__dev/approve?code=${registered.json.device_code}`)).status, 200);
  const completed = (await poll(registered.json.device_code)).json;
  assert.equal(completed.status, 'completed');
  assert.match(completed.access_token, /^at_[0-9a-f]{32}$/);
  assert.match(completed.refresh_token, /^rt_[0-9a-f]{32}$/);
  assert.equal(completed.expires_in, 3600);
  assert.deepEqual(completed.user, { nickname: 'Dev User', user_id: 'u_1001', email: 'dev@example.test' });
  assert.deepEqual((await poll(registered.json.device_code)).json, { status: 'consumed' });
});

test('login page form approves and denies', async () => {
  await setConfig({ autoApproveAfterMs: -1 });
  const code = (await register()).json.device_code;
  const response = await fetch(`${running.url}/login/deny`, {
    method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body: `code=${code}`,
  });
  assert.equal(response.status, 200);
  assert.deepEqual((await poll(code)).json, { status: 'denied' });
});

test('registration and poll errors', async () => {
  assert.deepEqual((await call('POST', '/api/auth/device-register', { body: { client_id: 'other' } })).json, { error: 'invalid_client' });
  const unknown = await poll('0'.repeat(32));
  assert.equal(unknown.status, 404);
  assert.deepEqual(unknown.json, { status: 'not_found' });
  const badJson = await call('POST', '/api/auth/device-register', { raw: '{nope', body: undefined });
  assert.equal(badJson.status, 400);
  assert.deepEqual(badJson.json, { error: 'invalid_json' });
  assert.deepEqual((await call('GET', '/api/auth/device-register')).json, { error: 'method_not_allowed' });
  assert.deepEqual((await call('GET', '/nowhere')).json, { error: 'not_found' });
});

test('refresh rotates both tokens and the old refresh token stops working', async () => {
  const first = await signIn();
  const refreshed = await call('POST', '/api/auth/refresh', { body: { client_id: 'quorvex-macos', refresh_token: first.refresh_token } });
  assert.equal(refreshed.status, 200);
  assert.notEqual(refreshed.json.refresh_token, first.refresh_token);
  assert.notEqual(refreshed.json.access_token, first.access_token);
  const again = await call('POST', '/api/auth/refresh', { body: { client_id: 'quorvex-macos', refresh_token: first.refresh_token } });
  assert.equal(again.status, 401);
  assert.deepEqual(again.json, { error: 'invalid_grant' });
});

test('profile: plan with the allowed models filled in, full keys; 401 without a valid token', async () => {
  const { access_token: token } = await signIn();
  const profile = await call('GET', '/api/user/profile', { token });
  assert.equal(profile.status, 200);
  assert.equal(profile.json.membership.level, 'pro');
  assert.deepEqual(profile.json.membership.models,
    ['deepseek-v4-pro', 'deepseek-v4-flash', 'qwen3.6-flash', 'qwen3.6-plus', 'qwen3.7-plus', 'qwen3.7-max']);
  assert.equal(profile.json.api_keys[0].key, 'sk-qvx-0123456789abcdef0123456789abcdef');
  assert.equal(profile.json.api_keys[0].status, 1);

  await setConfig({ membership: { level: 'max' } });
  assert.equal((await call('GET', '/api/user/profile', { token })).json.membership.models.at(-1), 'kimi-k3');

  await setConfig({ membership: null, keys: [] });
  const bare = (await call('GET', '/api/user/profile', { token })).json;
  assert.equal('membership' in bare, false);
  assert.deepEqual(bare.api_keys, []);

  assert.equal((await call('GET', '/api/user/profile')).status, 401);
  assert.equal((await call('GET', '/api/user/profile', { token: 'at_unknown' })).status, 401);
  await call('POST', '/__dev/expire-tokens');
  assert.deepEqual((await call('GET', '/api/user/profile', { token })).json, { error: 'unauthorized' });
});

test('billing masks keys and keeps the dates as configured', async () => {
  const { access_token: token } = await signIn();
  const billing = await call('GET', '/api/user/keys-billing', { token });
  assert.equal(billing.status, 200);
  const [record] = billing.json.keys;
  assert.equal(record.key, 'sk-qvx-…cdef');
  assert.equal(record.spend, 12.34);
  assert.equal(record.updated_at, '2026-03-01 09:30:00');
  assert.equal(billing.text.includes('0123456789abcdef0123456789abcdef'), false);
});

test('over-budget keys are handed out blocked when asked', async () => {
  await setConfig({ blockWhenOverBudget: true, keys: [{ key_id: 'k', key_name: 'n', key: 'sk-qvx-abc', spend: 50, max_budget: 50, status: 1, models: ['qwen3.6-plus'] }] });
  const { access_token: token } = await signIn();
  assert.equal((await call('GET', '/api/user/profile', { token })).json.api_keys[0].key, 'sk-qvx-blocked-abc');
});

test('models list for a known full key only', async () => {
  const models = await call('GET', '/v1/models', { token: 'sk-qvx-0123456789abcdef0123456789abcdef' });
  assert.equal(models.status, 200);
  assert.equal(models.json.data[0].owned_by, 'quorvex');
  assert.equal((await call('GET', '/v1/models', { token: 'sk-other' })).status, 401);
});

test('failNext answers the next requests of a path with a status or a bad body', async () => {
  const { access_token: token } = await signIn();
  await setConfig({ failNext: [{ path: '/api/user/profile', status: 503, count: 2 }, { path: '/api/user/keys-billing', status: 200, body: 'not json' }] });
  assert.equal((await call('GET', '/api/user/profile', { token })).status, 503);
  assert.equal((await call('GET', '/api/user/profile', { token })).status, 503);
  assert.equal((await call('GET', '/api/user/profile', { token })).status, 200);
  const bad = await call('GET', '/api/user/keys-billing', { token });
  assert.equal(bad.status, 200);
  assert.equal(bad.text, 'not json');
});

test('delayMs slows one path', async () => {
  await setConfig({ delayMs: { '/api/auth/device-register': 150 } });
  const started = Date.now();
  await register();
  assert.ok(Date.now() - started >= 140);
});

test('device codes expire after 600 s', async () => {
  let clock = 1_000_000;
  const local = await startHostedService({ port: 0, config: { autoApproveAfterMs: -1 } });
  local.service.now = () => clock;
  try {
    const code = local.service.registerDevice();
    clock += 600_000;
    assert.deepEqual(local.service.pollDevice(code).body, { status: 'expired' });
  } finally {
    local.server.close();
  }
});

test('state file keeps config and tokens across restarts, owner-only', async () => {
  const statePath = join(mkdtempSync(join(tmpdir(), 'hosted-')), 'state.json');
  const first = await startHostedService({ port: 0, statePath });
  first.service.updateConfig({ membership: { level: 'max' } });
  const tokens = first.service.issueTokens();
  first.server.close();
  assert.equal(statSync(statePath).mode & 0o777, 0o600);

  const second = await startHostedService({ port: 0, statePath });
  try {
    assert.equal(second.service.config.membership.level, 'max');
    assert.equal(second.service.isAccessTokenValid(tokens.access_token), true);
  } finally {
    second.server.close();
  }

  writeFileSync(statePath, '{broken');
  const third = await startHostedService({ port: 0, statePath });
  assert.equal(third.service.config.membership.level, 'pro');
  third.server.close();
  assert.ok(readFileSync(statePath, 'utf8').includes('{broken'));
});

test('deepMerge merges objects and replaces arrays and null', () => {
  assert.deepEqual(deepMerge({ a: { b: 1, c: 2 }, l: [1, 2] }, { a: { c: 3 }, l: [9] }), { a: { b: 1, c: 3 }, l: [9] });
  assert.deepEqual(deepMerge({ m: { level: 'pro' } }, { m: null }), { m: null });
});
