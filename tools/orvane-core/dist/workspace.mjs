// Agents, their folders and their workspaces, by the same rule the app uses.
import fs from 'node:fs';
import path from 'node:path';
import { home, isoNow, orvanePath } from './common.mjs';
import { isObject, valueAt } from './config.mjs';

export function agentEntries(config) {
  const list = valueAt(config, 'agents.list');
  return Array.isArray(list) ? list.filter((entry) => isObject(entry) && typeof entry.id === 'string') : [];
}

export function agentEntry(config, id) {
  return agentEntries(config).find((entry) => entry.id === id) ?? null;
}

export function defaultAgentId(config) {
  const entries = agentEntries(config);
  return (entries.find((entry) => entry.default === true) ?? entries[0])?.id ?? 'main';
}

export function isKnownAgent(config, id) {
  return id === 'main' || agentEntry(config, id) !== null;
}

function expandHome(text) {
  const trimmed = text.trim();
  if (trimmed === '~') return home();
  if (trimmed.startsWith('~/')) return path.join(home(), trimmed.slice(2));
  return trimmed;
}

export function workspaceOf(config, id) {
  const own = agentEntry(config, id)?.workspace;
  if (typeof own === 'string' && own.trim() !== '') return expandHome(own);
  const shared = valueAt(config, 'agents.defaults.workspace');
  const sharedRoot = typeof shared === 'string' && shared.trim() !== '' ? expandHome(shared) : null;
  if (id === defaultAgentId(config)) return sharedRoot ?? orvanePath('workspace');
  if (!isObject(config) || !Object.hasOwn(config, 'agents')) return orvanePath(`workspace-${id}`);
  return sharedRoot ? path.join(sharedRoot, id) : orvanePath(`workspace-${id}`);
}

export function agentDirOf(config, id) {
  const own = agentEntry(config, id)?.agentDir;
  return typeof own === 'string' && own.trim() !== '' ? expandHome(own) : orvanePath('agents', id, 'agent');
}

export function sessionsDirOf(id) {
  return orvanePath('agents', id, 'sessions');
}

export function ensureWorkspace(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const marker = path.join(dir, 'orvane-workspace-state.json');
  if (!fs.existsSync(marker)) fs.writeFileSync(marker, `${JSON.stringify({ version: 1, createdAt: isoNow() }, null, 2)}\n`);
}

const PERSONA_FILES = {
  'AGENTS.md': '# Agents\n\nThis workspace belongs to the default agent.\n',
  'SOUL.md': '# Soul\n\nHelpful, brief and honest.\n',
  'IDENTITY.md': '# Identity\n\n- **Name:** Orvane\n',
  'USER.md': '# User\n\nNothing is known about the user yet.\n',
  'TOOLS.md': '# Tools\n\nThe stand-in agent reads and writes files in this workspace.\n',
  'HEARTBEAT.md': '# Heartbeat\n\nNo periodic checks are set up.\n',
};

export function seedDefaultWorkspace(config) {
  const dir = workspaceOf(config, defaultAgentId(config));
  try {
    ensureWorkspace(dir);
    for (const [name, text] of Object.entries(PERSONA_FILES)) {
      const file = path.join(dir, name);
      if (!fs.existsSync(file)) fs.writeFileSync(file, text, { flag: 'wx' });
    }
  } catch {
    // an unwritable workspace is reported by the turns that need it
  }
}
