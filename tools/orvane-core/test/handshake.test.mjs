import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import WebSocket from 'ws';
import { TestClient, connectParams, makeDevice } from './client.mjs';
import { sleep, startGateway, tempHome, writeConfig } from './helpers.mjs';

function writeHooks(home, hooks) {
  fs.mkdirSync(path.join(home, '.orvane', 'standin'), { recursive: true });
  fs.writeFileSync(path.join(home, '.orvane', 'standin', 'gateway.json'), JSON.stringify(hooks));
}

test('a signed connect gets a hello with real uptime and a stable device token', async (t) => {
  const home = tempHome(t);
  writeConfig(home, { gateway: { auth: { mode: 'token', token: 'secret-token' } } });
  const gateway = await startGateway(t, home);
  const device = makeDevice();
  const first = await TestClient.open(gateway.port);
  t.after(() => first.close());
  assert.equal(Buffer.from(first.nonce, 'base64url').length, 32);
  const hello = await first.handshake({ device, token: 'secret-token' });
  assert.equal(hello.type, 'hello-ok');
  assert.equal(hello.server.pid, gateway.child.pid);
  assert.equal(typeof hello.snapshot.uptimeMs, 'number');
  assert.match(hello.auth.deviceToken, /^[A-Za-z0-9_-]{43}$/);
  const startEstimate = Date.now() - hello.snapshot.uptimeMs;

  await sleep(300);
  const second = await TestClient.open(gateway.port);
  t.after(() => second.close());
  assert.notEqual(second.nonce, first.nonce);
  const again = await second.handshake({ device, token: 'secret-token' });
  assert.equal(again.auth.deviceToken, hello.auth.deviceToken);
  assert.ok(again.snapshot.uptimeMs >= hello.snapshot.uptimeMs + 250);
  assert.ok(Math.abs(Date.now() - again.snapshot.uptimeMs - startEstimate) < 5000);
  assert.notEqual(again.server.connId, hello.server.connId);
  const paired = JSON.parse(fs.readFileSync(path.join(home, '.orvane', 'devices', 'paired.json'), 'utf8'));
  assert.equal(paired[device.id].token, hello.auth.deviceToken);
  assert.equal(fs.statSync(path.join(home, '.orvane', 'devices', 'paired.json')).mode & 0o777, 0o600);

  const unsigned = await TestClient.open(gateway.port);
  t.after(() => unsigned.close());
  const tokenOnly = await unsigned.handshake({ device: null, token: 'secret-token' });
  assert.equal(tokenOnly.auth, undefined);
});

test('tampered connects are rejected with the code the client classifies', async (t) => {
  const home = tempHome(t);
  writeConfig(home, { gateway: { auth: { token: 'right' } } });
  const gateway = await startGateway(t, home);
  const device = makeDevice();
  const other = makeDevice();
  const cases = [
    ['wrong token', { token: 'wrong' }, 'UNAUTHORIZED', 'GATEWAY_TOKEN_INVALID'],
    ['missing token', { token: '' }, 'UNAUTHORIZED', 'GATEWAY_TOKEN_INVALID'],
    ['other nonce', { tamper: { nonce: 'bm90LXRoZS1pc3N1ZWQtbm9uY2U' } }, 'UNAUTHORIZED', 'DEVICE_NONCE_MISMATCH'],
    ['id of another key', { tamper: { id: other.id } }, 'UNAUTHORIZED', 'DEVICE_ID_MISMATCH'],
    ['stale signedAt', { signedAt: Date.now() - 11 * 60 * 1000 }, 'UNAUTHORIZED', 'DEVICE_SIGNATURE_STALE'],
    ['bad signature', { tamper: { signature: true } }, 'UNAUTHORIZED', 'DEVICE_SIGNATURE_INVALID'],
    ['old protocol', { params: { minProtocol: 1, maxProtocol: 2 } }, 'PROTOCOL_MISMATCH', undefined],
    ['other role', { params: { role: 'node' } }, 'FORBIDDEN', 'ROLE_NOT_ALLOWED'],
  ];
  for (const [name, options, code, detail] of cases) {
    await t.test(name, async () => {
      const client = await TestClient.open(gateway.port);
      try {
        const params = { ...connectParams({ device, nonce: client.nonce, token: 'right', ...options }), ...options.params };
        const res = await client.request('connect', params);
        assert.equal(res.error.code, code);
        assert.equal(res.error.details?.code, detail);
        assert.equal(res.payload, undefined);
        for (const word of ['device_token', 'device-token', 'token_revoked', 'token_mismatch', 'scope_mismatch']) {
          assert.ok(!JSON.stringify(res.error).toLowerCase().includes(word));
        }
        const later = await client.request('chat.history', { sessionKey: 'agent:main:x', limit: 5 });
        assert.deepEqual(later.error, { code: 'UNAUTHORIZED', message: 'connect required' });
      } finally {
        client.close();
      }
    });
  }

  await t.test('a nonce serves one connect only', async () => {
    const client = await TestClient.open(gateway.port);
    try {
      const bad = await client.request('connect', connectParams({ device, nonce: client.nonce, token: 'right', tamper: { signature: true } }));
      assert.equal(bad.error.details.code, 'DEVICE_SIGNATURE_INVALID');
      const reused = await client.request('connect', connectParams({ device, nonce: client.nonce, token: 'right' }));
      assert.equal(reused.error.details.code, 'DEVICE_NONCE_MISMATCH');
    } finally {
      client.close();
    }
  });
});

test('requests before the hello wait for it; after it a second connect and unknown methods are refused', async (t) => {
  const home = tempHome(t);
  const gateway = await startGateway(t, home);
  const client = await TestClient.open(gateway.port);
  t.after(() => client.close());
  const early = client.send('chat.history', { sessionKey: 'agent:main:new', limit: 200 });
  await sleep(100);
  assert.equal(client.frames.some((frame) => frame.id === early), false);
  await client.handshake();
  const held = await client.next((frame) => frame.id === early);
  assert.deepEqual(held.payload, { sessionKey: 'agent:main:new', messages: [], sessionInfo: { hasActiveRun: false } });
  assert.equal('error' in held, false);
  const second = await client.request('connect', connectParams({ device: makeDevice(), nonce: client.nonce }));
  assert.deepEqual(second.error, { code: 'INVALID_REQUEST', message: 'already connected' });
  const unknown = await client.request('nodes.list', {});
  assert.deepEqual(unknown.error, { code: 'INVALID_REQUEST', message: 'unknown method: nodes.list' });
});

test('test hooks shape the handshake', async (t) => {
  const home = tempHome(t);
  const gateway = await startGateway(t, home);
  const revoked = { code: 'UNAUTHORIZED', message: 'device token revoked', details: { code: 'DEVICE_TOKEN_REVOKED' } };
  writeHooks(home, { rejectConnect: { times: 1, error: revoked }, requireDevice: true, omitUptime: true, doubleChallenge: true });

  const first = await TestClient.open(gateway.port);
  t.after(() => first.close());
  const rejected = await first.request('connect', connectParams({ device: makeDevice(), nonce: first.nonce }));
  assert.deepEqual(rejected.error, revoked);
  const hooks = JSON.parse(fs.readFileSync(path.join(home, '.orvane', 'standin', 'gateway.json'), 'utf8'));
  assert.equal(hooks.rejectConnect.times, 0);

  const second = await TestClient.open(gateway.port);
  t.after(() => second.close());
  const noDevice = await second.request('connect', connectParams({ nonce: second.nonce }));
  assert.equal(noDevice.error.details.code, 'DEVICE_REQUIRED');

  const third = await TestClient.open(gateway.port);
  t.after(() => third.close());
  const hello = await third.handshake();
  assert.deepEqual(hello.snapshot, { sessionDefaults: { agentId: 'main' } });
  await third.next((frame) => frame.event === 'connect.challenge' && frame.payload.nonce !== third.frames[0].payload.nonce);
});

test('sockets from a foreign origin are refused', async (t) => {
  const home = tempHome(t);
  const gateway = await startGateway(t, home);
  const status = await new Promise((resolve) => {
    const socket = new WebSocket(`ws://127.0.0.1:${gateway.port}/`, { headers: { Origin: 'http://evil.example' } });
    socket.on('unexpected-response', (request, response) => resolve(response.statusCode));
    socket.on('error', () => {});
  });
  assert.equal(status, 403);
  const local = await TestClient.open(gateway.port, { wsOptions: { headers: { Origin: `http://localhost:${gateway.port}` } } });
  local.close();
});

test('malformed frames are dropped or refused and the socket keeps working', async (t) => {
  const home = tempHome(t);
  const gateway = await startGateway(t, home);
  const client = await TestClient.open(gateway.port);
  t.after(() => client.close());
  for (const junk of ['not json', '[1,2]', '"text"', '{"type":"event"}', '{"type":"req","id":"x"}']) client.socket.send(junk);
  client.socket.send(Buffer.from([0xff, 0xfe, 0x00]), { binary: true });
  const nullParams = await client.request('connect', null);
  assert.equal(nullParams.error.code, 'PROTOCOL_MISMATCH');
  const binary = new Promise((resolve) => client.next((frame) => frame.id === 'BIN').then(resolve));
  client.socket.send(Buffer.from(JSON.stringify({ type: 'req', id: 'BIN', method: 'connect', params: connectParams({ device: makeDevice(), nonce: client.nonce }) })), { binary: true });
  assert.equal((await binary).payload.type, 'hello-ok');
  for (const params of [null, 'text', { sessionKey: 5 }]) {
    const res = await client.request('chat.send', params);
    assert.equal(res.error.code, 'INVALID_REQUEST');
  }
  assert.equal((await (await fetch(`http://127.0.0.1:${gateway.port}/health`)).json()).ok, true);
  assert.equal(gateway.child.exitCode, null);
  const pong = new Promise((resolve) => client.socket.once('pong', (data) => resolve(data.toString())));
  client.socket.ping('are you there');
  assert.equal(await pong, 'are you there');
});
