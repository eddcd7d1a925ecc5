// `orvane plugins list|install|enable|disable|update|uninstall`: stock channel
// plugins that come with the core, and global plugins under ~/.orvane/extensions.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { CliError, PACKAGE_DIR, isoNow, orvanePath, readJsonFile, version } from './common.mjs';
import { STOCK_CHANNEL_PLUGINS } from './channels.mjs';
import { isObject, readableConfig, updateConfig, valueAt } from './config.mjs';

const STORE_DIR = path.join(PACKAGE_DIR, 'store', 'plugins');

function extensionsDir() {
  return orvanePath('extensions');
}

function isEnabled(config, id) {
  return valueAt(config, `plugins.entries.${id}.enabled`) !== false;
}

function stringList(value) {
  return Array.isArray(value) ? value.filter((item) => typeof item === 'string') : [];
}

// What a plugin folder says about itself.
function describeFolder(folder, fallbackId) {
  const pkg = readJsonFile(path.join(folder, 'package.json')) ?? {};
  const manifest = readJsonFile(path.join(folder, 'orvane.plugin.json')) ?? {};
  const packageName = typeof pkg.name === 'string' && pkg.name ? pkg.name : null;
  const id = (typeof manifest.id === 'string' && manifest.id) || (packageName ? packageName.slice(packageName.lastIndexOf('/') + 1) : '') || fallbackId;
  const extensions = stringList(pkg.orvane?.extensions);
  const onlyFile = fs.existsSync(folder) && fs.statSync(folder).isDirectory()
    ? fs.readdirSync(folder).find((name) => /\.(js|ts|mjs)$/.test(name))
    : undefined;
  const entry = (extensions[0] ?? onlyFile ?? 'index.js').replace(/^\.\//, '');
  return {
    id,
    name: packageName ?? (typeof manifest.name === 'string' && manifest.name ? manifest.name : id),
    version: (typeof pkg.version === 'string' && pkg.version) || (typeof manifest.version === 'string' && manifest.version) || '0.0.0',
    entry,
    channelIds: stringList(manifest.channelIds ?? manifest.channels),
  };
}

function globalPlugins(config) {
  let names = [];
  try {
    names = fs.readdirSync(extensionsDir()).filter((name) => !name.startsWith('.')).sort();
  } catch {
    return [];
  }
  return names
    .filter((name) => {
      try {
        return fs.statSync(path.join(extensionsDir(), name)).isDirectory();
      } catch {
        return false;
      }
    })
    .map((name) => {
      const facts = describeFolder(path.join(extensionsDir(), name), name);
      return {
        id: name,
        name: facts.name,
        version: facts.version,
        source: `global:${name}/${facts.entry}`,
        origin: 'global',
        enabled: isEnabled(config, name),
        channelIds: facts.channelIds,
      };
    });
}

function stockPlugins(config) {
  return STOCK_CHANNEL_PLUGINS.map((id) => ({
    id,
    name: id,
    version: version(),
    source: `stock:${id}/index.js`,
    origin: 'bundled',
    enabled: isEnabled(config, id),
    channelIds: [id],
  }));
}

function allPlugins(config) {
  return [...stockPlugins(config), ...globalPlugins(config)];
}

function listJson(plugins) {
  const entries = plugins.map((plugin) => ({
    id: plugin.id,
    name: plugin.name,
    version: plugin.version,
    source: plugin.source,
    origin: plugin.origin,
    enabled: plugin.enabled,
    status: plugin.enabled ? 'loaded' : 'disabled',
    channelIds: plugin.channelIds,
  }));
  return [JSON.stringify({ plugins: entries }, null, 2)];
}

function listTable(plugins) {
  const header = ['Name', 'ID', 'Status', 'Source', 'Version'];
  const rows = plugins.map((plugin) => [plugin.name, plugin.id, plugin.enabled ? 'loaded' : 'disabled', plugin.source, plugin.version]);
  const widths = header.map((title, column) => Math.max(title.length, ...rows.map((row) => row[column].length)));
  const rule = (left, middle, right) => `${left}${widths.map((width) => '─'.repeat(width + 2)).join(middle)}${right}`;
  const line = (cells) => `│ ${cells.map((cell, column) => cell.padEnd(widths[column])).join(' │ ')} │`;
  const loaded = plugins.filter((plugin) => plugin.enabled).length;
  return [
    `Plugins (${loaded} loaded, ${plugins.length - loaded} disabled)`,
    rule('┌', '┬', '┐'),
    line(header),
    rule('├', '┼', '┤'),
    ...rows.map(line),
    rule('└', '┴', '┘'),
  ];
}

function storeFolder(name) {
  let folders = [];
  try {
    folders = fs.readdirSync(STORE_DIR);
  } catch {
    return null;
  }
  for (const folder of folders) {
    const pkg = readJsonFile(path.join(STORE_DIR, folder, 'package.json'));
    if (pkg?.name === name) return path.join(STORE_DIR, folder);
  }
  return null;
}

function unpackArchive(file) {
  const target = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-plugin-'));
  const result = spawnSync('tar', ['-xzf', file, '-C', target], { encoding: 'utf8' });
  if (result.status !== 0) throw new CliError(`cannot unpack ${file}: ${(result.stderr || '').trim()}`);
  const top = fs.readdirSync(target);
  return top.length === 1 && fs.statSync(path.join(target, top[0])).isDirectory() ? path.join(target, top[0]) : target;
}

// A folder to install from, and whether it came from a temporary unpack.
function resolveSource(source) {
  const absolute = path.resolve(source);
  if (fs.existsSync(absolute)) {
    const stat = fs.statSync(absolute);
    if (stat.isDirectory()) return { kind: 'folder', path: absolute };
    if (/\.(tgz|gz)$/.test(absolute)) return { kind: 'folder', path: unpackArchive(absolute), temporary: true };
    if (/\.zip$/.test(absolute)) throw new CliError(`unsupported archive: ${source}`);
    if (/\.(js|ts|mjs)$/.test(absolute)) return { kind: 'file', path: absolute };
    throw new CliError(`not a plugin: ${source}`);
  }
  if (source.startsWith('.') || source.startsWith('/') || source.startsWith('~')) throw new CliError(`path not found: ${source}`);
  const folder = storeFolder(source);
  if (!folder) throw new CliError(`package not found in the offline store: ${source}`);
  return { kind: 'folder', path: folder };
}

function removeInstalled(target) {
  let stat;
  try {
    stat = fs.lstatSync(target);
  } catch {
    return;
  }
  // A linked plugin is unlinked; the folder it points at is the user's.
  if (stat.isSymbolicLink() || !stat.isDirectory()) fs.unlinkSync(target);
  else fs.rmSync(target, { recursive: true, force: true });
}

function installFrom(source, { link = false } = {}) {
  const resolved = resolveSource(source);
  fs.mkdirSync(extensionsDir(), { recursive: true });
  let id;
  let target;
  if (resolved.kind === 'file') {
    id = path.basename(resolved.path).replace(/\.(js|ts|mjs)$/, '');
    target = path.join(extensionsDir(), id);
    removeInstalled(target);
    fs.mkdirSync(target);
    fs.copyFileSync(resolved.path, path.join(target, path.basename(resolved.path)));
  } else {
    id = describeFolder(resolved.path, path.basename(resolved.path)).id;
    target = path.join(extensionsDir(), id);
    removeInstalled(target);
    if (link) fs.symlinkSync(resolved.path, target, 'dir');
    else fs.cpSync(resolved.path, target, { recursive: true });
    if (resolved.temporary && !link) fs.rmSync(path.dirname(resolved.path), { recursive: true, force: true });
  }
  const facts = describeFolder(target, id);
  const recordedSource = resolved.kind === 'folder' && !resolved.temporary && resolved.path.startsWith(STORE_DIR) ? source : path.resolve(source);
  updateConfig((root) => {
    root.plugins = isObject(root.plugins) ? root.plugins : {};
    root.plugins.entries = isObject(root.plugins.entries) ? root.plugins.entries : {};
    root.plugins.installs = isObject(root.plugins.installs) ? root.plugins.installs : {};
    root.plugins.entries[id] = { ...(isObject(root.plugins.entries[id]) ? root.plugins.entries[id] : {}), enabled: true };
    root.plugins.installs[id] = { source: recordedSource, installPath: target, version: facts.version, installedAt: isoNow() };
  });
  return { id, version: facts.version };
}

// Success lines never carry the word "error", even inside an echoed id.
function successLine(text, fallback) {
  return text.toLowerCase().includes('error') ? fallback : text;
}

function knownPlugin(config, id) {
  const plugin = allPlugins(config).find((candidate) => candidate.id === id);
  if (!plugin) throw new CliError(`plugin not found: ${id}`);
  return plugin;
}

function setEnabled(id, enabled) {
  knownPlugin(readableConfig(), id);
  updateConfig((root) => {
    root.plugins = isObject(root.plugins) ? root.plugins : {};
    root.plugins.entries = isObject(root.plugins.entries) ? root.plugins.entries : {};
    root.plugins.entries[id] = { ...(isObject(root.plugins.entries[id]) ? root.plugins.entries[id] : {}), enabled };
  });
  const word = enabled ? 'enabled' : 'disabled';
  return [successLine(`Plugin ${id} ${word}`, `Plugin ${word}`)];
}

function update(id) {
  const config = readableConfig();
  const plugin = knownPlugin(config, id);
  if (plugin.origin === 'bundled') return [successLine(`Plugin ${id} is bundled with the core; nothing to update`, 'Nothing to update')];
  const source = valueAt(config, `plugins.installs.${id}.source`);
  if (typeof source !== 'string') return [successLine(`${id}: up to date`, 'Plugin is up to date')];
  const linked = fs.lstatSync(path.join(extensionsDir(), id)).isSymbolicLink();
  const installed = installFrom(source, { link: linked });
  return [successLine(`Updated plugin ${installed.id} (${installed.version})`, 'Plugin updated')];
}

function updateAll() {
  const plugins = globalPlugins(readableConfig());
  if (plugins.length === 0) return ['No plugins to update'];
  return plugins.map((plugin) => successLine(`${plugin.id}: up to date`, 'Plugin is up to date'));
}

function uninstall(id) {
  const plugin = knownPlugin(readableConfig(), id);
  if (plugin.origin === 'bundled') throw new CliError(`cannot uninstall bundled plugin ${id}`);
  removeInstalled(path.join(extensionsDir(), id));
  updateConfig((root) => {
    if (isObject(root.plugins?.entries)) delete root.plugins.entries[id];
    if (isObject(root.plugins?.installs)) delete root.plugins.installs[id];
  });
  return [successLine(`Uninstalled plugin ${id}`, 'Plugin uninstalled')];
}

export function plugins(argv) {
  const [action, ...rest] = argv;
  const words = rest.filter((word) => !word.startsWith('--'));
  const flags = new Set(rest.filter((word) => word.startsWith('--')));
  const required = (usage) => {
    if (!words[0]) throw new CliError(`usage: orvane plugins ${usage}`);
    return words[0];
  };
  switch (action) {
    case 'list':
      return flags.has('--json') ? listJson(allPlugins(readableConfig())) : listTable(allPlugins(readableConfig()));
    case 'install': {
      const installed = installFrom(required('install <source> [--link]'), { link: flags.has('--link') });
      return [successLine(`Installed plugin ${installed.id} (${installed.version})`, 'Plugin installed')];
    }
    case 'enable':
      return setEnabled(required('enable <id>'), true);
    case 'disable':
      return setEnabled(required('disable <id>'), false);
    case 'update':
      return flags.has('--all') ? updateAll() : update(required('update <id>|--all'));
    case 'uninstall':
      return uninstall(required('uninstall <id> --force'));
    default:
      throw new CliError(`unknown command 'plugins ${action ?? ''}'`);
  }
}
