// Chat runs of this gateway process: queueing per session, playing the
// script, the transcript lines and the events of each run.
import { valueAt } from '../config.mjs';
import { ScriptError, chooseScript, playScript, stripDirectives, templateContext, expand } from '../engine.mjs';
import { keyProblem, turnModel } from '../models.mjs';
import {
  activeBranch, appendMessage, ensureTranscript, lookupSession, parseSessionKey, readTranscript, renewSession, updateSession,
} from '../sessions.mjs';
import { agentEntry, ensureWorkspace, isKnownAgent, workspaceOf } from '../workspace.mjs';
import { invalidRequest } from './errors.mjs';

const THINKING_LEVELS = ['none', 'minimal', 'low', 'medium', 'high'];
const REMEMBERED_RUNS = 1000;

function tokens(text) {
  return Math.ceil(Buffer.byteLength(text, 'utf8') / 4);
}

// session.reset: `idle` renews a session unused for idleMinutes, `daily` the
// first turn after 04:00 local time.
function resetDue(config, entry, now) {
  const mode = valueAt(config, 'session.reset.mode');
  const last = Number.isFinite(entry.lastInteractionAt) ? entry.lastInteractionAt : entry.updatedAt;
  if (!Number.isFinite(last)) return false;
  if (mode === 'idle') {
    const minutes = valueAt(config, 'session.reset.idleMinutes');
    return Number.isFinite(minutes) && minutes > 0 && now - last > minutes * 60000;
  }
  if (mode === 'daily') {
    const boundary = new Date(now);
    boundary.setHours(4, 0, 0, 0);
    if (boundary.getTime() > now) boundary.setDate(boundary.getDate() - 1);
    return last < boundary.getTime();
  }
  return false;
}

function messageText(content) {
  if (typeof content === 'string') return content;
  if (!Array.isArray(content)) return '';
  return content.filter((part) => part && part.type === 'text' && typeof part.text === 'string').map((part) => part.text).join('');
}

// An ended run is remembered for agent.wait and idempotent re-sends only; its
// message, attachments and script could pin megabytes each.
function endedRecord({ runId, storedKey, state, error, queuedAt, startedAt, endedAt }) {
  return { runId, storedKey, state, error, queuedAt, startedAt, endedAt, active: false };
}

class Run {
  constructor(fields) {
    Object.assign(this, fields);
    this.state = 'queued';
    this.text = '';
    this.seq = 0;
    this.wakers = new Set();
    this.endWaiters = new Set();
  }

  get active() {
    return this.state === 'queued' || this.state === 'running';
  }

  // Resolves after ms, or at once when the run stops.
  wait(ms) {
    if (!this.active) return Promise.resolve();
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        this.wakers.delete(done);
        resolve();
      };
      const timer = Number.isFinite(ms) ? setTimeout(done, Math.max(0, ms)) : null;
      this.wakers.add(done);
    });
  }

  finish(state, endedAt = Date.now()) {
    this.state = state;
    this.endedAt = endedAt;
    for (const wake of [...this.wakers]) wake();
    for (const waiter of [...this.endWaiters]) waiter();
  }
}

export class RunManager {
  constructor(gateway) {
    this.gateway = gateway;
    this.runs = new Map();
    this.endedIds = [];
  }

  queuedCount() {
    return [...this.runs.values()].filter((run) => run.state === 'queued').length;
  }

  runningCount() {
    return [...this.runs.values()].filter((run) => run.state === 'running').length;
  }

  activeCount() {
    return this.queuedCount() + this.runningCount();
  }

  sessionRuns(storedKey) {
    const lower = storedKey.toLowerCase();
    return [...this.runs.values()].filter((run) => run.active && run.storedKey.toLowerCase() === lower);
  }

  // ------------------------------------------------------------- chat.send

  send(params, connection, requestId) {
    const { sessionKey, idempotencyKey, message, attachments, thinking } = params;
    const problem = [
      [typeof sessionKey !== 'string' || sessionKey.trim() === '', 'sessionKey must be a non-empty string'],
      [typeof idempotencyKey !== 'string' || idempotencyKey.trim() === '', 'idempotencyKey must be a non-empty string'],
      [typeof message !== 'string', 'message must be a string'],
      [attachments !== undefined && !(Array.isArray(attachments) && attachments.every((a) => a && typeof a === 'object')), 'attachments must be an array of objects'],
      [thinking !== undefined && typeof thinking !== 'string', 'thinking must be a string'],
    ].find(([failed]) => failed);
    if (problem) throw invalidRequest(`invalid chat.send params: ${problem[1]}`);

    const known = this.runs.get(idempotencyKey);
    if (known) return { runId: idempotencyKey, status: known.active ? 'in_flight' : known.state };

    const config = this.gateway.config();
    const { agentId, storedKey } = parseSessionKey(sessionKey);
    if (!isKnownAgent(config, agentId)) throw invalidRequest(`unknown agent: ${agentId}`);
    if (thinking !== undefined && !THINKING_LEVELS.includes(thinking)) throw invalidRequest(`invalid thinking level "${thinking}"`);

    const session = this.peekSession(sessionKey);
    const model = turnModel(config, session?.entry, agentEntry(config, agentId));
    let chosen;
    try {
      chosen = chooseScript({
        message, agent: agentId, sessionKey: storedKey, sessionId: session?.entry.sessionId, via: 'gateway', cwd: workspaceOf(config, agentId),
      });
    } catch (error) {
      if (error instanceof ScriptError) throw invalidRequest(error.message);
      throw error;
    }
    const script = chosen.script;
    if (thinking !== undefined && thinking !== 'none' && (!model.reasoning || script.rejectThinking === true)) {
      throw invalidRequest(`thinking level "${thinking}" is not supported by model ${model.key}`);
    }
    if (typeof script.reject === 'string') throw invalidRequest(script.reject);
    chosen.accept();

    const run = new Run({
      runId: idempotencyKey, sessionKey, storedKey, agentId, message, text: '', script, scriptText: chosen.text,
      attachments: attachments ?? [], thinking, queuedAt: Date.now(),
    });
    const waiting = this.sessionRuns(storedKey).length > 0 || this.runningCount() >= this.maxConcurrent();
    this.runs.set(idempotencyKey, run);
    const reply = { runId: idempotencyKey, status: waiting ? 'queued' : 'started' };
    this.acknowledge(run, connection, requestId, reply);
    return undefined;
  }

  // An unreadable index fails the run itself, once it starts.
  peekSession(sessionKey) {
    try {
      return lookupSession(sessionKey);
    } catch {
      return null;
    }
  }

  acknowledge(run, connection, requestId, reply) {
    const ack = run.script.ack;
    if (ack === 'never') {
      setImmediate(() => this.pump());
    } else if (ack && typeof ack === 'object' && Number.isFinite(ack.delayMs)) {
      setTimeout(() => connection.answer(requestId, reply), ack.delayMs);
      setImmediate(() => this.pump());
    } else {
      connection.answer(requestId, reply);
      setImmediate(() => this.pump());
    }
  }

  maxConcurrent() {
    const value = valueAt(this.gateway.config(), 'agents.defaults.maxConcurrent');
    return Number.isInteger(value) && value >= 1 ? value : 4;
  }

  // Starts queued runs: one at a time per session, a bounded number overall.
  pump() {
    const busy = new Set();
    let running = 0;
    for (const run of this.runs.values()) {
      if (run.state === 'running') {
        busy.add(run.storedKey.toLowerCase());
        running++;
      }
    }
    for (const run of this.runs.values()) {
      if (running >= this.maxConcurrent()) return;
      if (run.state !== 'queued' || busy.has(run.storedKey.toLowerCase())) continue;
      busy.add(run.storedKey.toLowerCase());
      running++;
      this.start(run);
    }
  }

  // ------------------------------------------------------------------ events

  emit(run, event, payload) {
    this.gateway.broadcast(event, { runId: run.runId, sessionKey: run.sessionKey, idempotencyKey: run.runId, ...payload, seq: ++run.seq });
  }

  chatEvent(run, state, extra) {
    const payload = { state, runId: run.runId, sessionKey: run.sessionKey, idempotencyKey: run.runId, seq: ++run.seq, ...extra };
    this.gateway.broadcast('chat', payload);
  }

  agentEvent(run, stream, data) {
    this.emit(run, 'agent', { stream, data });
  }

  // ------------------------------------------------------------------ a run

  start(run) {
    const config = this.gateway.config();
    run.state = 'running';
    run.startedAt = Date.now();
    try {
      this.prepare(run, config);
    } catch (error) {
      this.agentEvent(run, 'lifecycle', { phase: 'start', startedAt: run.startedAt });
      this.fail(run, error.message, false);
      return;
    }
    this.agentEvent(run, 'lifecycle', { phase: 'start', startedAt: run.startedAt });
    this.play(run).catch((error) => {
      if (run.state === 'running') this.fail(run, `internal failure: ${error.message}`, true);
    });
  }

  // Session entry, transcript and the user message, all before any event.
  prepare(run, config) {
    const session = updateSession(run.sessionKey, (entry, isNew) => {
      if (!isNew && resetDue(config, entry, run.startedAt)) renewSession(run.agentId, entry);
      entry.updatedAt = run.startedAt;
    });
    run.storedKey = session.storedKey;
    run.sessionId = session.entry.sessionId;
    run.transcript = session.transcript;
    run.model = turnModel(config, session.entry, agentEntry(config, run.agentId));
    run.cwd = workspaceOf(config, run.agentId);
    ensureWorkspace(run.cwd);
    ensureTranscript(run.transcript, run.sessionId, run.cwd);
    const branch = activeBranch(readTranscript(run.transcript));
    const earlier = branch.filter((entry) => entry.message?.role === 'user').map((entry) => stripDirectives(messageText(entry.message.content)));
    run.context = templateContext({
      text: run.scriptText, agent: run.agentId, sessionKey: run.sessionKey, sessionId: run.sessionId, model: run.model.key,
      provider: run.model.provider, thinking: run.thinking ?? 'auto', turn: earlier.length + 1, history: earlier.join(' | '),
      attachments: run.attachments.length, cwd: run.cwd,
    });
    const userKey = `${run.runId}:user`;
    const timestamp = Date.now();
    const userMessage = { role: 'user', content: run.message, timestamp, idempotencyKey: userKey, __orvane: { senderIsOwner: true, idempotencyKey: userKey } };
    appendMessage(run.transcript, userMessage, timestamp);
  }

  async play(run) {
    const problem = keyProblem(run.model);
    if (problem) {
      this.fail(run, problem, true);
      return;
    }
    const limit = valueAt(this.gateway.config(), 'agents.defaults.timeoutSeconds');
    const timer = Number.isFinite(limit) && limit > 0
      ? setTimeout(() => this.fail(run, `Agent run timed out after ${limit}s`, true), limit * 1000)
      : null;
    try {
      await playScript(run.script, run.context, this.sink(run));
    } finally {
      clearTimeout(timer);
    }
    if (run.state !== 'running') return;
    const end = run.script.end ?? 'final';
    if (end && typeof end === 'object' && end.error !== undefined) {
      this.fail(run, expand(end.error, run.context), true);
    } else {
      this.complete(run, end);
    }
  }

  sink(run) {
    return {
      stopped: () => run.state !== 'running',
      wait: (ms) => run.wait(ms),
      hang: () => run.wait(Infinity),
      delta: (text) => {
        run.text = text;
        this.chatEvent(run, 'delta', { message: { role: 'assistant', content: [{ type: 'text', text }], timestamp: Date.now() } });
      },
      tool: (data) => {
        const timestamp = Date.now();
        this.appendToTranscript(run, 'tool result', {
          role: 'toolResult', toolName: data.name, toolCallId: data.toolCallId,
          content: [{ type: 'text', text: data.isError ? data.error : '(done)' }], isError: data.isError === true, timestamp,
        }, timestamp);
        this.agentEvent(run, 'tool', data);
      },
      model: () => this.agentEvent(run, 'model', { provider: run.model.provider, model: run.model.id }),
      agentError: (message) => this.agentEvent(run, 'error', { message }),
      drop: () => this.gateway.dropSockets(),
      restart: () => this.gateway.abruptExit(),
    };
  }

  usage(run, reply) {
    const override = run.script.usage;
    const input = Number.isInteger(override?.input) ? override.input : tokens(run.message) + 10 * run.attachments.length;
    const output = Number.isInteger(override?.output) ? override.output : tokens(reply);
    return { input, output, totalTokens: input + output };
  }

  // A transcript the app moved away during the run (a chat reset) stays gone.
  appendToTranscript(run, what, message, timestamp) {
    try {
      if (!appendMessage(run.transcript, message, timestamp)) {
        this.gateway.log('info', `${what} of run ${run.runId} not written: ${run.transcript} is gone`);
      }
    } catch (error) {
      this.gateway.log('warn', `${what} of run ${run.runId} not written: ${error.message}`);
    }
  }

  // The final assistant message goes to the transcript before the event.
  writeAssistant(run, fields) {
    const timestamp = Date.now();
    this.appendToTranscript(run, 'reply', {
      role: 'assistant', content: [{ type: 'text', text: run.text }], timestamp, idempotencyKey: run.runId, model: run.model.key, ...fields,
    }, timestamp);
    return timestamp;
  }

  recordUsage(run, usage) {
    try {
      updateSession(run.sessionKey, (entry) => {
        entry.updatedAt = Date.now();
        entry.inputTokens = (entry.inputTokens ?? 0) + usage.input;
        entry.outputTokens = (entry.outputTokens ?? 0) + usage.output;
        entry.totalTokens = (entry.totalTokens ?? 0) + usage.totalTokens;
      });
    } catch (error) {
      this.gateway.log('warn', `usage of run ${run.runId} not recorded: ${error.message}`);
    }
  }

  complete(run, end) {
    const usage = this.usage(run, run.text);
    let endedAt = Date.now();
    if (end !== 'final-empty-lost') endedAt = this.writeAssistant(run, { stopReason: 'stop', usage });
    this.recordUsage(run, usage);
    run.finish('ok', endedAt);
    if (end === 'final') {
      const message = { role: 'assistant', content: [{ type: 'text', text: run.text }], timestamp: endedAt };
      this.chatEvent(run, 'final', { message, stopReason: 'stop', usage });
    } else if (end === 'final-empty' || end === 'final-empty-lost') {
      this.chatEvent(run, 'final', { stopReason: 'stop', usage });
    }
    this.ended(run);
  }

  fail(run, errorMessage, userWritten) {
    if (!run.active) return;
    let endedAt = Date.now();
    if (userWritten) endedAt = this.writeAssistant(run, { stopReason: 'error', errorMessage });
    run.error = errorMessage;
    run.finish('error', endedAt);
    this.chatEvent(run, 'error', { errorMessage });
    this.ended(run);
  }

  ended(run) {
    this.agentEvent(run, 'lifecycle', { phase: 'end', endedAt: run.endedAt });
    const seconds = ((run.endedAt - (run.startedAt ?? run.queuedAt)) / 1000).toFixed(1);
    this.gateway.log('info', `run ${run.runId} ${run.state === 'ok' ? 'finished' : `ended (${run.state})`} in ${seconds}s`);
    this.runs.set(run.runId, endedRecord(run));
    this.endedIds.push(run.runId);
    while (this.endedIds.length > REMEMBERED_RUNS) this.runs.delete(this.endedIds.shift());
    setImmediate(() => this.pump());
  }

  // ------------------------------------------------------------ chat.abort

  abort(sessionKey, runId) {
    const { storedKey } = parseSessionKey(sessionKey);
    const targets = this.sessionRuns(storedKey).filter((run) => runId === undefined || run.runId === runId);
    for (const run of targets) {
      const started = run.state === 'running';
      let endedAt = Date.now();
      if (started) endedAt = this.writeAssistant(run, { stopReason: 'aborted' });
      run.finish('aborted', endedAt);
    }
    setImmediate(() => {
      for (const run of targets) {
        if (run.script.abortEvent !== false) this.chatEvent(run, 'aborted', { stopReason: 'aborted' });
        this.ended(run);
      }
    });
    return { aborted: targets.length > 0, runIds: targets.map((run) => run.runId) };
  }

  // ------------------------------------------------------------ agent.wait

  status(runId) {
    const run = this.runs.get(runId);
    if (!run) return { runId, status: 'timeout', timeoutPhase: 'queue', providerStarted: false };
    if (run.state === 'queued') return { runId, status: 'pending' };
    if (run.state === 'running') return { runId, status: 'pending', startedAt: run.startedAt };
    const times = { startedAt: run.startedAt ?? run.queuedAt, endedAt: run.endedAt };
    if (run.state === 'ok') return { runId, status: 'ok', ...times };
    if (run.state === 'error') return { runId, status: 'error', ...times, error: run.error };
    return { runId, status: 'aborted', stopReason: 'aborted', aborted: true, ...times };
  }

  async wait(runId, timeoutMs) {
    const run = this.runs.get(runId);
    if (run?.active && timeoutMs > 0) {
      await new Promise((resolve) => {
        const done = () => {
          clearTimeout(timer);
          run.endWaiters.delete(done);
          resolve();
        };
        const timer = setTimeout(done, Math.min(timeoutMs, 60000));
        run.endWaiters.add(done);
      });
    }
    return this.status(runId);
  }

  // ----------------------------------------------------------- chat.history

  history(sessionKey, limit) {
    const session = lookupSession(sessionKey);
    const active = session ? this.sessionRuns(session.storedKey) : [];
    if (!session) return { sessionKey, messages: [], sessionInfo: { hasActiveRun: false } };
    const messages = activeBranch(readTranscript(session.transcript))
      .filter((entry) => entry.message && (entry.message.role === 'user' || entry.message.role === 'assistant'))
      .map((entry) => {
        const message = { ...entry.message };
        if (!Number.isFinite(message.timestamp)) message.timestamp = Date.parse(entry.timestamp) || 0;
        return { id: entry.id, message };
      });
    const answer = { sessionKey, sessionId: session.entry.sessionId, messages: messages.slice(-Math.max(0, limit)) };
    const running = active.find((run) => run.state === 'running');
    if (running) answer.inFlightRun = running.text ? { runId: running.runId, text: running.text } : { runId: running.runId };
    answer.sessionInfo = { hasActiveRun: active.length > 0 };
    return answer;
  }

  // --------------------------------------------------------------- shutdown

  interruptAll(message) {
    for (const run of [...this.runs.values()]) {
      if (!run.active) continue;
      try {
        this.fail(run, message, run.state === 'running' && Boolean(run.transcript));
      } catch {
        // shutting down regardless
      }
    }
  }
}
