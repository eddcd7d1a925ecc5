// The model catalogue built from the configured providers.
import { isObject, valueAt } from './config.mjs';

export const SCRIPTED_MODEL = {
  key: 'standin/scripted', provider: 'standin', id: 'scripted', name: 'Stand-in scripted replies',
  input: 'text', contextWindow: 128000, local: true, reasoning: true, apiKey: 'standin',
};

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
