// Command-line entry: parses the arguments and runs one command.
import fs from 'node:fs';
import { CliError, hasSafeRestart, hookFile, isProcessAlive, orvanePath, readJsonFile, runtimeFile, version, versionAtLeast } from './common.mjs';
import { agentTurn } from './agentTurn.mjs';
import { agentsAdd, agentsDelete, agentsList } from './agents.mjs';
import { channels } from './channels.mjs';
import { cron } from './cron.mjs';
import { invalidListing, loadConfig, readableConfig, setValueAt, updateConfig, validateConfig, valueAt } from './config.mjs';
import { changeFallbacks, fallbackListing, modelsListJson, modelsStatus, modelsTable, setModel } from './models.mjs';
import { plugins } from './plugins.mjs';
import * as service from './service.mjs';
import { skills } from './skills.mjs';
import { agentDirOf, agentEntries } from './workspace.mjs';
import { sessionsAllAgents } from './sessionsSummary.mjs';

function parseArgs(argv) {
  const positional = [];
  const flags = new Map();
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--') {
      positional.push(...argv.slice(i + 1));
      break;
    }
    if (arg.startsWith('--') && arg.length > 2) {
      const eq = arg.indexOf('=');
      if (eq > 0) flags.set(arg.slice(2, eq), arg.slice(eq + 1));
      else flags.set(arg.slice(2), true);
    } else if (arg === '-h') {
      flags.set('help', true);
    } else {
      positional.push(arg);
    }
  }
  return { positional, flags };
}

function flagValue(argv, name) {
  const index = argv.indexOf(`--${name}`);
  return index >= 0 ? argv[index + 1] : undefined;
}

function unknownOption(option) {
  return new CliError(`unknown option '${option}'`, 1, { lower: true });
}

// ------------------------------------------------------------------- config

function configGet(args) {
  const [key] = args.positional;
  if (!key) throw new CliError('usage: orvane config get <path> [--json]');
  const config = loadConfig();
  if (config.parseError) throw new CliError(`cannot parse ${config.path}: ${config.parseError}`);
  const value = valueAt(config.value, key);
  if (value === undefined) throw new CliError(`config path not found: ${key}`);
  if (!args.flags.has('json') && typeof value === 'string') return [value];
  return [JSON.stringify(value)];
}

function parseValue(text, strict) {
  try {
    return JSON.parse(text);
  } catch {
    if (strict) throw new CliError(`value is not valid JSON: ${text}`);
    return text;
  }
}

function configSet(args) {
  const [key, text] = args.positional;
  if (!key || text === undefined) throw new CliError('usage: orvane config set <path> <value> [--strict-json]');
  const value = parseValue(text, args.flags.has('strict-json'));
  updateConfig((root) => setValueAt(root, key, value));
  const line = `Set ${key} = ${JSON.stringify(value)}`;
  return [line.toLowerCase().includes('error') ? 'Config value set' : line];
}

function configValidate() {
  const config = loadConfig();
  const problems = validateConfig(config);
  if (problems.length === 0) return [`Config valid: ${config.path}`];
  throw new CliError(invalidListing(config, problems).join('\n'), 1, { bare: true });
}

// ------------------------------------------------------------------- doctor

function doctorChecks() {
  const config = loadConfig();
  const problems = validateConfig(config);
  const lines = [];
  let ok = true;
  if (problems.length > 0) {
    ok = false;
    lines.push(...invalidListing(config, problems), `! config: ${problems.length} problem(s) found`);
  } else {
    lines.push('✓ config');
  }
  if (fs.existsSync(orvanePath('logs'))) lines.push('✓ logs folder');
  else {
    ok = false;
    lines.push(`! logs folder: ${orvanePath('logs')} is missing (run "orvane doctor --fix")`);
  }
  const hook = readJsonFile(hookFile('doctor.json'));
  if (Array.isArray(hook?.print)) lines.push(...hook.print.filter((line) => typeof line === 'string'));
  return { ok, lines };
}

function doctorFix() {
  const repairs = [];
  const config = loadConfig().value;
  const folders = [orvanePath('logs'), agentDirOf(config, 'main'), ...agentEntries(config).map((entry) => agentDirOf(config, entry.id))];
  for (const folder of folders) {
    if (fs.existsSync(folder)) continue;
    fs.mkdirSync(folder, { recursive: true });
    repairs.push(`Created ${folder}`);
  }
  const runtime = readJsonFile(runtimeFile());
  if (runtime && !isProcessAlive(runtime.pid)) {
    fs.rmSync(runtimeFile(), { force: true });
    repairs.push(`Removed stale ${runtimeFile()}`);
  }
  return repairs.length > 0 ? repairs : ['Nothing to repair'];
}

function doctor(args) {
  if (args.flags.has('post-upgrade')) {
    if (!versionAtLeast(version(), '2026.7.1-2')) throw unknownOption('--post-upgrade');
    return [JSON.stringify({ ok: true, checks: [{ id: 'config', ok: validateConfig(loadConfig()).length === 0 }], migrations: [] })];
  }
  if (args.flags.has('fix') || args.flags.has('repair')) return doctorFix();
  const { ok, lines } = doctorChecks();
  if (!ok) throw new CliError([...lines, 'Error: doctor found problems'].join('\n'), 1, { bare: true });
  return lines;
}

// ------------------------------------------------------------------ gateway

async function gateway(args, argv) {
  const [sub] = args.positional;
  switch (sub) {
    case 'run': {
      const portText = flagValue(argv, 'port') ?? args.flags.get('port');
      const port = portText === undefined ? undefined : Number(portText);
      if (port !== undefined && !(Number.isInteger(port) && port > 0 && port < 65536)) throw new CliError(`invalid port: ${portText}`);
      const { runGateway } = await import('./gateway/server.mjs');
      await runGateway(port);
      return null;
    }
    case 'install':
      return service.install({ force: args.flags.has('force') });
    case 'uninstall':
      return service.uninstall();
    case 'start':
      return service.start();
    case 'stop':
      return service.stop();
    case 'status':
      return service.status();
    case 'restart':
      if (args.flags.has('safe') && !hasSafeRestart()) throw unknownOption('--safe');
      if (args.flags.has('help')) return service.restartHelp();
      if (args.flags.has('safe')) return service.safeRestart();
      return service.restart();
    default:
      throw new CliError(`unknown command 'gateway ${sub ?? ''}'`.replace(/ '$/, "'"));
  }
}

// ------------------------------------------------------------------- agents

function agents(rest, sub, argv) {
  const words = argv.slice(argv.indexOf('agents') + 2);
  switch (rest[0]) {
    case 'list':
      return agentsList(sub);
    case 'add':
      return agentsAdd(words);
    case 'delete':
      return agentsDelete(words);
    default:
      throw new CliError(`unknown command 'agents ${rest[0] ?? ''}'`);
  }
}

// ------------------------------------------------------------------- models

function requiredId(words, usage) {
  if (!words[0]) throw new CliError(`usage: orvane models ${usage} <id>`);
  return words[0];
}

function fallbacks(kind, words) {
  const [action, ...ids] = words;
  const name = kind === 'image' ? 'image-fallbacks' : 'fallbacks';
  if (action === 'list') return fallbackListing(readableConfig(), kind);
  if (action === 'add' || action === 'remove') return changeFallbacks(kind, action, requiredId(ids, `${name} ${action}`));
  throw new CliError(`unknown command 'models ${name} ${action ?? ''}'`);
}

function models(words, args) {
  const [action, ...rest] = words;
  switch (action) {
    case 'status':
      return modelsStatus(readableConfig());
    case 'list':
      return args.flags.has('json') ? modelsListJson(readableConfig()) : modelsTable(readableConfig());
    case 'set':
      return setModel(requiredId(rest, 'set'));
    case 'set-image':
      return setModel(requiredId(rest, 'set-image'), { image: true });
    case 'fallbacks':
      return fallbacks('text', rest);
    case 'image-fallbacks':
      return fallbacks('image', rest);
    default:
      throw new CliError(`unknown command 'models ${action ?? ''}'`);
  }
}

// ------------------------------------------------------------------- main

const HELP = [
  'Usage: orvane <command> [options]',
  '',
  'Commands:',
  '  gateway run|install|start|stop|restart|status|uninstall',
  '  config get|set|validate',
  '  doctor [--fix] [--non-interactive] [--post-upgrade --json]',
  '  channels status|add|remove --channel <key> [--token <token>] [--account <id>] [--name <name>] [--delete]',
  '  channels login --channel orvane-weixin',
  '  agents list|add|delete',
  '  agent --agent <id> [--session-id <id>] [--timeout <s>] [--channel <c>] -m <message>',
  '  models status|list [--json]|set <id>|set-image <id>',
  '  models fallbacks|image-fallbacks list|add <id>|remove <id>',
  '  cron list [--all] [--json]|add|enable <id>|disable <id>|rm <id>',
  '  skills list',
  '  plugins list [--json]|install <source> [--link]|enable <id>|disable <id>|update <id>|update --all|uninstall <id> --force',
  '',
  'Options:',
  '  --version   Print the version.',
  '  -h, --help  Show this help.',
];

async function run(argv) {
  const args = parseArgs(argv);
  const [command, ...rest] = args.positional;
  if (argv[0] === '--version' || argv[0] === '-V' || argv[0] === '-v') return [version()];
  const sub = { positional: rest, flags: args.flags };
  switch (command) {
    case undefined:
      return HELP;
    case 'config':
      if (rest[0] === 'get') return configGet({ positional: rest.slice(1), flags: args.flags });
      if (rest[0] === 'set') return configSet({ positional: rest.slice(1), flags: args.flags });
      if (rest[0] === 'validate') return configValidate();
      throw new CliError(`unknown command 'config ${rest[0] ?? ''}'`);
    case 'doctor':
      return doctor(sub);
    case 'gateway':
      return gateway(sub, argv);
    case 'agents':
      return agents(rest, sub, argv);
    case 'agent':
      return agentTurn(argv.slice(argv.indexOf('agent') + 1));
    case 'models':
      return models(rest, args);
    case 'sessions':
      return sessionsAllAgents(args.flags);
    case 'channels':
      return channels(argv.slice(argv.indexOf('channels') + 1));
    case 'cron':
      return cron(argv.slice(argv.indexOf('cron') + 1));
    case 'plugins':
      return plugins(argv.slice(argv.indexOf('plugins') + 1));
    case 'skills':
      return skills(rest);
    default:
      throw new CliError(`unknown command '${command}'`);
  }
}

export async function main(argv) {
  try {
    const lines = await run(argv);
    if (lines === null) return;
    if (lines.length > 0) process.stdout.write(`${lines.join('\n')}\n`);
    process.exitCode = 0;
  } catch (error) {
    if (!(error instanceof CliError)) {
      process.stderr.write(`Error: ${error?.stack ?? error}\n`);
      process.exitCode = 1;
      return;
    }
    const text = error.bare ? error.message : `${error.lower ? 'error' : 'Error'}: ${error.message}`;
    process.stderr.write(`${text}\n`);
    process.exitCode = error.status;
  }
}
