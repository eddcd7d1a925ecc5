import assert from 'node:assert/strict';
import test from 'node:test';
import { orvane, readConfig, tempHome, writeConfig } from './helpers.mjs';

const PROVIDERS = {
  models: {
    providers: {
      quorvex: {
        baseUrl: 'https://api.example.test/v1',
        apiKey: 'sk-live',
        models: [
          { id: 'deepseek-v4-pro', name: 'DeepSeek V4 Pro', input: ['text'], contextWindow: 128000 },
          { id: 'qwen3.6-plus', name: 'Qwen3.6 Plus', input: ['text', 'image'], contextWindow: 1000000 },
        ],
      },
      local: { baseUrl: 'http://127.0.0.1:11434/v1', apiKey: '', models: [{ id: 'local/tiny', contextWindow: 32768 }] },
    },
  },
};

function run(home, args) {
  const result = orvane(home, args);
  assert.doesNotMatch(result.output.toLowerCase(), /error/, result.output);
  assert.equal(result.status, 0, result.output);
  return result.stdout.trimEnd().split('\n');
}

function fails(home, args, message) {
  const result = orvane(home, args);
  assert.equal(result.status, 1);
  assert.equal(result.stderr, `Error: ${message}\n`);
}

test('models status and the fallback lists read the agent defaults', (t) => {
  const home = tempHome(t);
  writeConfig(home, PROVIDERS);
  assert.deepEqual(run(home, ['models', 'status']), [
    'Default: quorvex/deepseek-v4-pro', 'Image model: -', 'Fallbacks (0): -', 'Image fallbacks (0): -', 'Aliases (0): -',
  ]);
  assert.deepEqual(run(home, ['models', 'fallbacks', 'list']), ['Fallbacks (0):', '- none']);
  assert.deepEqual(run(home, ['models', 'image-fallbacks', 'list']), ['Image fallbacks (0):', '- none']);
});

test('models list prints a table whose columns start under their titles', (t) => {
  const home = tempHome(t);
  writeConfig(home, PROVIDERS);
  const [header, ...rows] = run(home, ['models', 'list']);
  assert.equal(header, 'Model                    Input       Ctx    Local  Auth  Tags');
  assert.deepEqual(rows, [
    'quorvex/deepseek-v4-pro  text        128k   no     yes   default,configured',
    'quorvex/qwen3.6-plus     text+image  1m     no     yes   configured',
    'local/tiny               text        32768  yes    no    configured',
  ]);
});

test('the changers write the default and image models and both fallback chains', (t) => {
  const home = tempHome(t);
  writeConfig(home, PROVIDERS);
  assert.deepEqual(run(home, ['models', 'set', 'quorvex/qwen3.6-plus']), ['Default model set to quorvex/qwen3.6-plus']);
  run(home, ['models', 'set-image', 'quorvex/qwen3.6-plus']);
  run(home, ['models', 'fallbacks', 'add', 'quorvex/deepseek-v4-pro']);
  run(home, ['models', 'fallbacks', 'add', 'local/tiny']);
  run(home, ['models', 'fallbacks', 'add', 'local/tiny']);
  run(home, ['models', 'image-fallbacks', 'add', 'quorvex/qwen3.6-plus']);
  run(home, ['models', 'fallbacks', 'remove', 'quorvex/deepseek-v4-pro']);

  const defaults = readConfig(home).agents.defaults;
  assert.deepEqual(defaults.model, { primary: 'quorvex/qwen3.6-plus', fallbacks: ['local/tiny'] });
  assert.deepEqual(defaults.imageModel, { primary: 'quorvex/qwen3.6-plus', fallbacks: ['quorvex/qwen3.6-plus'] });
  assert.equal(readConfig(home).models.providers.quorvex.apiKey, 'sk-live', 'other keys are kept');
  assert.deepEqual(run(home, ['models', 'status']), [
    'Default: quorvex/qwen3.6-plus', 'Image model: quorvex/qwen3.6-plus', 'Fallbacks (1): local/tiny',
    'Image fallbacks (1): quorvex/qwen3.6-plus', 'Aliases (0): -',
  ]);
  assert.deepEqual(run(home, ['models', 'fallbacks', 'list']), ['Fallbacks (1):', '- local/tiny']);
  assert.match(run(home, ['models', 'list'])[2], /default,image,image-fallback#1,configured$/);
});

test('the changers refuse unknown models, text-only image models and absent fallbacks', (t) => {
  const home = tempHome(t);
  writeConfig(home, PROVIDERS);
  fails(home, ['models', 'set', 'quorvex/nope'], 'Unknown model: quorvex/nope');
  fails(home, ['models', 'set-image', 'quorvex/deepseek-v4-pro'], 'quorvex/deepseek-v4-pro does not accept image input');
  fails(home, ['models', 'image-fallbacks', 'add', 'local/tiny'], 'local/tiny does not accept image input');
  fails(home, ['models', 'fallbacks', 'remove', 'local/tiny'], 'local/tiny is not a fallback');
  assert.equal(readConfig(home).agents, undefined, 'nothing was written');
});

test('an id with a quote and the word error is taken as one argument and not echoed', (t) => {
  const home = tempHome(t);
  writeConfig(home, { models: { providers: { p: { apiKey: 'k', models: [{ id: "it's-error" }] } } } });
  assert.deepEqual(run(home, ['models', 'set', "p/it's-error"]), ['Default model set to']);
  assert.equal(readConfig(home).agents.defaults.model.primary, "p/it's-error");
});
