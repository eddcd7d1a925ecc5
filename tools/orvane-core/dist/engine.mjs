// The scripted reply engine: picks a script for a turn and plays it.
// Deterministic apart from ids and timestamps.
import fs from 'node:fs';
import path from 'node:path';
import { hookFile, readJsonFile, writeJsonAtomic } from './common.mjs';
import { SUBTASK_PRESETS, recognise } from './recognisers.mjs';

const FENCE = /^[ \t]*```standin[ \t]*\r?\n([\s\S]*?)\r?\n[ \t]*```[ \t]*$/m;
const LINE = /^[ \t]*standin:[ \t]*([\w-]+)(.*)$/m;

function parsePresetArgs(text) {
  const args = {};
  const pattern = /([\w-]+)=(?:"((?:[^"\\]|\\.)*)"|(\S+))/g;
  let match;
  while ((match = pattern.exec(text)) !== null) {
    args[match[1]] = match[2] !== undefined ? match[2].replace(/\\(.)/g, '$1') : match[3];
  }
  return args;
}

function numberArg(args, name, fallback) {
  const value = Number(args[name]);
  return Number.isFinite(value) && value >= 0 ? value : fallback;
}

export const DEFAULT_REPLY = 'Hello! I\'m the stand-in agent **{{agent}}** (model `{{model}}`). No language model is connected here, so my replies are scripted.\n\n'
  + 'You wrote:\n> {{quoted}}\n\n'
  + 'Put a line such as `standin: tools`, `standin: slow` or `standin: error` in a message to see tool activity, a long run or a failure.';

function defaultScript(chunks = 8, delayMs = 60) {
  return { steps: [{ say: DEFAULT_REPLY, chunks, delayMs }] };
}

const echo = (args) => [{ say: args.text ?? 'You said: {{text}}' }];

const PRESETS = {
  echo: (args) => ({ steps: echo(args) }),
  stream: (args) => ({ steps: [{ say: args.text ?? 'You said: {{text}}', chunks: numberArg(args, 'chunks', 8), delayMs: numberArg(args, 'delay', 60) }] }),
  tools: () => ({
    steps: [
      { say: 'Let me look around the workspace.' },
      { tool: 'read', args: { path: 'README.md' } },
      { tool: 'exec', args: { command: 'ls' } },
      { write: 'outputs/standin-demo.md', content: '# Stand-in demo\n\nWritten by the stand-in agent.\n' },
      { say: ' I read README.md, listed the folder and wrote outputs/standin-demo.md.' },
    ],
  }),
  'fail-tool': () => ({ steps: [{ say: 'Running the command.' }, { tool: 'exec', args: { command: 'false' }, fail: 'exit code 1' }, { say: ' The command did not succeed.' }] }),
  error: (args) => ({ steps: [], end: { error: args.text ?? 'The model provider returned an error.' } }),
  blocked: () => ({ steps: [], end: { error: 'Key is blocked: budget exceeded for this key' } }),
  nokey: () => ({ steps: [], end: { error: 'Unable to find token for provider "{{provider}}"' } }),
  badkey: () => ({ steps: [], end: { error: 'Invalid proxy server token' } }),
  slow: (args) => defaultScript(8, numberArg(args, 'ms', 10000) / 8),
  hang: () => ({ steps: [{ say: 'Working on it…' }, { hang: true }] }),
  'empty-final': () => ({ steps: echo({}), end: 'final-empty' }),
  'lost-final': () => ({ steps: echo({}), end: 'final-empty-lost' }),
  reject: (args) => ({ steps: echo({}), reject: args.text ?? 'The request was rejected.' }),
  'reject-thinking': () => ({ steps: echo({}), rejectThinking: true }),
  'no-ack': () => ({ steps: echo({}), ack: 'never' }),
  'late-ack': (args) => ({ steps: echo({}), ack: { delayMs: numberArg(args, 'ms', 2000) } }),
  'silent-abort': () => ({ steps: [{ say: 'Working on it…' }, { hang: true }], abortEvent: false }),
  drop: (args) => ({ steps: [{ say: 'Before the drop.', chunks: 2 }, { sleepMs: numberArg(args, 'ms', 1000) }, { drop: true }, { say: ' After the drop.', chunks: 2 }] }),
  restart: (args) => ({ steps: [{ say: 'Before the restart.', chunks: 2 }, { sleepMs: numberArg(args, 'ms', 1000) }, { restart: true }] }),
  ...SUBTASK_PRESETS,
};

export class ScriptError extends Error {}

function presetScript(name, args) {
  const preset = PRESETS[name];
  if (!preset) throw new ScriptError(`unknown stand-in preset "${name}"`);
  return preset(args);
}

function normaliseScript(value) {
  if (!value || typeof value !== 'object' || Array.isArray(value)) throw new ScriptError('a stand-in script must be a JSON object');
  if (value.steps !== undefined && !Array.isArray(value.steps)) throw new ScriptError('"steps" must be an array');
  return { ...value, steps: (value.steps ?? []).filter((step) => step && typeof step === 'object') };
}

// The message's own directive, with the directive removed from the text.
export function readDirective(message) {
  const fence = FENCE.exec(message);
  if (fence) {
    let script;
    try {
      script = JSON.parse(fence[1]);
    } catch (error) {
      throw new ScriptError(`the standin block is not valid JSON: ${error.message}`);
    }
    return { script: normaliseScript(script), text: message.replace(FENCE, '').trim() };
  }
  const line = LINE.exec(message);
  if (line) return { script: presetScript(line[1], parsePresetArgs(line[2])), text: message.replace(LINE, '').trim() };
  return null;
}

export function stripDirectives(message) {
  return message.replace(FENCE, '').replace(LINE, '').trim();
}

function ruleMatches(match, turn) {
  if (!match || typeof match !== 'object') return true;
  if (match.agent !== undefined && match.agent !== turn.agent) return false;
  if (match.sessionKey !== undefined && String(match.sessionKey).toLowerCase() !== turn.sessionKey.toLowerCase()) return false;
  if (match.sessionPrefix !== undefined && !turn.sessionKey.startsWith(match.sessionPrefix) && !(turn.sessionId ?? '').startsWith(match.sessionPrefix)) return false;
  if (match.contains !== undefined && !turn.message.includes(match.contains)) return false;
  if (match.via !== undefined && match.via !== turn.via) return false;
  if (match.regex !== undefined) {
    try {
      if (!new RegExp(match.regex).test(turn.message)) return false;
    } catch {
      return false;
    }
  }
  return true;
}

function withRulesLock(action) {
  const lock = `${hookFile('rules.state.json')}.lock`;
  fs.mkdirSync(path.dirname(lock), { recursive: true });
  for (let attempt = 0; ; attempt++) {
    try {
      fs.closeSync(fs.openSync(lock, 'wx'));
      break;
    } catch (error) {
      if (error.code !== 'EEXIST' || attempt > 250) throw error;
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 20);
    }
  }
  try {
    return action();
  } finally {
    fs.rmSync(lock, { force: true });
  }
}

function ruleUses(index) {
  return (readJsonFile(hookFile('rules.state.json')) ?? {})[index] ?? 0;
}

// Rules with `times` count down in a state file beside the rules, under a
// lock; a use is counted only once the turn is accepted.
function countRuleUse(index) {
  withRulesLock(() => {
    const stateFile = hookFile('rules.state.json');
    const state = readJsonFile(stateFile) ?? {};
    state[index] = (state[index] ?? 0) + 1;
    writeJsonAtomic(stateFile, state);
  });
}

function ruleScript(turn) {
  const rules = readJsonFile(hookFile('rules.json'))?.rules;
  if (!Array.isArray(rules)) return null;
  for (const [index, rule] of rules.entries()) {
    if (!rule || !ruleMatches(rule.match, turn)) continue;
    if (rule.times !== undefined && ruleUses(index) >= rule.times) continue;
    const accept = rule.times !== undefined ? () => countRuleUse(index) : () => {};
    if (typeof rule.reply === 'string') {
      const directive = readDirective(rule.reply);
      return { script: directive ? directive.script : { steps: [{ say: rule.reply }] }, accept };
    }
    return { script: normaliseScript(rule.reply), accept };
  }
  return null;
}

// turn: {message, agent, sessionKey, sessionId, via, cwd}. `accept()` is
// called once the turn really runs with the script.
export function chooseScript(turn) {
  const directive = readDirective(turn.message);
  if (directive) return { script: directive.script, text: directive.text, accept: () => {} };
  const text = turn.message.trim();
  const rule = ruleScript(turn);
  if (rule) return { script: rule.script, text, accept: rule.accept };
  return { script: recognise(turn) ?? defaultScript(), text, accept: () => {} };
}

export function expand(template, context) {
  return String(template).replace(/\{\{(\w+)\}\}/g, (whole, name) => (context[name] !== undefined ? String(context[name]) : whole));
}

export function templateContext(values) {
  const quoted = [...values.text].slice(0, 200).join('').replace(/\n/g, '\n> ');
  return { ...values, quoted };
}

function splitCodePoints(text, parts) {
  const points = [...text];
  const count = Math.max(1, Math.min(parts, points.length));
  const size = Math.ceil(points.length / count);
  const chunks = [];
  for (let i = 0; i < points.length; i += size) chunks.push(points.slice(i, i + size).join(''));
  return chunks.length > 0 ? chunks : [''];
}

// Writes stay inside the turn's folder: a message must not be able to reach
// files elsewhere on the machine.
function confinedPath(base, relative) {
  const target = path.resolve(base, relative);
  if (path.isAbsolute(relative) || (target !== base && !target.startsWith(`${base}${path.sep}`))) {
    throw new ScriptError(`path outside the workspace: ${relative}`);
  }
  return target;
}

const RESERVED_TOOL_KEYS = new Set(['provider', 'model', 'toolCallId', 'name', 'phase', 'isError', 'error']);

function toolData(callId, name, args, failure) {
  const data = { toolCallId: callId, name, phase: 'result' };
  for (const [key, value] of Object.entries(args ?? {})) {
    if (!RESERVED_TOOL_KEYS.has(key)) data[key] = value;
  }
  if (failure !== undefined) Object.assign(data, { isError: true, error: failure });
  return data;
}

// Plays the steps. `sink` receives the effects and tells when the run was
// stopped; returns the reply text.
export async function playScript(script, context, sink) {
  let text = '';
  let calls = 0;
  const nextCall = () => `call_${++calls}`;
  for (const step of script.steps) {
    if (sink.stopped()) break;
    if (step.say !== undefined) {
      const chunks = splitCodePoints(expand(step.say, context), Number.isInteger(step.chunks) && step.chunks > 0 ? step.chunks : 1);
      const delay = Number.isFinite(step.delayMs) ? step.delayMs : 30;
      for (const chunk of chunks) {
        await sink.wait(delay);
        if (sink.stopped()) break;
        text += chunk;
        if (text !== '') sink.delta(text);
      }
    } else if (step.tool !== undefined) {
      await sink.wait(Number.isFinite(step.delayMs) ? step.delayMs : 0);
      if (sink.stopped()) break;
      const failure = step.fail !== undefined ? expand(step.fail, context) : undefined;
      sink.tool(toolData(nextCall(), String(step.tool), step.args, failure));
    } else if (step.write !== undefined) {
      const relative = expand(step.write, context);
      const name = step.mode === 'edit' ? 'edit' : 'write';
      try {
        const file = confinedPath(context.cwd, relative);
        fs.mkdirSync(path.dirname(file), { recursive: true });
        fs.writeFileSync(file, expand(step.content ?? '', context));
        sink.tool(toolData(nextCall(), name, { path: relative }));
      } catch (error) {
        sink.tool(toolData(nextCall(), name, { path: relative }, error.message));
      }
    } else if (step.agentUsed !== undefined) {
      sink.tool(toolData(nextCall(), 'delegate', { agentId: String(step.agentUsed) }));
    } else if (step.recruit !== undefined) {
      sink.tool(toolData(nextCall(), 'recruit_agent', { agentId: String(step.recruit) }));
    } else if (step.model !== undefined) {
      sink.model();
    } else if (step.error !== undefined) {
      sink.agentError(expand(step.error, context));
    } else if (step.sleepMs !== undefined) {
      await sink.wait(Number(step.sleepMs) || 0);
    } else if (step.hang !== undefined) {
      await sink.hang();
    } else if (step.drop !== undefined) {
      sink.drop?.();
    } else if (step.restart !== undefined) {
      sink.restart?.(text);
    }
  }
  return text;
}
