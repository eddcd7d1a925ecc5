// Session index (sessions.json) and JSON Lines transcripts of each agent.
// Both are re-read on every operation: the app rewrites, renames and deletes
// them behind our back.
import { randomBytes, randomUUID } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { isoNow, writeJsonAtomic } from './common.mjs';
import { sessionsDirOf } from './workspace.mjs';

const LOCK_STALE_MS = 10000;
const LOCK_WAIT_MS = 5000;

export class SessionStoreError extends Error {}

export function parseSessionKey(key) {
  const match = /^agent:([^:]+):/i.exec(key);
  if (match) return { agentId: match[1], storedKey: key };
  return { agentId: 'main', storedKey: `agent:main:${key}` };
}

export function entryId() {
  return randomBytes(4).toString('hex');
}

function sleepSync(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

function withLock(dir, action) {
  fs.mkdirSync(dir, { recursive: true });
  const lock = path.join(dir, 'sessions.json.lock');
  const deadline = Date.now() + LOCK_WAIT_MS;
  for (;;) {
    try {
      fs.closeSync(fs.openSync(lock, 'wx'));
      break;
    } catch (error) {
      if (error.code !== 'EEXIST') throw error;
      try {
        if (Date.now() - fs.statSync(lock).mtimeMs > LOCK_STALE_MS) fs.rmSync(lock, { force: true });
      } catch {
        // removed meanwhile
      }
      if (Date.now() > deadline) throw new SessionStoreError(`session index locked: ${lock}`);
      sleepSync(20);
    }
  }
  try {
    return action();
  } finally {
    fs.rmSync(lock, { force: true });
  }
}

function indexPath(agentId) {
  return path.join(sessionsDirOf(agentId), 'sessions.json');
}

function readIndex(agentId) {
  const file = indexPath(agentId);
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch {
    return {};
  }
  try {
    const value = JSON.parse(text);
    if (value && typeof value === 'object' && !Array.isArray(value)) return value;
  } catch {
    // reported below
  }
  throw new SessionStoreError(`session index unreadable: ${file}`);
}

function findKey(index, storedKey) {
  if (Object.hasOwn(index, storedKey)) return storedKey;
  const lower = storedKey.toLowerCase();
  return Object.keys(index).find((key) => key.toLowerCase() === lower) ?? null;
}

export function transcriptPathOf(agentId, entry) {
  const dir = sessionsDirOf(agentId);
  if (typeof entry.sessionFile === 'string' && entry.sessionFile.trim() !== '') return path.resolve(dir, entry.sessionFile);
  return path.join(dir, `${entry.sessionId}.jsonl`);
}

// The entry of a key, or null; never creates anything.
export function lookupSession(key) {
  const { agentId, storedKey } = parseSessionKey(key);
  const index = readIndex(agentId);
  const found = findKey(index, storedKey);
  if (!found) return null;
  const entry = index[found];
  if (!entry || typeof entry !== 'object' || typeof entry.sessionId !== 'string') return null;
  return { agentId, storedKey: found, entry, transcript: transcriptPathOf(agentId, entry) };
}

// Read-modify-write of one entry under the index lock; creates the entry
// (with a new session id) when the key is new.
export function updateSession(key, change = () => {}) {
  const { agentId, storedKey } = parseSessionKey(key);
  const dir = sessionsDirOf(agentId);
  return withLock(dir, () => {
    const index = readIndex(agentId);
    const found = findKey(index, storedKey) ?? storedKey;
    let entry = index[found];
    const isNew = !entry || typeof entry !== 'object' || typeof entry.sessionId !== 'string';
    if (isNew) {
      const sessionId = randomUUID();
      const now = Date.now();
      entry = { sessionId, sessionFile: path.join(dir, `${sessionId}.jsonl`), createdAt: now, updatedAt: now };
    }
    change(entry, isNew);
    for (const [name, value] of Object.entries(entry)) {
      if (value === null || value === undefined) delete entry[name];
    }
    index[found] = entry;
    writeJsonAtomic(indexPath(agentId), index);
    return { agentId, storedKey: found, entry, transcript: transcriptPathOf(agentId, entry) };
  });
}

// A fresh transcript for an existing entry; the old file stays where it is.
export function renewSession(agentId, entry) {
  const sessionId = randomUUID();
  entry.sessionId = sessionId;
  entry.sessionFile = path.join(sessionsDirOf(agentId), `${sessionId}.jsonl`);
}

export function ensureTranscript(file, sessionId, cwd) {
  if (fs.existsSync(file)) return;
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const header = { type: 'session', version: 3, id: sessionId, timestamp: isoNow(), cwd };
  try {
    fs.writeFileSync(file, `${JSON.stringify(header)}\n`, { flag: 'wx' });
  } catch (error) {
    if (error.code !== 'EEXIST') throw error;
  }
}

export function readTranscript(file) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch {
    return [];
  }
  const entries = [];
  for (const line of text.split('\n')) {
    const trimmed = line.replace(/\r$/, '');
    if (trimmed.trim() === '') continue;
    try {
      const value = JSON.parse(trimmed);
      if (value && typeof value === 'object' && !Array.isArray(value)) entries.push(value);
    } catch {
      // torn or foreign lines are skipped
    }
  }
  return entries;
}

function isChainEntry(entry) {
  return (entry.type === 'message' || entry.type === 'leaf') && typeof entry.id === 'string';
}

export function lastChainId(entries) {
  for (let i = entries.length - 1; i >= 0; i--) {
    if (isChainEntry(entries[i])) return entries[i].id;
  }
  return null;
}

// The message entries of the active branch, oldest first: from the last
// message or leaf, follow leaves to their target and messages to their parent.
export function activeBranch(entries) {
  const byId = new Map();
  for (const entry of entries) if (isChainEntry(entry)) byId.set(entry.id, entry);
  const branch = [];
  const seen = new Set();
  let current = byId.get(lastChainId(entries));
  while (current && !seen.has(current.id)) {
    seen.add(current.id);
    if (current.type === 'leaf') {
      current = byId.get(current.targetId);
      continue;
    }
    branch.push(current);
    current = current.parentId ? byId.get(current.parentId) : undefined;
  }
  return branch.reverse();
}

// One whole line in one write on an append-mode file, so it interleaves
// with other writers' lines without tearing. A file moved away meanwhile (a
// chat reset) is not recreated as a headerless orphan: false, nothing written.
export function appendEntry(file, entry) {
  let fd;
  try {
    fd = fs.openSync(file, fs.constants.O_RDWR | fs.constants.O_APPEND);
  } catch (error) {
    if (error.code === 'ENOENT') return false;
    throw error;
  }
  try {
    const size = fs.fstatSync(fd).size;
    let prefix = '';
    if (size > 0) {
      const last = Buffer.alloc(1);
      fs.readSync(fd, last, 0, 1, size - 1);
      if (last[0] !== 0x0a) prefix = '\n';
    }
    fs.writeSync(fd, `${prefix}${JSON.stringify(entry)}\n`);
  } finally {
    fs.closeSync(fd);
  }
  return true;
}

// Appends a message after the current end of the active chain; false when
// the file is gone.
export function appendMessage(file, message, timestampMs = message.timestamp ?? Date.now()) {
  const entries = readTranscript(file);
  const entry = { type: 'message', id: entryId(), parentId: lastChainId(entries), timestamp: isoNow(timestampMs), message };
  return appendEntry(file, entry);
}
