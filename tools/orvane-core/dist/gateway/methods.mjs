// Request handlers of the gateway, by method name.
import { resolveModel, turnModel } from '../models.mjs';
import { SessionStoreError, lookupSession, parseSessionKey, updateSession } from '../sessions.mjs';
import { agentEntry, isKnownAgent } from '../workspace.mjs';
import { invalidRequest } from './errors.mjs';

const THINKING_LEVELS = ['off', 'minimal', 'low', 'medium', 'high'];

function requireString(params, name, method) {
  const value = params[name];
  if (typeof value !== 'string' || value.trim() === '') throw invalidRequest(`invalid ${method} params: ${name} must be a non-empty string`);
  return value;
}

function storeErrors(action) {
  try {
    return action();
  } catch (error) {
    if (error instanceof SessionStoreError) throw invalidRequest(error.message);
    throw error;
  }
}

export function createMethods(gateway) {
  const runs = gateway.runs;
  return {
    'chat.send': (params, connection, requestId) => storeErrors(() => runs.send(params, connection, requestId)),

    'chat.abort': (params) => {
      const sessionKey = requireString(params, 'sessionKey', 'chat.abort');
      if (params.runId !== undefined && typeof params.runId !== 'string') throw invalidRequest('invalid chat.abort params: runId must be a string');
      return runs.abort(sessionKey, params.runId);
    },

    'sessions.patch': (params) => storeErrors(() => {
      const key = requireString(params, 'key', 'sessions.patch');
      const config = gateway.config();
      const { agentId } = parseSessionKey(key);
      if (!isKnownAgent(config, agentId)) throw invalidRequest(`unknown agent: ${agentId}`);
      const hasModel = Object.hasOwn(params, 'model');
      const hasLevel = Object.hasOwn(params, 'thinkingLevel');
      if (!hasModel && !hasLevel) throw invalidRequest('invalid sessions.patch params: model or thinkingLevel required');
      if (hasModel && params.model !== null && !resolveModel(config, params.model)) throw invalidRequest(`model not allowed: ${params.model}`);
      const level = params.thinkingLevel;
      if (hasLevel && level !== null && !THINKING_LEVELS.includes(level)) throw invalidRequest(`invalid thinkingLevel "${level}"`);
      if (hasLevel && level !== null && level !== 'off') {
        const existing = lookupSession(key)?.entry;
        const model = hasModel && params.model !== null ? resolveModel(config, params.model) : turnModel(config, existing, agentEntry(config, agentId));
        if (!model.reasoning) throw invalidRequest(`thinking level "${level}" is not supported by model ${model.key}`);
      }
      const session = updateSession(key, (entry) => {
        if (hasModel) entry.model = params.model;
        if (hasLevel) entry.thinkingLevel = level;
        entry.updatedAt = Date.now();
      });
      const payload = { key, sessionId: session.entry.sessionId };
      if (typeof session.entry.model === 'string') payload.model = session.entry.model;
      if (typeof session.entry.thinkingLevel === 'string') payload.thinkingLevel = session.entry.thinkingLevel;
      return payload;
    }),

    'agent.wait': (params) => {
      const runId = requireString(params, 'runId', 'agent.wait');
      const timeoutMs = Number.isFinite(params.timeoutMs) ? params.timeoutMs : 0;
      return runs.wait(runId, timeoutMs);
    },

    'chat.history': (params) => storeErrors(() => {
      const sessionKey = requireString(params, 'sessionKey', 'chat.history');
      const limit = Number.isInteger(params.limit) && params.limit > 0 ? params.limit : 200;
      return runs.history(sessionKey, limit);
    }),
  };
}

