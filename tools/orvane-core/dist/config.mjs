// Reading, validating and editing orvane.json. Writers change only the named
// keys, keep every other key and its order, and never overwrite a file they
// could not parse.
import fs from 'node:fs';
import path from 'node:path';
import { CliError, DEFAULT_PORT, configPath, orvaneDir, writeJsonAtomic } from './common.mjs';

export function loadConfig(file = configPath()) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch {
    return { path: file, exists: false, value: {}, parseError: null };
  }
  try {
    return { path: file, exists: true, value: JSON.parse(text), parseError: null };
  } catch (error) {
    return { path: file, exists: true, value: {}, parseError: error.message };
  }
}

// The parsed config for commands that read it; a file that does not parse fails the command.
export function readableConfig() {
  const config = loadConfig();
  if (config.parseError) throw new CliError(`cannot parse ${config.path}: ${config.parseError}`);
  return config.value;
}

export function isObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

export function valueAt(root, dotted) {
  let current = root;
  for (const part of dotted.split('.')) {
    if (!isObject(current) || !Object.hasOwn(current, part)) return undefined;
    current = current[part];
  }
  return current;
}

const DINGTALK_EXTRAS = ['enableAICard', 'requireMention', 'robotCode'];

function checkDingtalk(pathText, entry, problems) {
  if (!isObject(entry)) return;
  for (const key of DINGTALK_EXTRAS) {
    if (Object.hasOwn(entry, key)) problems.push({ path: pathText, problem: `must not have additional properties (${key})` });
  }
}

export function validateConfig(config) {
  if (config.parseError) return [{ path: '<root>', problem: `not valid JSON (${config.parseError})` }];
  const value = config.value;
  if (!isObject(value)) return [{ path: '<root>', problem: 'must be an object' }];
  const problems = [];
  const port = valueAt(value, 'gateway.port');
  if (port !== undefined && !(Number.isInteger(port) && port >= 1 && port <= 65535)) {
    problems.push({ path: 'gateway.port', problem: 'must be an integer from 1 to 65535' });
  }
  const mode = valueAt(value, 'gateway.mode');
  if (mode !== undefined && typeof mode !== 'string') problems.push({ path: 'gateway.mode', problem: 'must be a string' });
  for (const key of ['dingtalk', 'dingtalk-connector']) {
    const entry = valueAt(value, `channels.${key}`);
    checkDingtalk(`channels.${key}`, entry, problems);
    const accounts = isObject(entry) ? entry.accounts : undefined;
    if (isObject(accounts)) {
      for (const [id, account] of Object.entries(accounts)) checkDingtalk(`channels.${key}.accounts.${id}`, account, problems);
    }
  }
  const plugins = valueAt(value, 'plugins.entries');
  if (isObject(plugins)) {
    for (const [id, entry] of Object.entries(plugins)) {
      if (isObject(entry) && Object.hasOwn(entry, 'config') && !isObject(entry.config)) {
        problems.push({ path: `plugins.entries.${id}.config`, problem: `invalid config for plugin ${id}: config must be an object` });
      }
    }
  }
  const agents = valueAt(value, 'agents.list');
  if (agents !== undefined) {
    if (!Array.isArray(agents)) {
      problems.push({ path: 'agents.list', problem: 'must be an array' });
    } else {
      agents.forEach((agent, index) => {
        if (!isObject(agent) || typeof agent.id !== 'string') problems.push({ path: `agents.list.${index}`, problem: 'must be an object with a string id' });
      });
    }
  }
  return problems;
}

export function invalidListing(config, problems) {
  return [`Orvane config is invalid: ${config.path}`, ...problems.map((p) => `× ${p.path}: ${p.problem}`)];
}

export function invalidBox(config, problems) {
  return [
    `Orvane config is invalid: ${config.path}`,
    '│',
    ...problems.map((p) => `│ - ${p.path}: ${p.problem}`),
    '│',
    'Run "orvane doctor" for details.',
  ];
}

export function gatewayPort(value) {
  const port = valueAt(value, 'gateway.port');
  return Number.isInteger(port) && port >= 1 && port <= 65535 ? port : DEFAULT_PORT;
}

export function gatewayToken(value) {
  const mode = valueAt(value, 'gateway.auth.mode');
  const token = valueAt(value, 'gateway.auth.token');
  if (mode !== undefined && mode !== 'token') return '';
  return typeof token === 'string' ? token : '';
}

// Read fresh, apply the change, write back atomically.
export function updateConfig(change) {
  const config = loadConfig();
  if (config.parseError) throw new CliError(`cannot parse ${config.path}: ${config.parseError}`);
  if (!isObject(config.value)) throw new CliError(`cannot parse ${config.path}: top level is not an object`);
  change(config.value);
  if (!config.exists) fs.mkdirSync(orvaneDir(), { recursive: true, mode: 0o700 });
  fs.mkdirSync(path.dirname(config.path), { recursive: true, mode: 0o700 });
  // It holds the gateway token: owner-only, whoever created it.
  writeJsonAtomic(config.path, config.value, 0o600, { exactMode: true });
  return config.value;
}

export function setValueAt(root, dotted, value) {
  const parts = dotted.split('.');
  let current = root;
  for (let i = 0; i < parts.length - 1; i++) {
    const part = parts[i];
    if (!Object.hasOwn(current, part)) current[part] = {};
    if (!isObject(current[part])) {
      throw new CliError(`cannot set ${dotted}: ${parts.slice(0, i + 1).join('.')} is not an object`);
    }
    current = current[part];
  }
  current[parts.at(-1)] = value;
}
