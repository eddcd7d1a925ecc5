// A small operator client for the tests: handshake signed with Node's crypto,
// requests by id, and the events received so far.
import { createHash, generateKeyPairSync, randomUUID, sign } from 'node:crypto';
import WebSocket from 'ws';

export const SCOPES = ['operator.admin', 'operator.write', 'operator.approvals', 'operator.pairing'];

export function makeDevice() {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  const raw = publicKey.export({ format: 'der', type: 'spki' }).subarray(-32);
  return { privateKey, publicKey: raw.toString('base64url'), id: createHash('sha256').update(raw).digest('hex') };
}

export function connectParams({ device, nonce, token = '', signedAt = Date.now(), tamper = {} }) {
  const params = {
    minProtocol: 3,
    maxProtocol: 4,
    client: { id: 'orvane-macos', version: '1.0.0', platform: 'darwin', mode: 'ui', instanceId: randomUUID().toUpperCase() },
    role: 'operator',
    scopes: SCOPES,
    caps: ['tool-events'],
    auth: token ? { token } : {},
    locale: 'en',
  };
  if (device) {
    const id = tamper.id ?? device.id;
    const signedNonce = tamper.nonce ?? nonce;
    const payload = ['v3', id, 'orvane-macos', 'ui', 'operator', SCOPES.join(','), signedAt, token, signedNonce, 'darwin', ''].join('|');
    let signature = sign(null, Buffer.from(payload, 'utf8'), device.privateKey).toString('base64url');
    if (tamper.signature) signature = `${signature[0] === 'A' ? 'B' : 'A'}${signature.slice(1)}`;
    params.device = { id, publicKey: device.publicKey, signature, signedAt, nonce: signedNonce };
  }
  return params;
}

export class TestClient {
  static async open(port, options = {}) {
    const client = new TestClient(new WebSocket(`ws://127.0.0.1:${port}/`, options.wsOptions));
    await client.ready;
    return client;
  }

  constructor(socket) {
    this.socket = socket;
    this.frames = [];
    this.listeners = new Set();
    this.closed = new Promise((resolve) => socket.once('close', (code) => resolve(code)));
    this.ready = new Promise((resolve, reject) => {
      socket.once('error', reject);
      socket.on('message', (data) => {
        const frame = JSON.parse(data.toString());
        this.frames.push(frame);
        if (frame.event === 'connect.challenge') {
          this.nonce = frame.payload.nonce;
          resolve();
        }
        for (const listener of [...this.listeners]) listener(frame);
      });
    });
  }

  next(predicate, timeoutMs = 5000) {
    const found = this.frames.find(predicate);
    if (found) return Promise.resolve(found);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.listeners.delete(listener);
        reject(new Error('frame not received in time'));
      }, timeoutMs);
      const listener = (frame) => {
        if (!predicate(frame)) return;
        clearTimeout(timer);
        this.listeners.delete(listener);
        resolve(frame);
      };
      this.listeners.add(listener);
    });
  }

  send(method, params, id = randomUUID().toUpperCase()) {
    this.socket.send(JSON.stringify({ type: 'req', id, method, params }));
    return id;
  }

  async request(method, params, timeoutMs = 5000) {
    const id = this.send(method, params);
    return this.next((frame) => frame.type === 'res' && frame.id === id, timeoutMs);
  }

  async handshake({ device = makeDevice(), token = '' } = {}) {
    const res = await this.request('connect', connectParams({ device, nonce: this.nonce, token }));
    if (res.error) throw new Error(`connect rejected: ${JSON.stringify(res.error)}`);
    return res.payload;
  }

  events(name, runId) {
    return this.frames.filter((frame) => frame.type === 'event' && frame.event === name && (!runId || frame.payload.runId === runId)).map((frame) => frame.payload);
  }

  chatEnd(runId, timeoutMs = 5000) {
    return this.next((frame) => frame.event === 'chat' && frame.payload.runId === runId && frame.payload.state !== 'delta', timeoutMs);
  }

  close() {
    this.socket.terminate();
  }
}

export async function connectedClient(t, port, options) {
  const client = await TestClient.open(port);
  t.after(() => client.close());
  await client.handshake(options);
  return client;
}
