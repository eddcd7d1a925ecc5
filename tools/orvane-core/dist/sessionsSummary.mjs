import fs from 'node:fs';
import path from 'node:path';
import { CliError, orvanePath } from './common.mjs';
import { sessionsDirOf } from './workspace.mjs';

// Every agent's sessions, built afresh from the indexes on each call; an
// unreadable index is skipped.
function indexEntries(agentId) {
  try {
    const index = JSON.parse(fs.readFileSync(path.join(sessionsDirOf(agentId), 'sessions.json'), 'utf8'));
    if (!index || typeof index !== 'object' || Array.isArray(index)) return [];
    return Object.entries(index).filter(([, entry]) => entry && typeof entry === 'object');
  } catch {
    return [];
  }
}

function sessionLine(agentId, key, entry) {
  const line = { key, agentId, sessionId: entry.sessionId };
  if (typeof entry.model === 'string') line.model = entry.model;
  line.inputTokens = Number.isInteger(entry.inputTokens) ? entry.inputTokens : 0;
  line.outputTokens = Number.isInteger(entry.outputTokens) ? entry.outputTokens : 0;
  line.totalTokens = Number.isInteger(entry.totalTokens) ? entry.totalTokens : 0;
  if (Number.isFinite(entry.updatedAt)) line.updatedAt = entry.updatedAt;
  return line;
}

export function sessionsAllAgents(flags) {
  if (!flags.get('all-agents') || !flags.get('json')) throw new CliError('sessions needs --all-agents --json');
  let agents = [];
  try {
    agents = fs.readdirSync(orvanePath('agents'), { withFileTypes: true }).filter((dir) => dir.isDirectory()).map((dir) => dir.name);
  } catch {
    agents = [];
  }
  const sessions = agents.sort().flatMap((agentId) => indexEntries(agentId).map(([key, entry]) => sessionLine(agentId, key, entry)));
  return [JSON.stringify({ count: sessions.length, sessions }, null, 2)];
}
