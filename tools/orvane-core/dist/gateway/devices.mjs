// Verification of a connect request's device block, and the device tokens
// handed out to devices that proved their key.
import { createHash, createPublicKey, randomBytes, verify } from 'node:crypto';
import { orvanePath, readJsonFile, writeJsonAtomic } from '../common.mjs';
import { GatewayError } from './errors.mjs';

const SPKI_ED25519_PREFIX = Buffer.from('302a300506032b6570032100', 'hex');
const SIGNATURE_MAX_AGE_MS = 10 * 60 * 1000;

function decodeBase64Url(text) {
  if (typeof text !== 'string' || !/^[A-Za-z0-9_-]*={0,2}$/.test(text)) return null;
  return Buffer.from(text.replace(/=+$/, ''), 'base64url');
}

export function signedPayload(params) {
  const client = params.client ?? {};
  const device = params.device ?? {};
  const scopes = Array.isArray(params.scopes) ? params.scopes.join(',') : '';
  const token = typeof params.auth?.token === 'string' ? params.auth.token : '';
  return ['v3', device.id, client.id, client.mode, params.role, scopes, device.signedAt, token, device.nonce, client.platform, ''].join('|');
}

function unauthorized(message, detail) {
  return new GatewayError('UNAUTHORIZED', message, detail);
}

// Throws the rejection the client classifies; returns nothing when the block holds.
export function verifyDevice(params, socketNonce, usedNonces, now = Date.now()) {
  const device = params.device;
  if (typeof device?.nonce !== 'string' || device.nonce !== socketNonce || usedNonces.has(device.nonce)) {
    throw unauthorized('device nonce mismatch', 'DEVICE_NONCE_MISMATCH');
  }
  usedNonces.add(device.nonce);
  const raw = decodeBase64Url(device.publicKey);
  const expectedId = raw?.length === 32 ? createHash('sha256').update(raw).digest('hex') : null;
  if (!expectedId || device.id !== expectedId) {
    throw unauthorized('device id does not match its public key', 'DEVICE_ID_MISMATCH');
  }
  if (!Number.isFinite(device.signedAt) || Math.abs(now - device.signedAt) > SIGNATURE_MAX_AGE_MS) {
    throw unauthorized('device signature expired', 'DEVICE_SIGNATURE_STALE');
  }
  const signature = decodeBase64Url(device.signature);
  let valid = false;
  if (signature?.length === 64) {
    try {
      const key = createPublicKey({ key: Buffer.concat([SPKI_ED25519_PREFIX, raw]), format: 'der', type: 'spki' });
      valid = verify(null, Buffer.from(signedPayload(params), 'utf8'), key, signature);
    } catch {
      valid = false;
    }
  }
  if (!valid) throw unauthorized('device signature invalid', 'DEVICE_SIGNATURE_INVALID');
}

function pairedFile() {
  return orvanePath('devices', 'paired.json');
}

// The first valid signed connect of a device pairs it; later ones get the same token.
export function deviceTokenFor(params) {
  const file = pairedFile();
  const paired = readJsonFile(file) ?? {};
  const existing = paired[params.device.id];
  if (existing && typeof existing.token === 'string') return existing;
  const entry = {
    publicKey: params.device.publicKey,
    role: params.role,
    scopes: params.scopes,
    token: randomBytes(32).toString('base64url'),
    pairedAt: new Date().toISOString(),
  };
  paired[params.device.id] = entry;
  writeJsonAtomic(file, paired, 0o600);
  return entry;
}
