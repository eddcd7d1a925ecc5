import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { connectedClient } from './client.mjs';
import { freePort, orvane, startGateway, tempHome, writeConfig } from './helpers.mjs';

async function busyGateway(t, config = {}) {
  const home = tempHome(t);
  const port = await freePort();
  writeConfig(home, { gateway: { port, auth: { token: 'tok' }, ...config } });
  const gateway = await startGateway(t, home, { port });
  const client = await connectedClient(t, port, { token: 'tok' });
  return { home, gateway, client };
}

async function hang(client, sessionKey) {
  const runId = randomUUID().toUpperCase();
  await client.request('chat.send', { sessionKey, idempotencyKey: runId, message: 'standin: hang' });
  await client.next((frame) => frame.payload?.runId === runId && frame.payload.state === 'delta');
  return runId;
}

function safeRestart(home) {
  const result = orvane(home, ['gateway', 'restart', '--safe', '--json']);
  assert.equal(result.status, 0, result.output);
  return JSON.parse(result.stdout);
}

test('a safe restart waits for active runs and coalesces repeated requests', async (t) => {
  const { home, gateway, client } = await busyGateway(t, { reload: { deferralTimeoutMs: 0 } });
  const key = `agent:main:${randomUUID()}`;
  const runId = await hang(client, key);
  const first = safeRestart(home);
  assert.equal(first.ok, true);
  assert.equal(first.result, 'deferred');
  assert.equal(first.preflight.safe, false);
  assert.deepEqual(first.preflight.counts, { queueSize: 0, pendingReplies: 0, embeddedRuns: 1, cronRuns: 0, activeTasks: 0, totalActive: 1 });
  assert.equal(safeRestart(home).result, 'coalesced');
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(gateway.child.exitCode, null, 'deferral 0 waits as long as the run lasts');
  await client.request('chat.abort', { sessionKey: key, runId });
  const exit = await gateway.exited;
  assert.equal(exit.code, 0);
});

test('a deferral time-out bounds the wait, and the hook can refuse the restart', async (t) => {
  const { home, gateway, client } = await busyGateway(t, { reload: { deferralTimeoutMs: 200 } });
  await hang(client, `agent:main:${randomUUID()}`);
  fs.mkdirSync(path.join(home, '.orvane', 'standin'), { recursive: true });
  fs.writeFileSync(path.join(home, '.orvane', 'standin', 'gateway.json'), JSON.stringify({ safeRestart: { ok: false } }));
  assert.equal(safeRestart(home).ok, false);
  fs.rmSync(path.join(home, '.orvane', 'standin', 'gateway.json'));
  assert.equal(safeRestart(home).result, 'deferred');
  const end = await client.next((frame) => frame.event === 'chat' && frame.payload.state === 'error');
  assert.equal(end.payload.errorMessage, 'Gateway is shutting down; the run was interrupted.');
  await gateway.exited;
});

test('a restart step ends the process at once, leaving the user message on disk', async (t) => {
  const home = tempHome(t);
  const gateway = await startGateway(t, home);
  const client = await connectedClient(t, gateway.port);
  const key = `agent:main:${randomUUID()}`;
  await client.request('chat.send', { sessionKey: key, idempotencyKey: randomUUID().toUpperCase(), message: 'standin: restart ms=10' });
  const exit = await gateway.exited;
  assert.notEqual(exit.code, 0);
  const index = JSON.parse(fs.readFileSync(path.join(home, '.orvane', 'agents', 'main', 'sessions', 'sessions.json'), 'utf8'));
  const lines = fs.readFileSync(index[key].sessionFile, 'utf8').trim().split('\n').map((line) => JSON.parse(line));
  assert.deepEqual(lines.slice(1).map((line) => line.message.role), ['user']);
  assert.equal(fs.existsSync(path.join(home, '.orvane', 'run', 'gateway.json')), false);
});
