import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { CLI, envFor, tempHome, writeConfig } from './helpers.mjs';

const NOISE = (home) => [
  '[plugins] 19 stock plugins loaded',
  `[agent-scope] agent=commander workspace=${path.join(home, '.orvane', 'workspace-commander')}`,
  'Config warnings: none',
];

function withCommander(home) {
  writeConfig(home, { agents: { list: [{ id: 'main', default: true }, { id: 'commander', name: 'commander' }] } });
}

function agent(home, args, { cwd = home, env = {} } = {}) {
  const result = spawnSync(CLI, ['agent', ...args], { cwd, env: envFor(home, env), encoding: 'utf8', timeout: 30000 });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

function sessionsDir(home, agentId) {
  return path.join(home, '.orvane', 'agents', agentId, 'sessions');
}

function transcriptRoles(file) {
  return fs.readFileSync(file, 'utf8').trim().split('\n').map((line) => JSON.parse(line)).filter((entry) => entry.type === 'message')
    .map((entry) => entry.message.role);
}

test('a turn prints the reply on stdout, the noise lines on stderr, and keeps one conversation per session id', (t) => {
  const home = tempHome(t);
  withCommander(home);
  const args = ['--agent', 'commander', '--session-id', 'quorvex-collab-collab-20260301-093000-commander', '--timeout', '30', '--channel', 'collab-20260301-093000'];
  const first = agent(home, [...args, '-m', 'standin: echo text="turn {{turn}}"']);
  assert.equal(first.status, 0, first.stderr);
  assert.equal(first.stdout, 'turn 1\n');
  assert.deepEqual(first.stderr.trim().split('\n'), NOISE(home));
  const second = agent(home, [...args, '-m', 'standin: echo text="turn {{turn}} after {{history}}"'], { env: { ORVANE_STANDIN_NOISE: '0' } });
  assert.equal(second.stdout, 'turn 2 after \n');
  assert.equal(second.stderr, '');

  const index = JSON.parse(fs.readFileSync(path.join(sessionsDir(home, 'commander'), 'sessions.json'), 'utf8'));
  const entry = index['agent:commander:quorvex-collab-collab-20260301-093000-commander'];
  assert.equal(entry.sessionId, 'quorvex-collab-collab-20260301-093000-commander');
  assert.equal(entry.lastChannel, 'collab-20260301-093000');
  assert.ok(entry.totalTokens > 0);
  assert.deepEqual(transcriptRoles(entry.sessionFile), ['user', 'assistant', 'user', 'assistant']);
});

test('agents outside agents.list are refused; main always answers', (t) => {
  const home = tempHome(t);
  withCommander(home);
  const cases = [
    ['stranger', 1, 'Error: unknown agent "stranger"'],
    ['main', 0, null],
    ['commander', 0, null],
  ];
  for (const [id, status, error] of cases) {
    const result = agent(home, ['--agent', id, '-m', 'standin: echo'], { env: { ORVANE_STANDIN_NOISE: '0' } });
    assert.equal(result.status, status, id);
    if (error) {
      assert.equal(result.stderr.trim(), error);
      assert.equal(result.stdout, '');
    }
  }
  assert.ok(!fs.existsSync(sessionsDir(home, 'stranger')));
});

test('a session id that cannot name a file gets its own transcript id', (t) => {
  const home = tempHome(t);
  withCommander(home);
  assert.equal(agent(home, ['--agent', 'main', '--session-id', 'Odd/Id', '-m', 'standin: echo']).status, 0);
  const index = JSON.parse(fs.readFileSync(path.join(sessionsDir(home, 'main'), 'sessions.json'), 'utf8'));
  assert.match(index['agent:main:odd/id'].sessionId, /^[0-9a-f-]{36}$/);
});

test('a reply past --timeout prints its partial text and the time-out error', (t) => {
  const home = tempHome(t);
  withCommander(home);
  const started = Date.now();
  const result = agent(home, ['--agent', 'commander', '--timeout', '1', '-m', 'standin: hang'], { env: { ORVANE_STANDIN_NOISE: '0' } });
  assert.ok(Date.now() - started < 10000);
  assert.equal(result.status, 1);
  assert.equal(result.stdout, 'Working on it…\n');
  assert.equal(result.stderr.trim(), 'Error: agent run timed out after 1s');
});

test('scripted errors and empty ends', (t) => {
  const home = tempHome(t);
  withCommander(home);
  const cases = [
    ['standin: error text="Provider down"', 1, '', 'Error: Provider down'],
    ['standin: empty-final', 0, '', ''],
    ['standin: blocked', 1, '', 'Error: Key is blocked: budget exceeded for this key'],
  ];
  for (const [message, status, stdout, stderr] of cases) {
    const result = agent(home, ['--agent', 'main', '-m', message], { env: { ORVANE_STANDIN_NOISE: '0' } });
    assert.equal(result.status, status, message);
    assert.equal(result.stdout, stdout, message);
    assert.equal(result.stderr.trim(), stderr, message);
  }
});

test('the reply writes into the current folder, and rules pick CLI turns by session prefix', (t) => {
  const home = tempHome(t);
  withCommander(home);
  const taskDir = path.join(home, 'task-1');
  fs.mkdirSync(taskDir);
  const sub = agent(home, ['--agent', 'main', '--session-id', 'quorvex-collab-x-main-1', '-m', 'Do it.\n[完成协议 - 必须严格遵守]\n...'], { cwd: taskDir });
  assert.equal(sub.status, 0, sub.stderr);
  assert.deepEqual(fs.readdirSync(taskDir).sort(), ['artifacts', 'output.md', 'progress.md']);

  fs.mkdirSync(path.join(home, '.orvane', 'standin'), { recursive: true });
  fs.writeFileSync(path.join(home, '.orvane', 'standin', 'rules.json'), JSON.stringify({
    rules: [{ match: { via: 'cli', sessionPrefix: 'quorvex-intent-', contains: '[Check Intent]' }, reply: 'standin: echo text=DIRECT', times: 1 }],
  }));
  const intent = (sid) => agent(home, ['--agent', 'commander', '--session-id', sid, '-m', '[Check Intent]\nbuild a site'], { env: { ORVANE_STANDIN_NOISE: '0' } });
  assert.equal(intent('quorvex-intent-1a2b3c4d').stdout, 'DIRECT\n');
  assert.equal(intent('quorvex-intent-5e6f7a8b').stdout, 'COLLAB\n');
});

test('a prompt read from a file through the shell arrives unchanged', (t) => {
  const home = tempHome(t);
  withCommander(home);
  const prompt = 'standin: echo text="{{text}}"\nQuotes "double" and \'single\', $HOME, `date` and\nsecond line';
  const file = path.join(home, "it's prompt.txt");
  fs.writeFileSync(file, prompt);
  const quoted = `'${file.replace(/'/g, "'\\''")}'`;
  const line = `'${CLI}' agent --agent 'commander' --session-id 'quorvex-chat-1a2b3c4d' --timeout 30 -m "$(cat ${quoted})" 2>&1`;
  const result = spawnSync('/bin/sh', ['-c', line], { env: envFor(home, { ORVANE_STANDIN_NOISE: '0' }), encoding: 'utf8' });
  assert.equal(result.status, 0, result.stdout);
  assert.equal(result.stdout, 'Quotes "double" and \'single\', $HOME, `date` and\nsecond line\n');
});
