// Skills: `orvane skills list`, and the `skills` program (add, remove) that
// stands in for the skill installer the app reaches through npx. Bundled
// skills ship in the package's skills/ folder; global ones live in
// ~/.orvane/skills, workspace ones in the default agent's workspace.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { CliError, PACKAGE_DIR, orvanePath } from './common.mjs';
import { readableConfig } from './config.mjs';
import { defaultAgentId, workspaceOf } from './workspace.mjs';

const BUNDLED_DIR = path.join(PACKAGE_DIR, 'skills');

function globalSkillsDir() {
  return orvanePath('skills');
}

function workspaceSkillsDir() {
  const config = readableConfig();
  return path.join(workspaceOf(config, defaultAgentId(config)), 'skills');
}

function unquote(text) {
  return text.trim().replace(/^["']+|["']+$/g, '');
}

// The front matter of a SKILL.md: plain `key: value` lines, lists as [a, b].
export function frontMatter(text) {
  const lines = text.replace(/\r\n/g, '\n').split('\n');
  const values = {};
  if (lines[0]?.trim() !== '---') return values;
  for (const line of lines.slice(1)) {
    if (line.trim() === '---') break;
    const colon = line.indexOf(':');
    if (colon < 0) continue;
    const key = line.slice(0, colon).trim();
    const raw = line.slice(colon + 1).trim();
    values[key] = raw.startsWith('[') && raw.endsWith(']')
      ? raw.slice(1, -1).split(',').map(unquote).filter(Boolean)
      : unquote(raw);
  }
  return values;
}

function isDirectory(file) {
  try {
    return fs.lstatSync(file).isDirectory();
  } catch {
    return false;
  }
}

// The skills of one folder: its non-hidden sub-folders with a SKILL.md.
function skillsIn(folder, source) {
  let names = [];
  try {
    names = fs.readdirSync(folder).filter((name) => !name.startsWith('.')).sort();
  } catch {
    return [];
  }
  return names
    .map((name) => path.join(folder, name))
    .filter((dir) => isDirectory(dir) && fs.existsSync(path.join(dir, 'SKILL.md')))
    .map((dir) => {
      const meta = frontMatter(fs.readFileSync(path.join(dir, 'SKILL.md'), 'utf8'));
      return {
        dir,
        name: typeof meta.name === 'string' && meta.name ? meta.name : path.basename(dir),
        description: typeof meta.description === 'string' ? meta.description : '',
        emoji: typeof meta.emoji === 'string' ? meta.emoji : '',
        requires: Array.isArray(meta.requires) ? meta.requires : [],
        source,
      };
    });
}

function onPath(program) {
  return (process.env.PATH ?? '').split(':').some((dir) => {
    try {
      fs.accessSync(path.join(dir || '.', program), fs.constants.X_OK);
      return true;
    } catch {
      return false;
    }
  });
}

function installedSkills() {
  return [
    ...skillsIn(BUNDLED_DIR, 'orvane-bundled'),
    ...skillsIn(globalSkillsDir(), 'orvane-extra'),
    ...skillsIn(workspaceSkillsDir(), 'orvane-workspace'),
  ];
}

// Display width: the emoji the skills carry take two columns.
function width(text) {
  let columns = 0;
  for (const character of text) {
    const code = character.codePointAt(0);
    if (code === 0xfe0f || code === 0x200d) continue;
    columns += code >= 0x1f000 ? 2 : 1;
  }
  return columns;
}

function pad(text, columns) {
  return text + ' '.repeat(Math.max(0, columns - width(text)));
}

// Never wraps a cell: the app's readers would join wrapped names differently.
export function skillsList() {
  const rows = installedSkills().map((skill) => {
    const missing = skill.requires.filter((program) => !onPath(program));
    const description = missing.length > 0 ? `${skill.description} (needs: ${missing.join(', ')})` : skill.description;
    return [missing.length > 0 ? '✗ missing' : '✓ ready', skill.emoji ? `${skill.emoji} ${skill.name}` : skill.name, description, skill.source];
  });
  const header = ['Status', 'Skill', 'Description', 'Source'];
  const widths = header.map((title, column) => Math.max(width(title), ...rows.map((row) => width(row[column]))));
  const rule = (left, middle, right) => `${left}${widths.map((columns) => '─'.repeat(columns + 2)).join(middle)}${right}`;
  const line = (cells) => `│ ${cells.map((cell, column) => pad(cell, widths[column])).join(' │ ')} │`;
  const ready = rows.filter((row) => row[0] === '✓ ready').length;
  return [
    `Skills (${ready}/${rows.length} ready)`,
    rule('┌', '┬', '┐'),
    line(header),
    rule('├', '┼', '┤'),
    ...rows.map(line),
    rule('└', '┴', '┘'),
  ];
}

export function skills(words) {
  const [action] = words;
  if (action === 'list') return skillsList();
  throw new CliError(`unknown command 'skills ${action ?? ''}'`);
}

// ------------------------------------------------------- the skills program

function isLocalGitRepository(folder) {
  return fs.existsSync(path.join(folder, '.git')) || (fs.existsSync(path.join(folder, 'HEAD')) && fs.existsSync(path.join(folder, 'objects')));
}

// A local folder to read skills from, and a clean-up for a temporary clone:
// a folder (or file:// address) with a skills/ folder is read in place, a
// bare repository is cloned first. Nothing is fetched from elsewhere.
function sourceFolder(source) {
  let folder = null;
  if (source.startsWith('file://')) folder = fileURLToPath(source);
  else if (path.isAbsolute(source) || source.startsWith('.')) folder = path.resolve(source);
  if (folder === null) throw new CliError(`network access is disabled in the stand-in: ${source}`);
  if (!fs.existsSync(folder)) throw new CliError(`source not found: ${source}`);
  if (fs.existsSync(path.join(folder, 'skills')) || !isLocalGitRepository(folder)) return { folder, done() {} };
  const temporary = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-skills-'));
  const clone = spawnSync('git', ['clone', '-q', '--', folder, path.join(temporary, 'repo')], { encoding: 'utf8' });
  if (clone.status !== 0) {
    fs.rmSync(temporary, { recursive: true, force: true });
    throw new CliError(`cannot clone ${source}: ${(clone.stderr ?? '').trim()}`);
  }
  return { folder: path.join(temporary, 'repo'), done: () => fs.rmSync(temporary, { recursive: true, force: true }) };
}

function parseProgramArgs(argv) {
  const options = { global: false, skill: null, positional: [] };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '-g' || arg === '--global') options.global = true;
    else if (arg === '-y' || arg === '--yes') continue;
    else if (arg === '--skill') options.skill = argv[++i] ?? null;
    else if (arg === '--') options.positional.push(...argv.slice(i + 1)), (i = argv.length);
    else if (arg.startsWith('-')) throw new CliError(`unknown option '${arg}'`);
    else options.positional.push(arg);
  }
  return options;
}

function destinationDir(global) {
  return global ? globalSkillsDir() : workspaceSkillsDir();
}

function skillsAdd(options) {
  const [source] = options.positional;
  if (!source) throw new CliError('usage: skills add <source> [--skill <name>] [-g] [-y]');
  const { folder, done } = sourceFolder(source);
  try {
    const found = skillsIn(path.join(folder, 'skills'), 'source');
    const chosen = options.skill === null ? found : found.filter((skill) => skill.name === options.skill);
    if (chosen.length === 0) throw new CliError(`skill not found in ${source}: ${options.skill ?? '(any)'}`);
    const lines = [];
    for (const skill of chosen) {
      const target = path.join(destinationDir(options.global), skill.name);
      fs.rmSync(target, { recursive: true, force: true });
      fs.mkdirSync(path.dirname(target), { recursive: true });
      fs.cpSync(skill.dir, target, { recursive: true });
      lines.push(`✓ Installed ${skill.name} (${options.global ? 'global' : 'workspace'})`);
    }
    return lines;
  } finally {
    done();
  }
}

function skillsRemove(options) {
  const [name] = options.positional;
  if (!name) throw new CliError('usage: skills remove <name> [-g] [-y]');
  const target = path.join(destinationDir(options.global), name);
  if (path.dirname(target) !== destinationDir(options.global) || !isDirectory(target)) {
    if (skillsIn(BUNDLED_DIR, 'orvane-bundled').some((skill) => skill.name === name)) throw new CliError(`${name} is bundled with the core`);
    throw new CliError(`skill not installed: ${name}`);
  }
  fs.rmSync(target, { recursive: true, force: true });
  return [`✓ Removed ${name}`];
}

export function skillsProgram(argv) {
  const [action, ...rest] = argv;
  const options = parseProgramArgs(rest);
  if (action === 'add') return skillsAdd(options);
  if (action === 'remove') return skillsRemove(options);
  throw new CliError(`unknown command '${action ?? ''}'`);
}
