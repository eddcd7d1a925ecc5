// `orvane cron`: the scheduled jobs kept in ~/.orvane/cron/jobs.json.
import fs from 'node:fs';
import { randomUUID } from 'node:crypto';
import { CliError, orvanePath, writeJsonAtomic } from './common.mjs';
import { isObject, readableConfig } from './config.mjs';
import { isKnownAgent } from './workspace.mjs';

const VALUE_OPTIONS = new Set(['name', 'cron', 'tz', 'agent', 'session', 'message']);
const CORE_TARGETS = new Set(['main', 'isolated', 'current']);
const DEDICATED_TARGET = /^session:agent:[^:]+:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
// minute, hour, day of month, month, day of week (0 and 7 are Sunday)
const FIELD_RANGES = [[0, 59], [0, 23], [1, 31], [1, 12], [0, 7]];
const SEARCH_MINUTES = 366 * 24 * 60;

export function jobsFile() {
  return orvanePath('cron', 'jobs.json');
}

function parseCronArgs(words) {
  const positional = [];
  const options = new Map();
  for (let i = 0; i < words.length; i++) {
    const word = words[i];
    if (word.startsWith('--') && VALUE_OPTIONS.has(word.slice(2))) {
      if (i + 1 >= words.length) throw new CliError(`option ${word} needs a value`);
      options.set(word.slice(2), words[++i]);
    } else if (word.startsWith('--')) {
      options.set(word.slice(2), true);
    } else {
      positional.push(word);
    }
  }
  return { positional, options };
}

// A file that exists but does not parse is never overwritten.
function readJobs() {
  let text;
  try {
    text = fs.readFileSync(jobsFile(), 'utf8');
  } catch {
    return [];
  }
  let value;
  try {
    value = JSON.parse(text);
  } catch (error) {
    throw new CliError(`cannot parse ${jobsFile()}: ${error.message}`);
  }
  if (!isObject(value) || !Array.isArray(value.jobs)) throw new CliError(`cannot parse ${jobsFile()}: no "jobs" list`);
  return value.jobs.filter((job) => isObject(job) && typeof job.id === 'string');
}

function writeJobs(jobs) {
  writeJsonAtomic(jobsFile(), { jobs }, 0o600);
}

// One field as the set of values it allows, or null when it does not parse.
function fieldValues(text, [low, high]) {
  const values = new Set();
  for (const item of text.split(',')) {
    const match = /^(\*|(\d+)(?:-(\d+))?)(?:\/(\d+))?$/.exec(item);
    if (!match) return null;
    const from = match[1] === '*' ? low : Number(match[2]);
    const to = match[1] === '*' ? high : match[3] !== undefined ? Number(match[3]) : match[4] !== undefined ? high : from;
    const step = match[4] !== undefined ? Number(match[4]) : 1;
    if (from < low || to > high || from > to || step < 1) return null;
    for (let value = from; value <= to; value += step) values.add(value);
  }
  return values;
}

export function parseCronExpression(expr) {
  const fields = typeof expr === 'string' ? expr.trim().split(/\s+/) : [];
  if (fields.length !== 5) return null;
  const sets = fields.map((field, index) => fieldValues(field, FIELD_RANGES[index]));
  if (sets.some((set) => set === null)) return null;
  if (sets[4].has(7)) sets[4].add(0);
  return { minutes: sets[0], hours: sets[1], days: sets[2], months: sets[3], weekdays: sets[4], anyDay: fields[2] === '*', anyWeekday: fields[4] === '*' };
}

export function isTimeZone(name) {
  try {
    new Intl.DateTimeFormat('en-US', { timeZone: name });
    return true;
  } catch {
    return false;
  }
}

function systemTimeZone() {
  return Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
}

function wallClock(format, ms) {
  const parts = Object.fromEntries(format.formatToParts(new Date(ms)).map((part) => [part.type, part.value]));
  const weekdays = { Sun: 0, Mon: 1, Tue: 2, Wed: 3, Thu: 4, Fri: 5, Sat: 6 };
  return { minute: Number(parts.minute), hour: Number(parts.hour) % 24, day: Number(parts.day), month: Number(parts.month), weekday: weekdays[parts.weekday] };
}

function matches(schedule, time) {
  if (!schedule.minutes.has(time.minute) || !schedule.hours.has(time.hour) || !schedule.months.has(time.month)) return false;
  const dayOk = schedule.days.has(time.day);
  const weekdayOk = schedule.weekdays.has(time.weekday);
  // Both day fields restricted: either one may match, as cron has it.
  if (!schedule.anyDay && !schedule.anyWeekday) return dayOk || weekdayOk;
  return dayOk && weekdayOk;
}

// The first whole minute after `afterMs` the expression names in the zone; none within a year.
export function nextRunAtMs(expr, tz, afterMs = Date.now()) {
  const schedule = parseCronExpression(expr);
  if (!schedule) return undefined;
  const format = new Intl.DateTimeFormat('en-US', {
    timeZone: tz, hourCycle: 'h23', minute: 'numeric', hour: 'numeric', day: 'numeric', month: 'numeric', weekday: 'short',
  });
  let ms = Math.floor(afterMs / 60000) * 60000 + 60000;
  for (let i = 0; i < SEARCH_MINUTES; i++, ms += 60000) {
    if (matches(schedule, wallClock(format, ms))) return ms;
  }
  return undefined;
}

function requiredOption(options, name) {
  const value = options.get(name);
  if (typeof value !== 'string' || value === '') throw new CliError(`option --${name} is required`);
  return value;
}

function cronAdd(words) {
  const { options } = parseCronArgs(words);
  const name = requiredOption(options, 'name');
  const expr = requiredOption(options, 'cron');
  if (!parseCronExpression(expr)) throw new CliError(`invalid cron expression "${expr}"`);
  const tz = typeof options.get('tz') === 'string' && options.get('tz') !== '' ? options.get('tz') : systemTimeZone();
  if (!isTimeZone(tz)) throw new CliError(`unknown time zone "${tz}"`);
  const agentId = typeof options.get('agent') === 'string' ? options.get('agent') : 'main';
  if (!isKnownAgent(readableConfig(), agentId)) throw new CliError(`unknown agent "${agentId}"`);
  const target = typeof options.get('session') === 'string' ? options.get('session') : 'main';
  if (!CORE_TARGETS.has(target) && !DEDICATED_TARGET.test(target)) throw new CliError(`invalid session target "${target}"`);
  const message = typeof options.get('message') === 'string' ? options.get('message') : '';

  const jobs = readJobs();
  const next = nextRunAtMs(expr, tz);
  const job = {
    id: randomUUID(),
    name,
    schedule: { kind: 'cron', expr, tz },
    agentId,
    sessionTarget: target,
    payload: { kind: 'agentTurn', message },
    enabled: true,
    status: 'idle',
    createdAtMs: Date.now(),
    state: next === undefined ? {} : { nextRunAtMs: next },
  };
  writeJobs([...jobs, job]);
  return JSON.stringify({ job }, null, 2).split('\n');
}

function cronList(words) {
  const { options } = parseCronArgs(words);
  const jobs = readJobs().filter((job) => options.has('all') || job.enabled !== false);
  if (options.has('json')) return JSON.stringify({ jobs }, null, 2).split('\n');
  if (jobs.length === 0) return ['No scheduled jobs'];
  return jobs.map((job) => `${job.id}  ${job.enabled === false ? 'disabled' : 'enabled '}  ${job.schedule?.expr ?? ''}  ${job.name ?? ''}`);
}

function changeJob(words, change) {
  const [id] = parseCronArgs(words).positional;
  if (!id) throw new CliError('usage: orvane cron enable|disable|rm <id>');
  const jobs = readJobs();
  const index = jobs.findIndex((job) => job.id === id);
  if (index < 0) throw new CliError(`job not found: ${id}`);
  writeJobs(change(jobs, index));
  return id;
}

function setEnabled(words, enabled) {
  const id = changeJob(words, (jobs, index) => {
    const job = jobs[index];
    const state = isObject(job.state) ? { ...job.state } : {};
    const next = enabled ? nextRunAtMs(job.schedule?.expr, job.schedule?.tz ?? systemTimeZone()) : undefined;
    if (next === undefined) delete state.nextRunAtMs;
    else state.nextRunAtMs = next;
    jobs[index] = { ...job, enabled, status: enabled ? 'idle' : 'disabled', state };
    return jobs;
  });
  return [`Job ${id} ${enabled ? 'enabled' : 'disabled'}`];
}

export function cron(words) {
  const [action, ...rest] = words;
  switch (action) {
    case 'list':
      return cronList(rest);
    case 'add':
      return cronAdd(rest);
    case 'enable':
      return setEnabled(rest, true);
    case 'disable':
      return setEnabled(rest, false);
    case 'rm':
      return [`Job ${changeJob(rest, (jobs, index) => jobs.filter((_, i) => i !== index))} removed`];
    default:
      throw new CliError(`unknown command 'cron ${action ?? ''}'`);
  }
}
