#!/usr/bin/env node
// Makes the Ed25519 key pair that signs update archives, once: the private
// half (PKCS#8 PEM, 0600) stays with the build and the stand-in service, the
// public half (32 raw bytes) becomes an app resource. Existing keys are kept.
import { generateKeyPairSync } from 'node:crypto';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

export const PRIVATE_KEY_FILE = 'update-signing-key.pem';
export const PUBLIC_KEY_FILE = 'update-public-key.bin';

export function makeUpdateKey(folder) {
  const privatePath = join(folder, PRIVATE_KEY_FILE);
  const publicPath = join(folder, PUBLIC_KEY_FILE);
  if (existsSync(privatePath) && existsSync(publicPath)) return { privatePath, publicPath, created: false };
  mkdirSync(folder, { recursive: true });
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  const raw = Buffer.from(publicKey.export({ format: 'jwk' }).x, 'base64url');
  writeFileSync(privatePath, privateKey.export({ format: 'pem', type: 'pkcs8' }), { mode: 0o600 });
  writeFileSync(publicPath, raw);
  return { privatePath, publicPath, created: true };
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  if (process.argv.length !== 3) {
    process.stderr.write('usage: make-update-key.mjs <folder>\n');
    process.exit(2);
  }
  makeUpdateKey(process.argv[2]);
}
