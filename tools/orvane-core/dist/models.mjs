// The model catalogue built from the configured providers.
import { CliError } from './common.mjs';
import { isObject, readableConfig, setValueAt, updateConfig, valueAt } from './config.mjs';

export const SCRIPTED_MODEL = {
  key: 'standin/scripted', provider: 'standin', id: 'scripted', name: 'Stand-in scripted replies',
  input: 'text', contextWindow: 128000, local: true, reasoning: true, apiKey: 'standin',
};

function isLoopbackUrl(text) {
  try {
    return ['127.0.0.1', 'localhost'].includes(new URL(text).hostname);
  } catch {
    return false;
  }
}

export function catalogue(config) {
  const providers = valueAt(config, 'models.providers');
  const models = [];
  for (const [provider, entry] of Object.entries(isObject(providers) ? providers : {})) {
    if (!isObject(entry) || !Array.isArray(entry.models)) continue;
    for (const model of entry.models) {
      if (!isObject(model) || typeof model.id !== 'string') continue;
      models.push({
        key: model.id.startsWith(`${provider}/`) ? model.id : `${provider}/${model.id}`,
        provider,
        id: model.id,
        name: typeof model.name === 'string' ? model.name : model.id,
        input: Array.isArray(model.input) && model.input.length > 0 ? model.input.join('+') : 'text',
        contextWindow: Number.isInteger(model.contextWindow) ? model.contextWindow : 128000,
        local: isLoopbackUrl(entry.baseUrl),
        reasoning: model.reasoning !== false,
        apiKey: typeof entry.apiKey === 'string' ? entry.apiKey : '',
      });
    }
  }
  return models.length > 0 ? models : [SCRIPTED_MODEL];
}

export function resolveModel(config, text) {
  if (typeof text !== 'string') return null;
  if (text === SCRIPTED_MODEL.key) return SCRIPTED_MODEL;
  const slash = text.indexOf('/');
  if (slash <= 0) return null;
  const provider = text.slice(0, slash);
  const rest = text.slice(slash + 1);
  return catalogue(config).find((m) => m.provider === provider && (m.id === rest || m.id === `${provider}/${rest}`)) ?? null;
}

export function defaultModel(config) {
  return resolveModel(config, valueAt(config, 'agents.defaults.model.primary')) ?? catalogue(config)[0];
}

function modelIds(value) {
  return Array.isArray(value) ? value.filter((id) => typeof id === 'string') : [];
}

// "default", "fallback#<n>", "image", "image-fallback#<n>" and "configured", in that order.
export function modelTags(config, model) {
  const matches = (id) => resolveModel(config, id)?.key === model.key;
  const tags = [];
  if (defaultModel(config).key === model.key) tags.push('default');
  modelIds(valueAt(config, 'agents.defaults.model.fallbacks')).forEach((id, index) => {
    if (matches(id)) tags.push(`fallback#${index + 1}`);
  });
  if (matches(valueAt(config, 'agents.defaults.imageModel.primary'))) tags.push('image');
  modelIds(valueAt(config, 'agents.defaults.imageModel.fallbacks')).forEach((id, index) => {
    if (matches(id)) tags.push(`image-fallback#${index + 1}`);
  });
  if (model.key !== SCRIPTED_MODEL.key) tags.push('configured');
  return tags;
}

// `models list --json`: the catalogue with its tags under "models".
export function modelsListJson(config) {
  const models = catalogue(config).map((model) => ({
    key: model.key,
    name: model.name,
    input: model.input,
    contextWindow: model.contextWindow,
    local: model.local,
    available: model.apiKey.trim() !== '',
    tags: modelTags(config, model),
  }));
  return JSON.stringify({ count: models.length, models }, null, 2).split('\n');
}

// Session's own model, else the agent's, else the default.
export function turnModel(config, sessionEntry, agentEntry) {
  return resolveModel(config, sessionEntry?.model) ?? resolveModel(config, agentEntry?.model) ?? defaultModel(config);
}

// The failure a provider key causes before any reply, or null.
export function keyProblem(model) {
  if (model === SCRIPTED_MODEL) return null;
  const key = model.apiKey.trim();
  if (key === '') return `Unable to find token for provider "${model.provider}"`;
  if (key.includes('-blocked-')) return `Key is blocked: budget exceeded for key …${key.slice(-4)}`;
  if (key.includes('-invalid-')) return 'Invalid proxy server token';
  return null;
}

// ------------------------------------------------------------ human outputs

function orNone(list) {
  return list.length > 0 ? list.join(', ') : '-';
}

// `models status`: one "<Title>: <value>" line per field, "-" for none.
export function modelsStatus(config) {
  const fallbacks = modelIds(valueAt(config, 'agents.defaults.model.fallbacks'));
  const imageFallbacks = modelIds(valueAt(config, 'agents.defaults.imageModel.fallbacks'));
  const imageModel = valueAt(config, 'agents.defaults.imageModel.primary');
  return [
    `Default: ${defaultModel(config).key}`,
    `Image model: ${typeof imageModel === 'string' && imageModel !== '' ? imageModel : '-'}`,
    `Fallbacks (${fallbacks.length}): ${orNone(fallbacks)}`,
    `Image fallbacks (${imageFallbacks.length}): ${orNone(imageFallbacks)}`,
    'Aliases (0): -',
  ];
}

export function contextText(tokens) {
  if (tokens > 0 && tokens % 1000000 === 0) return `${tokens / 1000000}m`;
  if (tokens > 0 && tokens % 1000 === 0) return `${tokens / 1000}k`;
  return String(tokens);
}

// `models list`: a table whose columns start where their titles start.
export function modelsTable(config) {
  const rows = catalogue(config).map((model) => [
    model.key,
    model.input,
    contextText(model.contextWindow),
    model.local ? 'yes' : 'no',
    model.apiKey.trim() !== '' ? 'yes' : 'no',
    modelTags(config, model).join(','),
  ]);
  const header = ['Model', 'Input', 'Ctx', 'Local', 'Auth', 'Tags'];
  const widths = header.map((title, column) => Math.max(title.length, ...rows.map((row) => row[column].length)) + 2);
  const line = (cells) => cells.map((cell, column) => (column === cells.length - 1 ? cell : cell.padEnd(widths[column]))).join('').trimEnd();
  return [line(header), ...rows.map(line)];
}

function fallbackPath(kind) {
  return kind === 'image' ? 'agents.defaults.imageModel.fallbacks' : 'agents.defaults.model.fallbacks';
}

// `models fallbacks list` and `models image-fallbacks list`.
export function fallbackListing(config, kind) {
  const ids = modelIds(valueAt(config, fallbackPath(kind)));
  const title = kind === 'image' ? 'Image fallbacks' : 'Fallbacks';
  return [`${title} (${ids.length}):`, ...(ids.length > 0 ? ids.map((id) => `- ${id}`) : ['- none'])];
}

// ----------------------------------------------------------------- changers

// The model an argument names, or the CLI's error for it.
function requireModel(config, id, { image = false } = {}) {
  const model = resolveModel(config, id);
  if (!model) throw new CliError(`Unknown model: ${id}`);
  if (image && !model.input.split('+').includes('image')) throw new CliError(`${id} does not accept image input`);
  return model;
}

// An echoed id is left out of a success line when it would read as a failure.
function successLine(text, id) {
  return `${text}${id.toLowerCase().includes('error') ? '' : ` ${id}`}`;
}

function ensureObjectAt(root, dotted) {
  const current = valueAt(root, dotted);
  if (isObject(current)) return current;
  setValueAt(root, dotted, {});
  return valueAt(root, dotted);
}

export function setModel(id, { image = false } = {}) {
  requireModel(readableConfig(), id, { image });
  updateConfig((root) => {
    const target = ensureObjectAt(root, image ? 'agents.defaults.imageModel' : 'agents.defaults.model');
    target.primary = id;
  });
  return [successLine(image ? 'Image model set to' : 'Default model set to', id)];
}

export function changeFallbacks(kind, action, id) {
  const config = readableConfig();
  const current = modelIds(valueAt(config, fallbackPath(kind)));
  if (action === 'add') {
    requireModel(config, id, { image: kind === 'image' });
    if (current.includes(id)) return [successLine('Already a fallback:', id)];
    updateConfig((root) => {
      ensureObjectAt(root, kind === 'image' ? 'agents.defaults.imageModel' : 'agents.defaults.model').fallbacks = [...current, id];
    });
    return [successLine('Fallback added:', id)];
  }
  if (!current.includes(id)) throw new CliError(`${id} is not a fallback`);
  updateConfig((root) => {
    ensureObjectAt(root, kind === 'image' ? 'agents.defaults.imageModel' : 'agents.defaults.model').fallbacks = current.filter((entry) => entry !== id);
  });
  return [successLine('Fallback removed:', id)];
}
