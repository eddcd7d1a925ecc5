import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { connectedClient } from './client.mjs';
import { sleep, startGateway, tempHome, waitFor, writeConfig } from './helpers.mjs';

const runKey = () => randomUUID().toUpperCase();
const sessionKey = () => `agent:main:${randomUUID()}`;

function sessionsDir(home, agent = 'main') {
  return path.join(home, '.orvane', 'agents', agent, 'sessions');
}

function readIndex(home, agent = 'main') {
  return JSON.parse(fs.readFileSync(path.join(sessionsDir(home, agent), 'sessions.json'), 'utf8'));
}

function transcript(home, key, agent = 'main') {
  const entry = readIndex(home, agent)[key];
  return fs.readFileSync(entry.sessionFile, 'utf8').trim().split('\n').map((line) => JSON.parse(line));
}

async function send(client, params) {
  const res = await client.request('chat.send', params);
  return res;
}

async function gatewayWithClient(t, config = {}) {
  const home = tempHome(t);
  writeConfig(home, config);
  const gateway = await startGateway(t, home);
  const client = await connectedClient(t, gateway.port);
  return { home, gateway, client };
}

test('a message streams cumulative deltas, then a final whose text is the transcript line on disk', async (t) => {
  const { home, client } = await gatewayWithClient(t);
  const key = sessionKey();
  const runId = runKey();
  const res = await send(client, { sessionKey: key, idempotencyKey: runId, message: 'standin: stream text="Hello, this is the whole reply." chunks=4 delay=5' });
  assert.deepEqual(res.payload, { runId, status: 'started' });
  const final = (await client.chatEnd(runId)).payload;
  const deltas = client.events('chat', runId).filter((p) => p.state === 'delta').map((p) => p.message.content[0].text);
  assert.equal(deltas.length, 4);
  deltas.reduce((previous, text) => {
    assert.ok(text.startsWith(previous) && text.length > previous.length);
    return text;
  }, '');
  assert.equal(final.state, 'final');
  assert.equal(final.message.content[0].text, 'Hello, this is the whole reply.');
  assert.equal(deltas.at(-1), final.message.content[0].text);
  assert.equal(final.sessionKey, key);
  assert.equal(final.idempotencyKey, runId);

  const lines = transcript(home, key);
  assert.equal(lines[0].type, 'session');
  const [user, assistant] = lines.slice(1);
  assert.equal(user.message.role, 'user');
  assert.equal(user.message.idempotencyKey, `${runId}:user`);
  assert.equal(user.parentId, null);
  assert.equal(assistant.parentId, user.id);
  assert.match(assistant.id, /^[0-9a-f]{8}$/);
  assert.deepEqual(assistant.message.content, final.message.content);
  assert.equal(assistant.message.timestamp, final.message.timestamp);
  assert.equal(assistant.message.stopReason, 'stop');

  const seqs = [...client.events('agent', runId), ...client.events('chat', runId)].map((p) => p.seq).sort((a, b) => a - b);
  assert.deepEqual(seqs, seqs.map((_, i) => i + 1));
  const entry = readIndex(home)[key];
  assert.equal(entry.totalTokens, entry.inputTokens + entry.outputTokens);
  assert.equal(entry.sessionFile, path.join(sessionsDir(home), `${entry.sessionId}.jsonl`));
});

test('the default reply echoes the message in Markdown over several deltas', async (t) => {
  const { client } = await gatewayWithClient(t);
  const runId = runKey();
  await send(client, { sessionKey: sessionKey(), idempotencyKey: runId, message: 'What can you do?' });
  const final = (await client.chatEnd(runId)).payload;
  assert.match(final.message.content[0].text, /\*\*main\*\*.*`standin\/scripted`[\s\S]*> What can you do\?/);
  assert.ok(client.events('chat', runId).filter((p) => p.state === 'delta').length >= 2);
});

test('an idempotency key names one run, whatever the number of sends', async (t) => {
  const { client } = await gatewayWithClient(t);
  const key = sessionKey();
  const runId = runKey();
  const params = { sessionKey: key, idempotencyKey: runId, message: 'standin: stream chunks=2 delay=100' };
  assert.equal((await send(client, params)).payload.status, 'started');
  assert.deepEqual((await send(client, params)).payload, { runId, status: 'in_flight' });
  await client.chatEnd(runId);
  assert.deepEqual((await send(client, params)).payload, { runId, status: 'ok' });
  const starts = client.events('agent', runId).filter((p) => p.stream === 'lifecycle' && p.data.phase === 'start');
  assert.equal(starts.length, 1);
  assert.equal(client.events('chat', runId).filter((p) => p.state === 'final').length, 1);
});

test('refused sends start nothing and do not register their key', async (t) => {
  const { client } = await gatewayWithClient(t, {
    models: { providers: { quorvex: { apiKey: 'sk-qvx-good', models: [{ id: 'flat', reasoning: false }] } } },
  });
  const key = sessionKey();
  const cases = [
    [{ message: 'hi', thinking: 'high' }, 'thinking level "high" is not supported by model quorvex/flat'],
    [{ message: 'standin: reject-thinking', thinking: 'low' }, 'thinking level "low" is not supported by model quorvex/flat'],
    [{ message: 'hi', thinking: 'extreme' }, 'invalid thinking level "extreme"'],
    [{ message: 'standin: reject text="Not today"' }, 'Not today'],
    [{ message: 42 }, 'invalid chat.send params: message must be a string'],
    [{ message: 'hi', sessionKey: 'agent:ghost:abc' }, 'unknown agent: ghost'],
  ];
  for (const [params, message] of cases) {
    const runId = runKey();
    const res = await send(client, { sessionKey: key, idempotencyKey: runId, ...params });
    assert.equal(res.error.code, 'INVALID_REQUEST');
    assert.equal(res.error.message, message);
    assert.equal('payload' in res, false);
    const wait = await client.request('agent.wait', { runId, timeoutMs: 0 });
    assert.equal(wait.payload.status, 'timeout');
  }
  const runId = runKey();
  assert.ok((await send(client, { sessionKey: key, idempotencyKey: runId, message: 'hi', thinking: 'high' })).error);
  assert.equal((await send(client, { sessionKey: key, idempotencyKey: runId, message: 'hi' })).payload.status, 'started');
  assert.equal((await client.chatEnd(runId)).payload.state, 'final');
  assert.equal(client.events('chat').filter((p) => p.runId !== runId).length, 0);
});

test('abort writes the partial reply before answering, then sends the aborted event', async (t) => {
  const { home, client } = await gatewayWithClient(t);
  const key = sessionKey();
  const runId = runKey();
  await send(client, { sessionKey: key, idempotencyKey: runId, message: 'standin: hang' });
  await client.next((frame) => frame.payload?.state === 'delta' && frame.payload.runId === runId);
  const queued = runKey();
  assert.equal((await send(client, { sessionKey: key, idempotencyKey: queued, message: 'next' })).payload.status, 'queued');
  const history = (await client.request('chat.history', { sessionKey: key, limit: 200 })).payload;
  assert.deepEqual(history.inFlightRun, { runId, text: 'Working on it…' });
  assert.equal(history.sessionInfo.hasActiveRun, true);

  const abortId = client.send('chat.abort', { sessionKey: key, runId });
  const answer = await client.next((frame) => frame.id === abortId);
  const onDisk = transcript(home, key);
  assert.deepEqual(answer.payload, { aborted: true, runIds: [runId] });
  const stopped = onDisk.find((line) => line.message?.role === 'assistant' && line.message.idempotencyKey === runId).message;
  assert.equal(stopped.stopReason, 'aborted');
  assert.equal(stopped.content[0].text, 'Working on it…');
  const aborted = await client.chatEnd(runId);
  assert.equal(aborted.payload.state, 'aborted');
  assert.ok(client.frames.indexOf(aborted) > client.frames.indexOf(answer));

  // the queued turn runs once the session is free; aborting all of it afterwards finds nothing
  assert.equal((await client.chatEnd(queued)).payload.state, 'final');
  assert.deepEqual((await client.request('chat.abort', { sessionKey: key })).payload, { aborted: false, runIds: [] });
});

test('agent.wait reports each run state in the form the client reads', async (t) => {
  const { client } = await gatewayWithClient(t);
  const key = () => sessionKey();
  const ids = { ok: runKey(), error: runKey(), aborted: runKey(), pending: runKey(), unknown: runKey() };
  const okKey = key();
  await send(client, { sessionKey: okKey, idempotencyKey: ids.ok, message: 'standin: echo' });
  await send(client, { sessionKey: key(), idempotencyKey: ids.error, message: 'standin: blocked' });
  const abortKey = key();
  await send(client, { sessionKey: abortKey, idempotencyKey: ids.aborted, message: 'standin: hang' });
  await send(client, { sessionKey: key(), idempotencyKey: ids.pending, message: 'standin: hang' });
  await client.chatEnd(ids.ok);
  await client.chatEnd(ids.error);
  await client.next((frame) => frame.payload?.runId === ids.aborted && frame.payload.state === 'delta');
  await client.request('chat.abort', { sessionKey: abortKey, runId: ids.aborted });
  await client.next((frame) => frame.payload?.runId === ids.pending && frame.payload.state === 'delta');

  const status = async (runId) => (await client.request('agent.wait', { runId, timeoutMs: 0 })).payload;
  const ok = await status(ids.ok);
  assert.deepEqual(Object.keys(ok).sort(), ['endedAt', 'runId', 'startedAt', 'status']);
  assert.equal(ok.status, 'ok');
  const error = await status(ids.error);
  assert.equal(error.status, 'error');
  assert.match(error.error, /^Key is blocked/);
  const aborted = await status(ids.aborted);
  assert.equal(aborted.status, 'aborted');
  assert.equal(aborted.aborted, true);
  assert.equal(aborted.stopReason, 'aborted');
  const pending = await status(ids.pending);
  assert.equal(pending.status, 'pending');
  assert.equal(typeof pending.startedAt, 'number');
  assert.deepEqual(await status(ids.unknown), { runId: ids.unknown, status: 'timeout', timeoutPhase: 'queue', providerStarted: false });

  const history = (await client.request('chat.history', { sessionKey: okKey, limit: 200 })).payload;
  const reply = history.messages.at(-1).message;
  assert.equal(reply.role, 'assistant');
  assert.ok(reply.timestamp >= ok.startedAt && reply.timestamp <= ok.endedAt);
  assert.equal(history.inFlightRun, undefined);
});

test('tool activity: one event per call, files in the workspace, tool results kept out of history', async (t) => {
  const { home, client } = await gatewayWithClient(t);
  const key = sessionKey();
  const runId = runKey();
  const script = {
    steps: [
      { say: 'Working.' },
      { tool: 'read', args: { path: 'README.md', model: 'sneaky' } },
      { tool: 'exec', args: { command: 'false' }, fail: 'exit code 2' },
      { write: 'outputs/report.md', content: '# Report for {{agent}}\n' },
      { write: '../escape.md', content: 'no' },
      { model: true },
      { say: ' Done.' },
    ],
  };
  await send(client, { sessionKey: key, idempotencyKey: runId, message: `Please work\n\`\`\`standin\n${JSON.stringify(script)}\n\`\`\`` });
  const final = (await client.chatEnd(runId)).payload;
  assert.equal(final.message.content[0].text, 'Working. Done.');
  const tools = client.events('agent', runId).filter((p) => p.stream === 'tool').map((p) => p.data);
  assert.deepEqual(tools.map((d) => d.toolCallId), ['call_1', 'call_2', 'call_3', 'call_4']);
  assert.deepEqual(tools[0], { toolCallId: 'call_1', name: 'read', phase: 'result', path: 'README.md' });
  assert.equal(tools[1].isError, true);
  assert.equal(tools[1].error, 'exit code 2');
  assert.equal(tools[2].name, 'write');
  assert.equal(tools[3].isError, true, 'a write outside the workspace fails');
  assert.equal(fs.readFileSync(path.join(home, '.orvane', 'workspace', 'outputs', 'report.md'), 'utf8'), '# Report for main\n');
  assert.equal(fs.existsSync(path.join(home, '.orvane', 'escape.md')), false);
  const model = client.events('agent', runId).find((p) => p.stream === 'model');
  assert.deepEqual(model.data, { provider: 'standin', model: 'scripted' });
  assert.equal(transcript(home, key).filter((line) => line.message?.role === 'toolResult').length, 4);
  const history = (await client.request('chat.history', { sessionKey: key, limit: 200 })).payload;
  assert.deepEqual(history.messages.map((m) => m.message.role), ['user', 'assistant']);
});

test('provider keys decide before the script runs', async (t) => {
  const provider = (apiKey) => ({ models: { providers: { quorvex: { apiKey, models: [{ id: 'deepseek-v4-pro' }] } } } });
  const cases = [
    ['missing key', '', 'Unable to find token for provider "quorvex"'],
    ['blocked key', 'sk-qvx-blocked-0123abcd', 'Key is blocked: budget exceeded for key …abcd'],
    ['invalid key', 'sk-qvx-invalid-99', 'Invalid proxy server token'],
  ];
  for (const [name, apiKey, message] of cases) {
    await t.test(name, async (tt) => {
      const { home, client } = await gatewayWithClient(tt, provider(apiKey));
      const key = sessionKey();
      const runId = runKey();
      await send(client, { sessionKey: key, idempotencyKey: runId, message: 'hello' });
      const end = (await client.chatEnd(runId)).payload;
      assert.equal(end.state, 'error');
      assert.equal(end.errorMessage, message);
      const last = transcript(home, key).at(-1).message;
      assert.equal(last.stopReason, 'error');
      assert.equal(last.errorMessage, message);
    });
  }
});

test('sessions.patch accepts new keys and checks models and thinking levels', async (t) => {
  const { home, client } = await gatewayWithClient(t, {
    models: { providers: { quorvex: { apiKey: 'k', models: [{ id: 'deepseek-v4-pro' }, { id: 'flat', reasoning: false }, { id: 'quorvex/prefixed' }] } } },
  });
  const key = sessionKey();
  const patch = async (params) => client.request('sessions.patch', { key, ...params });
  const created = await patch({ model: 'quorvex/deepseek-v4-pro' });
  assert.equal(created.payload.model, 'quorvex/deepseek-v4-pro');
  assert.equal(created.payload.sessionId, readIndex(home)[key].sessionId);
  assert.equal((await patch({ thinkingLevel: 'high' })).payload.thinkingLevel, 'high');
  const cases = [
    [{ model: 'other/thing' }, 'model not allowed: other/thing'],
    [{ thinkingLevel: 'max' }, 'invalid thinkingLevel "max"'],
    [{ model: 'quorvex/flat', thinkingLevel: 'low' }, 'thinking level "low" is not supported by model quorvex/flat'],
  ];
  for (const [params, message] of cases) assert.equal((await patch(params)).error.message, message);
  assert.equal((await patch({ model: 'quorvex/quorvex/prefixed' })).payload.model, 'quorvex/quorvex/prefixed');
  const index = readIndex(home);
  index[key].origin = { provider: 'webchat' };
  fs.writeFileSync(path.join(sessionsDir(home), 'sessions.json'), JSON.stringify(index));
  const cleared = await patch({ thinkingLevel: null });
  assert.equal(cleared.payload.thinkingLevel, undefined);
  assert.equal('thinkingLevel' in readIndex(home)[key], false);
  assert.deepEqual(readIndex(home)[key].origin, { provider: 'webchat' });
});

test('keys without the agent prefix belong to main; events echo the key as sent', async (t) => {
  const { home, client } = await gatewayWithClient(t);
  const bare = `chat-${randomUUID()}`;
  const runId = runKey();
  await send(client, { sessionKey: bare, idempotencyKey: runId, message: 'standin: echo' });
  const final = (await client.chatEnd(runId)).payload;
  assert.equal(final.sessionKey, bare);
  assert.ok(readIndex(home)[`agent:main:${bare}`]);
  const upper = `agent:main:${bare.toUpperCase()}`;
  const history = (await client.request('chat.history', { sessionKey: upper, limit: 200 })).payload;
  assert.equal(history.sessionKey, upper);
  assert.equal(history.messages.length, 2);
});

test('the active branch follows leaf entries and files rewritten by others', async (t) => {
  const { home, client } = await gatewayWithClient(t);
  const key = sessionKey();
  const turn = async (message) => {
    const runId = runKey();
    await send(client, { sessionKey: key, idempotencyKey: runId, message });
    return (await client.chatEnd(runId)).payload.message?.content[0].text;
  };
  await turn('first');
  await turn('second');
  const file = readIndex(home)[key].sessionFile;
  const lines = transcript(home, key);
  const firstReply = lines[2];
  fs.appendFileSync(file, `${JSON.stringify({ id: 'feedf00d', parentId: lines.at(-1).id, targetId: firstReply.id, timestamp: lines.at(-1).timestamp, type: 'leaf' })}`);
  assert.equal(await turn('standin: echo text="{{turn}}|{{history}}"'), '2|first');
  const after = transcript(home, key);
  assert.equal(after.at(-2).parentId, 'feedf00d', 'a new line starts on its own line after a file without a final newline');

  // The app's chat reset renames the transcript and drops the key: a new session starts.
  const oldId = readIndex(home)[key].sessionId;
  fs.renameSync(file, `${file}.reset.20260301T093000`);
  const index = readIndex(home);
  delete index[key];
  fs.writeFileSync(path.join(sessionsDir(home), 'sessions.json'), JSON.stringify(index));
  assert.equal(await turn('standin: echo text="{{turn}}"'), '1');
  assert.notEqual(readIndex(home)[key].sessionId, oldId);

  fs.writeFileSync(path.join(sessionsDir(home), 'sessions.json'), '{ not json');
  const runId = runKey();
  await send(client, { sessionKey: key, idempotencyKey: runId, message: 'hello' });
  const failed = (await client.chatEnd(runId)).payload;
  assert.equal(failed.state, 'error');
  assert.match(failed.errorMessage, /^session index unreadable: /);
  assert.equal(fs.readFileSync(path.join(sessionsDir(home), 'sessions.json'), 'utf8'), '{ not json');
});

test('a chat reset during a run leaves the renamed transcript alone and no orphan behind', async (t) => {
  const cases = [
    ['the final reply', 'standin: stream chunks=4 delay=100', 'final'],
    ['the abort line', 'standin: hang', 'aborted'],
  ];
  for (const [name, message, end] of cases) {
    await t.test(name, async (tt) => {
      const { home, gateway, client } = await gatewayWithClient(tt);
      const key = sessionKey();
      const runId = runKey();
      await send(client, { sessionKey: key, idempotencyKey: runId, message });
      await client.next((frame) => frame.payload?.runId === runId && frame.payload.state === 'delta');
      const file = readIndex(home)[key].sessionFile;
      const renamed = `${file}.reset.20260301T093000`;
      fs.renameSync(file, renamed);
      const index = readIndex(home);
      delete index[key];
      fs.writeFileSync(path.join(sessionsDir(home), 'sessions.json'), JSON.stringify(index));
      const before = fs.readFileSync(renamed, 'utf8');

      if (end === 'aborted') {
        assert.deepEqual((await client.request('chat.abort', { sessionKey: key, runId })).payload, { aborted: true, runIds: [runId] });
      }
      assert.equal((await client.chatEnd(runId)).payload.state, end);
      assert.equal(fs.existsSync(file), false);
      assert.equal(fs.readFileSync(renamed, 'utf8'), before);
      assert.equal(gateway.child.exitCode, null);
    });
  }
});

test('SIGTERM interrupts running turns, and a restarted gateway knows none of the old runs', async (t) => {
  const home = tempHome(t);
  const gateway = await startGateway(t, home);
  const client = await connectedClient(t, gateway.port);
  const key = sessionKey();
  const runId = runKey();
  const firstStart = Date.now() - client.frames.find((frame) => frame.type === 'res').payload.snapshot.uptimeMs;
  await send(client, { sessionKey: key, idempotencyKey: runId, message: 'standin: hang' });
  await client.next((frame) => frame.payload?.state === 'delta');
  gateway.child.kill('SIGTERM');
  const end = (await client.chatEnd(runId)).payload;
  assert.equal(end.state, 'error');
  assert.equal(end.errorMessage, 'Gateway is shutting down; the run was interrupted.');
  assert.equal(await client.closed, 1001);
  await gateway.exited;
  assert.equal(transcript(home, key).at(-1).message.stopReason, 'error');

  await sleep(200);
  const restarted = await startGateway(t, home, { port: gateway.port });
  const again = await connectedClient(t, restarted.port);
  const hello = again.frames.find((frame) => frame.type === 'res').payload;
  assert.ok(Date.now() - hello.snapshot.uptimeMs > firstStart + 100, 'a new process has a new start');
  const wait = (await again.request('agent.wait', { runId, timeoutMs: 0 })).payload;
  assert.deepEqual(wait, { runId, status: 'timeout', timeoutPhase: 'queue', providerStarted: false });
  assert.equal((await again.request('chat.history', { sessionKey: key, limit: 200 })).payload.messages.length, 2);
});

test('acknowledgement options and dropped sockets', async (t) => {
  const { client, gateway } = await gatewayWithClient(t);
  const never = runKey();
  const key = sessionKey();
  const neverId = client.send('chat.send', { sessionKey: key, idempotencyKey: never, message: 'standin: no-ack' });
  await client.chatEnd(never);
  assert.equal(client.frames.some((frame) => frame.id === neverId), false);
  assert.equal((await send(client, { sessionKey: key, idempotencyKey: never, message: 'standin: no-ack' })).payload.status, 'ok');

  const late = runKey();
  const lateId = client.send('chat.send', { sessionKey: key, idempotencyKey: late, message: 'standin: late-ack ms=300' });
  const lateEnd = await client.chatEnd(late);
  const answer = await client.next((frame) => frame.id === lateId);
  assert.ok(client.frames.indexOf(answer) > client.frames.indexOf(lateEnd));

  const dropped = runKey();
  await send(client, { sessionKey: key, idempotencyKey: dropped, message: 'standin: drop ms=50' });
  await client.closed;
  const other = await connectedClient(t, gateway.port);
  const wait = await other.request('agent.wait', { runId: dropped, timeoutMs: 3000 });
  assert.equal(wait.payload.status, 'ok');
  const history = (await other.request('chat.history', { sessionKey: key, limit: 200 })).payload;
  assert.equal(history.messages.at(-1).message.content[0].text, 'Before the drop. After the drop.');
});

test('rules in the hook folder script turns the app builds, counting down their uses', async (t) => {
  const { home, client } = await gatewayWithClient(t);
  fs.mkdirSync(path.join(home, '.orvane', 'standin'), { recursive: true });
  fs.writeFileSync(path.join(home, '.orvane', 'standin', 'rules.json'), JSON.stringify({
    rules: [
      { match: { contains: '[Check Intent]', via: 'gateway' }, reply: 'standin: echo text=FROM-RULE', times: 1 },
      { match: { regex: '^deploy' }, reply: { steps: [{ say: 'Deploying…' }], end: { error: 'Key is blocked' } } },
    ],
  }));
  const key = sessionKey();
  const reply = async (message) => {
    const runId = runKey();
    await send(client, { sessionKey: key, idempotencyKey: runId, message });
    const end = (await client.chatEnd(runId)).payload;
    return end.state === 'final' ? end.message.content[0].text : `error: ${end.errorMessage}`;
  };
  assert.equal(await reply('[Check Intent]\nbuild me a site'), 'FROM-RULE');
  assert.equal(await reply('[Check Intent]\nbuild me a site'), 'COLLAB', 'a used-up rule leaves the built-in reply');
  assert.equal(await reply('deploy now'), 'error: Key is blocked');
  await waitFor(() => fs.existsSync(path.join(home, '.orvane', 'standin', 'rules.state.json')));
});

test('an idle reset policy starts a new transcript for a session unused too long', async (t) => {
  const { home, client } = await gatewayWithClient(t, { session: { reset: { mode: 'idle', idleMinutes: 30 } } });
  const key = sessionKey();
  const turn = async () => {
    const runId = runKey();
    await send(client, { sessionKey: key, idempotencyKey: runId, message: 'standin: echo text="{{turn}}"' });
    return (await client.chatEnd(runId)).payload.message.content[0].text;
  };
  assert.equal(await turn(), '1');
  assert.equal(await turn(), '2');
  const index = readIndex(home);
  const oldId = index[key].sessionId;
  index[key].updatedAt -= 31 * 60000;
  fs.writeFileSync(path.join(sessionsDir(home), 'sessions.json'), JSON.stringify(index));
  assert.equal(await turn(), '1');
  assert.notEqual(readIndex(home)[key].sessionId, oldId);
  assert.ok(fs.existsSync(path.join(sessionsDir(home), `${oldId}.jsonl`)));
});

test('a rule counts a use only for a turn it really runs', async (t) => {
  const { home, client } = await gatewayWithClient(t);
  fs.mkdirSync(path.join(home, '.orvane', 'standin'), { recursive: true });
  fs.writeFileSync(path.join(home, '.orvane', 'standin', 'rules.json'), JSON.stringify({
    rules: [{ match: { contains: 'think' }, reply: { steps: [{ say: 'scripted' }], rejectThinking: true }, times: 1 }],
  }));
  const key = sessionKey();
  const runId = runKey();
  const refused = await send(client, { sessionKey: key, idempotencyKey: runId, message: 'think hard', thinking: 'high' });
  assert.match(refused.error.message, /thinking level "high" is not supported/);
  await send(client, { sessionKey: key, idempotencyKey: runId, message: 'think hard' });
  assert.equal((await client.chatEnd(runId)).payload.message.content[0].text, 'scripted');
});
