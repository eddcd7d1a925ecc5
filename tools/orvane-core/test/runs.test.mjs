import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { RunManager } from '../dist/gateway/runs.mjs';

// Each test file runs in its own process, so the home can simply be replaced.
function useTempHome(t) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-runs-'));
  for (const name of Object.keys(process.env)) if (name.startsWith('ORVANE_')) delete process.env[name];
  process.env.HOME = home;
  t.after(() => fs.rmSync(home, { recursive: true, force: true }));
}

// A gateway with no sockets: the manager only needs its config, events and log.
function manager() {
  const gateway = { config: () => ({}), broadcast: () => {}, log: () => {}, dropSockets: () => {}, abruptExit: () => {} };
  return new RunManager(gateway);
}

const connection = { answer: () => {} };

test('an ended run is remembered without its message, attachments and script', async (t) => {
  useTempHome(t);
  const photo = Buffer.alloc(1 << 20, 7).toString('base64');
  const cases = [
    ['standin: echo', 'ok', {}],
    ['standin: blocked', 'error', { error: /^Key is blocked/ }],
    ['standin: hang', 'aborted', { aborted: true, stopReason: 'aborted' }],
  ];
  for (const [message, status, extra] of cases) {
    await t.test(status, async () => {
      const runs = manager();
      const params = {
        sessionKey: `agent:main:${randomUUID()}`, idempotencyKey: randomUUID(), message,
        attachments: [{ type: 'image', mimeType: 'image/png', content: photo }],
      };
      runs.send(params, connection, 'req-1');
      if (status === 'aborted') {
        await runs.wait(params.idempotencyKey, 50);
        runs.abort(params.sessionKey, params.idempotencyKey);
      }
      const answer = await runs.wait(params.idempotencyKey, 5000);
      await new Promise((resolve) => setImmediate(resolve));

      const kept = JSON.stringify(runs.runs.get(params.idempotencyKey));
      assert.ok(kept.length < 1000, kept.slice(0, 200));
      assert.ok(!kept.includes(message));
      assert.equal(answer.status, status);
      for (const [name, value] of Object.entries(extra)) {
        if (value instanceof RegExp) assert.match(answer[name], value);
        else assert.equal(answer[name], value);
      }
      assert.ok(answer.endedAt >= answer.startedAt);
      assert.deepEqual(await runs.wait(params.idempotencyKey, 0), answer);
      assert.deepEqual(runs.send(params, connection, 'req-2'), { runId: params.idempotencyKey, status });
    });
  }
});
