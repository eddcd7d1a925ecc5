import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { orvane, readConfig, tempHome, writeConfig } from './helpers.mjs';

function listAgents(home) {
  const result = orvane(home, ['agents', 'list', '--json', '--bindings']);
  assert.equal(result.status, 0, result.output);
  assert.equal(result.stderr, '');
  return JSON.parse(result.stdout);
}

test('agents list puts main first and reads names, identities, models and bindings', (t) => {
  const home = tempHome(t);
  writeConfig(home, {
    agents: {
      list: [
        { id: 'writer', name: 'Writer', identity: { name: 'Quill' }, model: 'p/m', bindings: [{ from: 'telegram:work', to: 'writer' }, { from: 'x' }] },
        { id: 'reader', workspace: '~/reader-space' },
        { id: 'plain' },
      ],
    },
  });
  fs.mkdirSync(path.join(home, 'reader-space'));
  fs.writeFileSync(path.join(home, 'reader-space', 'IDENTITY.md'), '# Identity\n\n  - **Name:**   Page  \n');
  const [main, writer, reader, plain] = listAgents(home);

  assert.deepEqual(main, {
    id: 'main', name: 'main', identitySource: 'default', isDefault: false,
    workspace: path.join(home, '.orvane', 'workspace-main'), agentDir: path.join(home, '.orvane', 'agents', 'main', 'agent'),
    bindings: 0, bindingDetails: [],
  });
  assert.equal(writer.isDefault, true, 'the first entry is the default without a "default" flag');
  assert.deepEqual([writer.name, writer.identityName, writer.identitySource, writer.model], ['Writer', 'Quill', 'config', 'p/m']);
  assert.deepEqual([writer.bindings, writer.bindingDetails], [1, ['telegram:work → writer']]);
  assert.deepEqual([reader.name, reader.identityName, reader.identitySource, reader.workspace], ['reader', 'Page', 'IDENTITY.md', path.join(home, 'reader-space')]);
  assert.equal('identityName' in plain, false);
  assert.equal('model' in plain, false);
});

test('agents add appends the entry, keeps main the default and makes the folders', (t) => {
  const home = tempHome(t);
  writeConfig(home, { gateway: { port: 1 } });
  const workspace = path.join(home, '.orvane', 'workspace-writer');
  const agentDir = path.join(home, '.orvane', 'agents', 'writer', 'agent');
  const result = orvane(home, ['agents', 'add', 'writer', '--workspace', `${workspace}/`, '--agent-dir', `${agentDir}/`,
    '--model', 'standin/scripted', '--non-interactive', '--json']);
  assert.equal(result.status, 0, result.output);
  assert.deepEqual(JSON.parse(result.stdout), { id: 'writer', workspace, agentDir, model: 'standin/scripted' });

  const config = readConfig(home);
  assert.deepEqual(config.gateway, { port: 1 });
  assert.deepEqual(config.agents.list, [{ id: 'main', default: true }, { id: 'writer', name: 'writer', workspace, agentDir, model: 'standin/scripted' }]);
  assert.ok(fs.statSync(agentDir).isDirectory());
  assert.deepEqual(fs.readdirSync(workspace), ['orvane-workspace-state.json']);
  assert.deepEqual(listAgents(home).map((agent) => [agent.id, agent.isDefault]), [['main', true], ['writer', false]]);
});

test('agents add refuses bad ids, existing agents and unknown models without writing', async (t) => {
  const cases = [
    ['main', ['main'], 'Error: agent "main" already exists'],
    ['listed id', ['writer'], 'Error: agent "writer" already exists'],
    ['leading hyphen', ['-x'], 'Error: invalid agent id: -x'],
    ['path in the id', ['a/b'], 'Error: invalid agent id: a/b'],
    ['too long', ['a'.repeat(65)], 'Error: invalid agent id'],
    ['unknown model', ['fresh', '--model', 'nowhere/none'], 'Error: Unknown model: nowhere/none'],
  ];
  for (const [name, args, expected] of cases) {
    await t.test(name, (tt) => {
      const home = tempHome(tt);
      writeConfig(home, { agents: { list: [{ id: 'writer' }] } });
      const before = fs.readFileSync(path.join(home, '.orvane', 'orvane.json'), 'utf8');
      const result = orvane(home, ['agents', 'add', ...args, '--json']);
      assert.equal(result.status, 1);
      assert.ok(result.stderr.startsWith(expected), result.stderr);
      assert.equal(result.stdout, '');
      assert.equal(fs.readFileSync(path.join(home, '.orvane', 'orvane.json'), 'utf8'), before);
    });
  }
});

test('agents delete removes the entry and the agent folder but keeps the workspace', (t) => {
  const home = tempHome(t);
  assert.equal(orvane(home, ['agents', 'add', 'writer']).status, 0);
  fs.mkdirSync(path.join(home, '.orvane', 'agents', 'writer', 'sessions'), { recursive: true });
  const result = orvane(home, ['agents', 'delete', 'writer', '--force', '--json']);
  assert.equal(result.status, 0, result.output);
  assert.deepEqual(JSON.parse(result.stdout), { deleted: 'writer' });
  assert.deepEqual(readConfig(home).agents.list, [{ id: 'main', default: true }]);
  assert.equal(fs.existsSync(path.join(home, '.orvane', 'agents', 'writer')), false);
  assert.ok(fs.existsSync(path.join(home, '.orvane', 'workspace-writer')));
});

test('agents delete refuses main, the default agent and unknown ids', (t) => {
  const home = tempHome(t);
  writeConfig(home, { agents: { list: [{ id: 'boss', default: true }, { id: 'writer' }] } });
  const cases = [
    ['main', 'Error: cannot delete the default agent "main"'],
    ['boss', 'Error: cannot delete the default agent "boss"'],
    ['ghost', 'Error: agent not found: ghost'],
  ];
  for (const [id, expected] of cases) {
    const result = orvane(home, ['agents', 'delete', id, '--force', '--json']);
    assert.equal(result.status, 1, id);
    assert.equal(result.stderr.trim(), expected);
  }
  assert.equal(readConfig(home).agents.list.length, 2);
});

test('success output never carries "error", even for an id that contains it', (t) => {
  const home = tempHome(t);
  for (const args of [['agents', 'add', 'error-bot'], ['agents', 'delete', 'error-bot']]) {
    const result = orvane(home, args);
    assert.equal(result.status, 0, result.output);
    assert.doesNotMatch(result.output, /error/i);
  }
});

test('models list --json lists the catalogue under "models" with its tags', (t) => {
  const home = tempHome(t);
  const fresh = JSON.parse(orvane(home, ['models', 'list', '--json']).stdout);
  assert.deepEqual(fresh.models.map((m) => [m.key, m.tags]), [['standin/scripted', ['default']]]);

  writeConfig(home, {
    models: {
      providers: {
        quorvex: { baseUrl: 'https://api.example.test/v1', apiKey: 'k', models: [{ id: 'deepseek-v4-pro', name: 'DeepSeek V4 Pro' }, { id: 'qwen3.6-plus', input: ['text', 'image'], contextWindow: 1000000 }] },
        local: { baseUrl: 'http://127.0.0.1:11434', apiKey: ' ', models: [{ id: 'llama' }] },
      },
    },
    agents: { defaults: { model: { primary: 'quorvex/qwen3.6-plus', fallbacks: ['quorvex/deepseek-v4-pro'] }, imageModel: { primary: 'quorvex/qwen3.6-plus' } } },
  });
  const result = orvane(home, ['models', 'list', '--json']);
  assert.equal(result.status, 0, result.output);
  assert.equal(result.stderr, '');
  const listing = JSON.parse(result.stdout);
  assert.equal(listing.count, 3);
  assert.deepEqual(listing.models, [
    { key: 'quorvex/deepseek-v4-pro', name: 'DeepSeek V4 Pro', input: 'text', contextWindow: 128000, local: false, available: true, tags: ['fallback#1', 'configured'] },
    { key: 'quorvex/qwen3.6-plus', name: 'qwen3.6-plus', input: 'text+image', contextWindow: 1000000, local: false, available: true, tags: ['default', 'image', 'configured'] },
    { key: 'local/llama', name: 'llama', input: 'text', contextWindow: 128000, local: true, available: false, tags: ['configured'] },
  ]);
});
