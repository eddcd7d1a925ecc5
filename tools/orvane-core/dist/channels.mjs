// `orvane channels status`: one line per configured channel account.
import fs from 'node:fs';
import path from 'node:path';
import { CliError, orvanePath, readHook, readJsonFile } from './common.mjs';
import { invalidBox, isObject, loadConfig, validateConfig, valueAt } from './config.mjs';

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
