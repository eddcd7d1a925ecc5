// One operator socket: challenge, connect, then requests and events.
import { randomBytes, randomUUID } from 'node:crypto';
import { hookFile, readHook, writeJsonAtomic } from '../common.mjs';
import { gatewayToken } from '../config.mjs';
import { deviceTokenFor, verifyDevice } from './devices.mjs';
import { GatewayError, invalidRequest } from './errors.mjs';

const ALLOWED_SCOPES = new Set(['operator.admin', 'operator.write', 'operator.approvals', 'operator.pairing']);
const CONNECT_TIMEOUT_MS = 30000;
const MAX_PAYLOAD = 32 * 1024 * 1024;

export class Connection {
  constructor(gateway, socket) {
    this.gateway = gateway;
    this.socket = socket;
    this.connected = false;
    this.connectFailed = false;
    this.connectSeen = false;
    this.held = [];
    this.frameSeq = 0;
    this.usedNonces = new Set();
    this.lastSeen = Date.now();
    socket.on('message', (data, isBinary) => this.onMessage(data, isBinary));
    socket.on('pong', () => {
      this.lastSeen = Date.now();
    });
    socket.on('close', () => this.gateway.forget(this));
    socket.on('error', () => {});
    this.connectTimer = setTimeout(() => {
      if (!this.connected) socket.close(1008, 'connect timeout');
    }, CONNECT_TIMEOUT_MS);
    this.challenge();
  }

  challenge() {
    this.nonce = randomBytes(32).toString('base64url');
    this.sendFrame({ type: 'event', event: 'connect.challenge', payload: { nonce: this.nonce, ts: Date.now() } });
  }

  sendFrame(frame) {
    if (this.socket.readyState !== this.socket.OPEN) return;
    this.socket.send(JSON.stringify(frame));
  }

  sendEvent(event, payload) {
    if (!this.connected) return;
    this.sendFrame({ type: 'event', event, payload, seq: ++this.frameSeq });
  }

  answer(id, payload) {
    this.sendFrame({ type: 'res', id, ok: true, payload });
  }

  fail(id, error) {
    const frameError = error instanceof GatewayError ? error.toFrameError() : { code: 'INTERNAL', message: String(error?.message ?? error) };
    this.sendFrame({ type: 'res', id, ok: false, error: frameError });
  }

  onMessage(data, isBinary) {
    this.lastSeen = Date.now();
    let frame;
    try {
      const text = isBinary ? new TextDecoder('utf-8', { fatal: true }).decode(data) : data.toString('utf8');
      frame = JSON.parse(text);
    } catch {
      return;
    }
    if (!frame || typeof frame !== 'object' || Array.isArray(frame) || frame.type !== 'req') return;
    if (typeof frame.method !== 'string') {
      if (frame.id !== undefined) this.fail(frame.id, invalidRequest('request without method'));
      return;
    }
    if (frame.method === 'connect') {
      this.onConnect(frame);
    } else if (this.connected) {
      this.dispatch(frame);
    } else if (this.connectFailed) {
      this.fail(frame.id, new GatewayError('UNAUTHORIZED', 'connect required'));
    } else {
      this.held.push(frame);
    }
  }

  onConnect(frame) {
    if (this.connected) {
      this.fail(frame.id, invalidRequest('already connected'));
      return;
    }
    const hooks = readHook('gateway.json');
    const firstConnect = !this.connectSeen;
    this.connectSeen = true;
    try {
      this.checkHookRejection(hooks);
      this.verifyConnect(frame.params ?? {});
    } catch (error) {
      this.connectFailed = true;
      this.fail(frame.id, error);
      this.releaseHeld();
      return;
    }
    let hello;
    try {
      hello = this.hello(frame.params, hooks);
    } catch (error) {
      this.connectFailed = true;
      this.fail(frame.id, new GatewayError('UNAVAILABLE', `cannot complete the connect: ${error.message}`));
      this.releaseHeld();
      return;
    }
    this.connected = true;
    this.connectFailed = false;
    clearTimeout(this.connectTimer);
    this.answer(frame.id, hello);
    this.gateway.log('info', `client connected (${this.gateway.connectionCount()} open)`);
    this.releaseHeld();
    if (firstConnect && hooks.doubleChallenge === true) this.challenge();
  }

  checkHookRejection(hooks) {
    const reject = hooks.rejectConnect;
    if (!reject || !(reject.times > 0)) return;
    reject.times -= 1;
    try {
      writeJsonAtomic(hookFile('gateway.json'), hooks);
    } catch {
      // the count cannot go down; the rejection still applies this time
    }
    const error = reject.error ?? {};
    throw new GatewayError(error.code ?? 'UNAUTHORIZED', error.message ?? 'connect rejected', error.details?.code);
  }

  verifyConnect(params) {
    const min = params.minProtocol;
    const max = params.maxProtocol;
    if (!(Number.isFinite(min) && Number.isFinite(max) && [3, 4].some((v) => v >= min && v <= max))) {
      throw new GatewayError('PROTOCOL_MISMATCH', 'protocol 3 or 4 required');
    }
    const scopes = params.scopes;
    if (params.role !== 'operator' || !Array.isArray(scopes) || !scopes.every((s) => ALLOWED_SCOPES.has(s))) {
      throw new GatewayError('FORBIDDEN', 'role or scope not allowed', 'ROLE_NOT_ALLOWED');
    }
    const token = gatewayToken(this.gateway.config());
    if (token && params.auth?.token !== token) {
      throw new GatewayError('UNAUTHORIZED', 'Gateway token is invalid or missing', 'GATEWAY_TOKEN_INVALID');
    }
    if (params.device !== undefined) {
      verifyDevice(params, this.nonce, this.usedNonces);
    } else if (readHook('gateway.json').requireDevice === true) {
      throw new GatewayError('UNAUTHORIZED', 'device identity required', 'DEVICE_REQUIRED');
    }
  }

  hello(params, hooks) {
    const snapshot = { sessionDefaults: { agentId: 'main' } };
    if (hooks.omitUptime !== true) snapshot.uptimeMs = this.gateway.uptimeMs();
    const payload = {
      type: 'hello-ok',
      protocol: 3,
      server: { version: this.gateway.version, connId: randomUUID(), pid: process.pid },
      snapshot,
      policy: { tickIntervalMs: 30000, maxPayload: MAX_PAYLOAD },
    };
    if (params.device !== undefined) {
      const paired = deviceTokenFor(params);
      payload.auth = { deviceToken: paired.token, role: paired.role, scopes: paired.scopes };
    }
    return payload;
  }

  releaseHeld() {
    const held = this.held;
    this.held = [];
    for (const frame of held) {
      if (this.connected) this.dispatch(frame);
      else this.fail(frame.id, new GatewayError('UNAUTHORIZED', 'connect required'));
    }
  }

  async dispatch(frame) {
    const handler = this.gateway.methods[frame.method];
    if (!handler) {
      this.fail(frame.id, invalidRequest(`unknown method: ${frame.method}`));
      return;
    }
    const params = frame.params && typeof frame.params === 'object' && !Array.isArray(frame.params) ? frame.params : {};
    try {
      const reply = await handler(params, this, frame.id);
      if (reply !== undefined) this.answer(frame.id, reply);
    } catch (error) {
      if (!(error instanceof GatewayError)) this.gateway.log('warn', `${frame.method} failed: ${error?.message ?? error}`);
      this.fail(frame.id, error instanceof GatewayError ? error : invalidRequest(String(error?.message ?? error)));
    }
  }
}
