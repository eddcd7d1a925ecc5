// The model catalogue built from the configured providers.
import { isObject, valueAt } from './config.mjs';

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
