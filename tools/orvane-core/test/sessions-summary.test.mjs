import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { orvane, tempHome } from './helpers.mjs';

function writeIndex(home, agentId, text) {
  const dir = path.join(home, '.orvane', 'agents', agentId, 'sessions');
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'sessions.json'), text);
}

test('sessions --all-agents --json lists every agent\'s sessions and skips unreadable indexes', (t) => {
  const home = tempHome(t);
  writeIndex(home, 'main', JSON.stringify({
    'agent:main:a': { sessionId: 's1', model: 'quorvex/deepseek-v4-pro', inputTokens: 812, outputTokens: 240, totalTokens: 1052, updatedAt: 1767261000123 },
    'agent:main:b': { sessionId: 's2' },
  }));
  writeIndex(home, 'broken', '{not json');
  const result = orvane(home, ['sessions', '--all-agents', '--json']);
  assert.equal(result.status, 0, result.output);
  const listed = JSON.parse(result.stdout);
  assert.equal(listed.count, 2);
  assert.deepEqual(listed.sessions[0], {
    key: 'agent:main:a', agentId: 'main', sessionId: 's1', model: 'quorvex/deepseek-v4-pro',
    inputTokens: 812, outputTokens: 240, totalTokens: 1052, updatedAt: 1767261000123,
  });
  assert.deepEqual(listed.sessions[1], { key: 'agent:main:b', agentId: 'main', sessionId: 's2', inputTokens: 0, outputTokens: 0, totalTokens: 0 });
});

test('sessions --all-agents --json with no agents lists nothing', (t) => {
  const home = tempHome(t);
  const result = orvane(home, ['sessions', '--all-agents', '--json']);
  assert.equal(result.status, 0, result.output);
  assert.deepEqual(JSON.parse(result.stdout), { count: 0, sessions: [] });
});
