import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { createPublicKey, verify } from 'node:crypto';
import { mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startHostedService, archiveFileName } from '../server.mjs';
import { makeUpdateKey } from '../make-update-key.mjs';

let running;
let folder;
let key;

const get = async (path) => {
  const response = await fetch(`${running.url}${path}`);
  return { status: response.status, type: response.headers.get('content-type'), body: Buffer.from(await response.arrayBuffer()) };
};
const post = async (path, body) => {
  const response = await fetch(`${running.url}${path}`, { method: 'POST', body });
  await response.arrayBuffer();
  return response.status;
};
const setConfig = (patch) => post('/__dev/config', JSON.stringify(patch));
const attribute = (xml, name) => new RegExp(`${name}="([^"]*)"`).exec(xml)?.[1];

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'updates-'));
  key = makeUpdateKey(join(folder, 'key'));
  writeFileSync(join(folder, archiveFileName('1.1.0')), Buffer.from('archive bytes of 1.1.0\n'));
  running = await startHostedService({ port: 0 });
});
after(() => running.server.close());
beforeEach(async () => {
  await post('/__dev/reset');
  await setConfig({ latestAppVersion: '1.1.0', updateArchivesDir: folder, updateSigningKeyPath: key.privatePath });
});

test('key pair is made once: private half owner-only, public half 32 raw bytes', () => {
  assert.equal(statSync(key.privatePath).mode & 0o777, 0o600);
  assert.equal(readFileSync(key.publicPath).length, 32);
  const again = makeUpdateKey(join(folder, 'key'));
  assert.equal(again.created, false);
});

test('both feeds list the latest version with a signed enclosure the public key verifies', async () => {
  for (const path of ['/updates/appcast.xml', '/updates/appcast-cn.xml']) {
    const feed = await get(path);
    assert.equal(feed.status, 200);
    assert.match(feed.type, /^application\/rss\+xml/);
    const xml = feed.body.toString('utf8');
    assert.match(xml, /xmlns:qvx="urn:zorvath:update-feed"/);
    assert.match(xml, /<qvx:shortVersionString>1\.1\.0<\/qvx:shortVersionString>/);
    const url = attribute(xml, 'url');
    assert.equal(url, `${running.url}/updates/${archiveFileName('1.1.0')}`);

    const archive = await get(new URL(url).pathname);
    assert.equal(archive.status, 200);
    assert.equal(Number(attribute(xml, 'length')), archive.body.length);
    const publicKey = createPublicKey({ key: { kty: 'OKP', crv: 'Ed25519', x: readFileSync(key.publicPath).toString('base64url') }, format: 'jwk' });
    assert.ok(verify(null, archive.body, publicKey, Buffer.from(attribute(xml, 'qvx:edSignature'), 'base64')));
  }
  assert.match((await get('/updates/appcast-cn.xml')).body.toString(), /<title>Zorvath updates \(CN\)<\/title>/);
});

test('no key gives an unsigned enclosure; no archive gives no enclosure', async () => {
  await setConfig({ updateSigningKeyPath: null });
  const unsigned = (await get('/updates/appcast.xml')).body.toString();
  assert.ok(attribute(unsigned, 'url'));
  assert.equal(attribute(unsigned, 'qvx:edSignature'), undefined);

  await setConfig({ latestAppVersion: '2.0.0' });
  const bare = (await get('/updates/appcast.xml')).body.toString();
  assert.match(bare, /<qvx:shortVersionString>2\.0\.0</);
  assert.doesNotMatch(bare, /<enclosure/);
});

test('archive paths serve only plain names inside the archives folder', async () => {
  for (const path of ['/updates/missing.tar.gz', '/updates/..%2Fkey%2Fupdate-signing-key.pem', '/updates/.hidden', '/updates/%E0%A4%A']) {
    assert.equal((await get(path)).status, 404, path);
  }
  assert.equal(await post('/updates/appcast.xml', '{}'), 405);
});

test('a stalled download sends the first bytes and holds the rest', async () => {
  await setConfig({ updateDownloadStallAfterBytes: 5 });
  const controller = new AbortController();
  const response = await fetch(`${running.url}/updates/${archiveFileName('1.1.0')}`, { signal: controller.signal });
  const reader = response.body.getReader();
  const { value } = await reader.read();
  assert.equal(Buffer.from(value).toString(), 'archi');
  const next = reader.read();
  const timeout = new Promise((resolve) => setTimeout(() => resolve('held'), 150));
  assert.equal(await Promise.race([next, timeout]), 'held');
  controller.abort();
  await next.catch(() => {});
});
