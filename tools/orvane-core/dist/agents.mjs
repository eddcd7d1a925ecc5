// The agents commands: list, add and delete entries of agents.list.
import fs from 'node:fs';
import path from 'node:path';
import { CliError, orvanePath } from './common.mjs';
import { isObject, readableConfig, updateConfig } from './config.mjs';
import { resolveModel } from './models.mjs';
import { agentDirOf, agentEntries, agentEntry, defaultAgentId, ensureWorkspace, workspaceOf } from './workspace.mjs';

const VALUE_OPTIONS = new Set(['workspace', 'agent-dir', 'model']);
const AGENT_ID = /^[\p{L}\p{N}_][\p{L}\p{N}_-]*$/u;

// `agents <sub> <id> --opt value …`: the positional words and the option values.
function parseAgentArgs(argv) {
  const positional = [];
  const options = new Map();
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg.startsWith('--') && VALUE_OPTIONS.has(arg.slice(2))) {
      options.set(arg.slice(2), argv[++i]);
    } else if (arg.startsWith('--')) {
      options.set(arg.slice(2), true);
    } else {
      positional.push(arg);
    }
  }
  return { positional, options };
}

function identityFileName(workspace) {
  let text;
  try {
    text = fs.readFileSync(path.join(workspace, 'IDENTITY.md'), 'utf8');
  } catch {
    return '';
  }
  let name = '';
  for (const line of text.split('\n')) {
    const trimmed = line.trim();
    if (trimmed.startsWith('- **Name:**')) name = trimmed.slice('- **Name:**'.length).trim();
  }
  return name;
}

function bindingLines(entry) {
  const bindings = Array.isArray(entry?.bindings) ? entry.bindings : [];
  return bindings
    .filter((binding) => isObject(binding) && typeof binding.from === 'string' && typeof binding.to === 'string')
    .map((binding) => `${binding.from} → ${binding.to}`);
}

function listing(config, id) {
  const entry = agentEntry(config, id) ?? {};
  const workspace = workspaceOf(config, id);
  const item = { id, name: typeof entry.name === 'string' ? entry.name : id };
  const configured = isObject(entry.identity) && typeof entry.identity.name === 'string' ? entry.identity.name : '';
  const fromFile = configured === '' ? identityFileName(workspace) : '';
  if (configured !== '') Object.assign(item, { identityName: configured, identitySource: 'config' });
  else if (fromFile !== '') Object.assign(item, { identityName: fromFile, identitySource: 'IDENTITY.md' });
  else item.identitySource = 'default';
  if (typeof entry.model === 'string' && entry.model !== '') item.model = entry.model;
  const lines = bindingLines(entry);
  Object.assign(item, {
    isDefault: id === defaultAgentId(config),
    workspace,
    agentDir: agentDirOf(config, id),
    bindings: lines.length,
    bindingDetails: lines,
  });
  return item;
}

export function agentsList(args) {
  const config = readableConfig();
  const ids = ['main', ...agentEntries(config).map((entry) => entry.id).filter((id) => id !== 'main')];
  const items = [...new Set(ids)].map((id) => listing(config, id));
  if (!args.flags.has('json')) return items.map((item) => (item.isDefault ? `${item.id} (default)` : item.id));
  return JSON.stringify(items, null, 2).split('\n');
}

// A success line never carries "error", even when a value echoed in it does.
function successJson(value, fallback) {
  const text = JSON.stringify(value);
  return [text.toLowerCase().includes('error') ? JSON.stringify(fallback) : text];
}

function withoutTrailingSlash(text) {
  return text.length > 1 ? text.replace(/\/+$/, '') : text;
}

export function agentsAdd(argv) {
  const { positional, options } = parseAgentArgs(argv);
  const [id] = positional;
  if (id === undefined) throw new CliError('usage: orvane agents add <id> [--workspace <dir>] [--agent-dir <dir>] [--model <id>]');
  if ([...id].length > 64 || !AGENT_ID.test(id)) throw new CliError(`invalid agent id: ${id}`);
  const before = readableConfig();
  if (id === 'main' || agentEntry(before, id)) throw new CliError(`agent "${id}" already exists`);
  const model = options.get('model');
  if (model !== undefined && !resolveModel(before, model)) throw new CliError(`Unknown model: ${model}`);
  const workspace = withoutTrailingSlash(path.resolve(options.get('workspace') ?? orvanePath(`workspace-${id}`)));
  const agentDir = withoutTrailingSlash(path.resolve(options.get('agent-dir') ?? orvanePath('agents', id, 'agent')));

  updateConfig((root) => {
    if (!isObject(root.agents)) root.agents = {};
    if (!Array.isArray(root.agents.list)) root.agents.list = [];
    const list = root.agents.list;
    if (!list.some((entry) => isObject(entry) && entry.default === true)) {
      const main = list.find((entry) => isObject(entry) && entry.id === 'main');
      if (main) main.default = true;
      else list.unshift({ id: 'main', default: true });
    }
    list.push({ id, name: id, workspace, agentDir, ...(model !== undefined ? { model } : {}) });
  });
  fs.mkdirSync(agentDir, { recursive: true });
  ensureWorkspace(workspace);
  return successJson({ id, workspace, agentDir, ...(model !== undefined ? { model } : {}) }, { added: true });
}

export function agentsDelete(argv) {
  const { positional } = parseAgentArgs(argv);
  const [id] = positional;
  if (id === undefined) throw new CliError('usage: orvane agents delete <id> [--force] [--json]');
  const config = readableConfig();
  if (id === 'main' || id === defaultAgentId(config)) throw new CliError(`cannot delete the default agent "${id}"`);
  if (!agentEntry(config, id)) throw new CliError(`agent not found: ${id}`);
  updateConfig((root) => {
    root.agents.list = root.agents.list.filter((entry) => !(isObject(entry) && entry.id === id));
  });
  const agentsRoot = orvanePath('agents');
  const folder = path.resolve(agentsRoot, id);
  // An id that leads out of the agents folder never removes anything.
  if (path.dirname(folder) === agentsRoot) fs.rmSync(folder, { recursive: true, force: true });
  return successJson({ deleted: id }, { deleted: true });
}
