// `orvane channels status|add|remove`: the channel accounts of orvane.json.
import fs from 'node:fs';
import path from 'node:path';
import { CliError, orvanePath, readHook, readJsonFile } from './common.mjs';
import { weixinLogin } from './weixinLogin.mjs';
import { invalidBox, isObject, loadConfig, readableConfig, updateConfig, validateConfig, valueAt } from './config.mjs';

export const STOCK_CHANNEL_PLUGINS = [
  'telegram', 'whatsapp', 'discord', 'irc', 'googlechat', 'slack', 'signal', 'imessage', 'feishu', 'nostr',
  'msteams', 'mattermost', 'nextcloud-talk', 'matrix', 'bluebubbles', 'line', 'zalo', 'synology-chat', 'tlon',
];

const CREDENTIAL_KEYS = ['token', 'botToken', 'appId', 'appSecret', 'clientId', 'clientSecret', 'linked'];

function pluginEnabled(config, id) {
  return valueAt(config, `plugins.entries.${id}.enabled`) !== false;
}

function globalPlugins() {
  const dir = orvanePath('extensions');
  let names = [];
  try {
    names = fs.readdirSync(dir);
  } catch {
    return [];
  }
  return names.map((id) => {
    const manifest = readJsonFile(path.join(dir, id, 'orvane.plugin.json')) ?? {};
    const channels = manifest.channelIds ?? manifest.channels;
    return { id, channelIds: Array.isArray(channels) ? channels.filter((c) => typeof c === 'string') : [] };
  });
}

export function channelServed(config, key) {
  const base = key === 'dingtalk-connector' ? 'dingtalk' : key;
  if (STOCK_CHANNEL_PLUGINS.includes(base) && pluginEnabled(config, base)) return true;
  return globalPlugins().some((plugin) => (plugin.id === key || plugin.channelIds.includes(base)) && pluginEnabled(config, plugin.id));
}

function isConfigured(key, account) {
  const filled = (name) => typeof account[name] === 'string' && account[name] !== '';
  if (key === 'feishu') return filled('appId') && filled('appSecret');
  if (key === 'dingtalk' || key === 'dingtalk-connector') return filled('clientId') && filled('clientSecret');
  if (key === 'weixin') return account.linked === true;
  return filled('token') || filled('botToken');
}

function accountsOf(entry) {
  const named = isObject(entry.accounts) ? Object.entries(entry.accounts).filter(([, account]) => isObject(account)) : [];
  const hasDefault = CREDENTIAL_KEYS.some((key) => Object.hasOwn(entry, key));
  const result = [];
  if (hasDefault || named.length === 0) result.push(['default', entry, null]);
  for (const [id, account] of named) result.push([id, account, entry]);
  return result;
}

export function channelsStatus() {
  const config = loadConfig();
  const problems = validateConfig(config);
  if (problems.length > 0) throw new CliError(invalidBox(config, problems).join('\n'), 1, { bare: true });
  const hooks = readHook('channels.json');
  const lines = [`Channels (config: ${config.path})`];
  const channels = valueAt(config.value, 'channels');
  for (const [key, entry] of Object.entries(isObject(channels) ? channels : {})) {
    if (!isObject(entry)) continue;
    const label = key.charAt(0).toUpperCase() + key.slice(1);
    for (const [accountId, account, parent] of accountsOf(entry)) {
      const enabled = entry.enabled !== false && (parent === null || account.enabled !== false);
      const configured = isConfigured(key, account);
      const tags = [enabled ? 'enabled' : 'disabled', configured ? 'configured' : 'not configured', configured ? 'linked' : 'not linked'];
      const hookError = hooks[`${key}/${accountId}`]?.error;
      if (!channelServed(config.value, key)) tags.push('error: plugin not installed');
      else if (typeof hookError === 'string') tags.push(`error: ${hookError}`);
      lines.push(`- ${label} ${accountId}: ${tags.join(', ')}`);
    }
  }
  lines.push('Tip: run "orvane channels add --help" for the options of each channel.');
  return lines;
}

export const CHANNEL_TYPES = [...STOCK_CHANNEL_PLUGINS.slice(0, 14), 'dingtalk', ...STOCK_CHANNEL_PLUGINS.slice(14), 'weixin'];

const VALUE_OPTIONS = new Set(['channel', 'token', 'account', 'name']);

function parseChannelArgs(words) {
  const options = new Map();
  for (let i = 0; i < words.length; i++) {
    const word = words[i];
    if (!word.startsWith('--')) throw new CliError(`unexpected argument: ${word}`);
    const name = word.slice(2);
    if (!VALUE_OPTIONS.has(name)) {
      options.set(name, true);
      continue;
    }
    if (i + 1 >= words.length) throw new CliError(`option ${word} needs a value`);
    options.set(name, words[++i]);
  }
  const channel = options.get('channel');
  if (typeof channel !== 'string' || channel === '') throw new CliError('option --channel is required');
  const account = options.get('account');
  return { channel, account: typeof account === 'string' && account !== '' ? account : 'default', options };
}

// The token is never echoed back: the app shows this output to the user.
function channelsAdd(words) {
  const { channel, account, options } = parseChannelArgs(words);
  if (!CHANNEL_TYPES.includes(channel)) throw new CliError(`unknown channel: ${channel}`);
  const token = options.get('token');
  if (typeof token !== 'string' || token === '') throw new CliError('option --token is required');
  if (!channelServed(readableConfig(), channel)) throw new CliError(`no plugin provides channel ${channel}; install it first`);
  const name = options.get('name');
  const named = typeof name === 'string' && name !== '' ? { name } : {};
  updateConfig((config) => {
    if (!isObject(config.channels)) config.channels = {};
    const entry = isObject(config.channels[channel]) ? config.channels[channel] : {};
    if (account === 'default') {
      Object.assign(entry, { token, ...named, enabled: true });
    } else {
      if (!isObject(entry.accounts)) entry.accounts = {};
      entry.accounts[account] = { token, ...named, enabled: true };
      entry.enabled = true;
    }
    config.channels[channel] = entry;
  });
  return [`Added ${channel} account ${account}`];
}

// The default account's fields stand in the entry itself, beside the
// channel-level switch and the other accounts.
function dropDefaultAccount(channels, channel) {
  const entry = channels[channel];
  if (!isObject(entry.accounts)) {
    delete channels[channel];
    return;
  }
  for (const key of Object.keys(entry)) {
    if (key !== 'accounts' && key !== 'enabled') delete entry[key];
  }
}

function channelsRemove(words) {
  const { channel, account, options } = parseChannelArgs(words);
  const deleting = options.get('delete') === true;
  updateConfig((config) => {
    const channels = config.channels;
    if (!isObject(channels) || !isObject(channels[channel])) throw new CliError(`channel not configured: ${channel}`);
    const entry = channels[channel];
    if (account !== 'default') {
      if (!isObject(entry.accounts) || !Object.hasOwn(entry.accounts, account)) throw new CliError(`account not found: ${account}`);
      if (deleting) delete entry.accounts[account];
      else if (isObject(entry.accounts[account])) entry.accounts[account].enabled = false;
      return;
    }
    if (deleting) dropDefaultAccount(channels, channel);
    else entry.enabled = false;
  });
  return [`Removed ${channel} account ${account}`];
}

export function channels(words) {
  const [action, ...rest] = words;
  switch (action) {
    case 'status':
      return channelsStatus();
    case 'add':
      return channelsAdd(rest);
    case 'remove':
      return channelsRemove(rest);
    case 'login':
      return weixinLogin(parseChannelArgs(rest).channel);
    default:
      throw new CliError(`unknown command 'channels ${action ?? ''}'`);
  }
}
