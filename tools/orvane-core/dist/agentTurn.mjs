// `orvane agent`: one turn inside the CLI process, answered by the same reply
// engine and kept in the same session files as a gateway run, so it works
// whether or not the gateway runs. Used by the collaboration engine and the
// help assistant alike.
import { randomUUID } from 'node:crypto';
import path from 'node:path';
import { CliError } from './common.mjs';
import { readableConfig, valueAt } from './config.mjs';
import { ScriptError, chooseScript, expand, playScript, stripDirectives, templateContext } from './engine.mjs';
import { keyProblem, turnModel } from './models.mjs';
import { activeBranch, appendMessage, ensureTranscript, readTranscript, updateSession } from './sessions.mjs';
import { agentEntry, ensureWorkspace, isKnownAgent, sessionsDirOf, workspaceOf } from './workspace.mjs';

const OPTIONS = {
  '--agent': 'agent',
  '--session-id': 'sessionId',
  '--timeout': 'timeout',
  '--channel': 'channel',
  '-m': 'message',
  '--message': 'message',
};
const TRANSCRIPT_ID = /^[A-Za-z0-9_-]{1,128}$/;
const DEFAULT_TIMEOUT_SECONDS = 600;

function turnOptions(words) {
  const options = {};
  for (let i = 0; i < words.length; i++) {
    const name = OPTIONS[words[i]];
    if (!name) throw new CliError(`unknown option '${words[i]}'`, 1, { lower: true });
    if (i + 1 >= words.length) throw new CliError(`option '${words[i]}' argument missing`, 1, { lower: true });
    options[name] = words[++i];
  }
  if (options.message === undefined) throw new CliError('usage: orvane agent --agent <id> [--session-id <id>] [--timeout <s>] [--channel <c>] -m <message>');
  return options;
}

function timeoutSeconds(options, config) {
  if (options.timeout !== undefined) {
    const given = Number(options.timeout);
    if (!Number.isInteger(given) || given <= 0) throw new CliError(`invalid --timeout "${options.timeout}"`);
    return given;
  }
  const configured = valueAt(config, 'agents.defaults.timeoutSeconds');
  return Number.isInteger(configured) && configured > 0 ? configured : DEFAULT_TIMEOUT_SECONDS;
}

// Lines both of the app's output filters drop; a real core prints such lines too.
function printNoise(agent, workspace) {
  if (process.env.ORVANE_STANDIN_NOISE === '0') return;
  process.stderr.write(`[plugins] 19 stock plugins loaded\n[agent-scope] agent=${agent} workspace=${workspace}\nConfig warnings: none\n`);
}

function tokens(text) {
  return Math.ceil(Buffer.byteLength(text, 'utf8') / 4);
}

function messageText(content) {
  if (typeof content === 'string') return content;
  if (!Array.isArray(content)) return '';
  return content.filter((part) => part && part.type === 'text' && typeof part.text === 'string').map((part) => part.text).join('');
}

// The session entry of the turn; a new one takes the given id as its transcript id when it can name a file.
function openSession(agent, options) {
  const sessionKey = options.sessionId !== undefined ? `agent:${agent}:${options.sessionId.toLowerCase()}` : `agent:${agent}:main`;
  return updateSession(sessionKey, (entry, isNew) => {
    if (isNew && options.sessionId !== undefined && TRANSCRIPT_ID.test(options.sessionId)) {
      entry.sessionId = options.sessionId;
      entry.sessionFile = path.join(sessionsDirOf(agent), `${options.sessionId}.jsonl`);
    } else if (isNew && options.sessionId !== undefined) {
      entry.sessionId = randomUUID();
      entry.sessionFile = path.join(sessionsDirOf(agent), `${entry.sessionId}.jsonl`);
    }
    entry.updatedAt = Date.now();
    if (options.channel !== undefined) entry.lastChannel = options.channel;
  });
}

// Plays the script until it ends or the time limit strikes.
async function playWithin(script, context, seconds, onTool) {
  let timedOut = false;
  const wakers = new Set();
  const timer = setTimeout(() => {
    timedOut = true;
    for (const wake of [...wakers]) wake();
  }, seconds * 1000);
  let text = '';
  const wait = (ms) => (timedOut ? Promise.resolve() : new Promise((resolve) => {
    const done = () => {
      clearTimeout(pause);
      wakers.delete(done);
      resolve();
    };
    const pause = Number.isFinite(ms) ? setTimeout(done, Math.max(0, ms)) : null;
    wakers.add(done);
  }));
  try {
    const reply = await playScript(script, context, {
      stopped: () => timedOut,
      wait,
      hang: () => wait(Infinity),
      delta: (sofar) => {
        text = sofar;
      },
      tool: onTool,
      model: () => {},
      agentError: () => {},
    });
    return { text: timedOut ? text : reply, timedOut };
  } finally {
    clearTimeout(timer);
  }
}

export async function agentTurn(words) {
  const options = turnOptions(words);
  const config = readableConfig();
  const agent = options.agent ?? 'main';
  if (!isKnownAgent(config, agent)) throw new CliError(`unknown agent "${agent}"`);
  const seconds = timeoutSeconds(options, config);
  const cwd = process.cwd();
  printNoise(agent, workspaceOf(config, agent));

  const session = openSession(agent, options);
  let chosen;
  try {
    chosen = chooseScript({ message: options.message, agent, sessionKey: session.storedKey, sessionId: options.sessionId, via: 'cli', cwd });
  } catch (error) {
    if (error instanceof ScriptError) throw new CliError(error.message);
    throw error;
  }
  chosen.accept();

  const model = turnModel(config, session.entry, agentEntry(config, agent));
  ensureWorkspace(workspaceOf(config, agent));
  ensureTranscript(session.transcript, session.entry.sessionId, cwd);
  const earlier = activeBranch(readTranscript(session.transcript))
    .filter((entry) => entry.message?.role === 'user')
    .map((entry) => stripDirectives(messageText(entry.message.content)));
  const context = templateContext({
    text: chosen.text, agent, sessionKey: session.storedKey, sessionId: session.entry.sessionId, model: model.key,
    provider: model.provider, thinking: 'auto', turn: earlier.length + 1, history: earlier.join(' | '), attachments: 0, cwd,
  });
  appendMessage(session.transcript, { role: 'user', content: options.message, timestamp: Date.now() });

  const writeReply = (text, fields) => appendMessage(session.transcript, {
    role: 'assistant', content: [{ type: 'text', text }], timestamp: Date.now(), model: model.key, ...fields,
  });
  const problem = keyProblem(model);
  if (problem) {
    writeReply('', { stopReason: 'error', errorMessage: problem });
    throw new CliError(problem);
  }

  const played = await playWithin(chosen.script, context, seconds, (data) => appendMessage(session.transcript, {
    role: 'toolResult', toolName: data.name, toolCallId: data.toolCallId,
    content: [{ type: 'text', text: data.isError ? data.error : '(done)' }], isError: data.isError === true, timestamp: Date.now(),
  }));
  const end = chosen.script.end ?? 'final';
  const failure = played.timedOut ? `agent run timed out after ${seconds}s`
    : end && typeof end === 'object' && end.error !== undefined ? expand(end.error, context) : null;
  if (failure) {
    writeReply(played.text, { stopReason: 'error', errorMessage: failure });
    if (played.text !== '') process.stdout.write(`${played.text}\n`);
    throw new CliError(failure);
  }
  if (end !== 'final-empty-lost') writeReply(played.text, { stopReason: 'stop' });
  updateSession(session.storedKey, (entry) => {
    entry.updatedAt = Date.now();
    entry.inputTokens = (entry.inputTokens ?? 0) + tokens(options.message);
    entry.outputTokens = (entry.outputTokens ?? 0) + tokens(played.text);
    entry.totalTokens = entry.inputTokens + entry.outputTokens;
  });
  return end === 'final' ? [played.text] : [];
}
