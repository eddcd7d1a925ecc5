// `orvane channels login --channel orvane-weixin`: prints a login code as
// text art, a fresh one every minute, until the scan hook (or the auto-scan
// timer) links the account.
import crypto from 'node:crypto';
import fs from 'node:fs';
import { CliError, hookFile, sleep } from './common.mjs';
import { readableConfig, updateConfig } from './config.mjs';
import { channelServed } from './channels.mjs';

const CODE_SIZE = 29;
const REFRESH_MS = 60000;
const POLL_MS = 100;

function finder(grid, top, left) {
  for (let r = 0; r < 7; r++) {
    for (let c = 0; c < 7; c++) {
      const ring = r === 0 || r === 6 || c === 0 || c === 6;
      const core = r >= 2 && r <= 4 && c >= 2 && c <= 4;
      grid[top + r][left + c] = ring || core;
    }
  }
}

// A square of modules seeded by the ticket, with the three corner marks of a
// real code. Not scannable: no phone is involved.
function modules(ticket) {
  const bytes = crypto.createHash('sha256').update(ticket).digest();
  const grid = Array.from({ length: CODE_SIZE }, (_, r) =>
    Array.from({ length: CODE_SIZE }, (_, c) => ((bytes[(r * CODE_SIZE + c) % bytes.length] >> ((r + c) % 8)) & 1) === 1));
  finder(grid, 0, 0);
  finder(grid, 0, CODE_SIZE - 7);
  finder(grid, CODE_SIZE - 7, 0);
  // The art is trimmed line by line: dark edges keep every row in place.
  for (let r = 0; r < CODE_SIZE; r++) {
    grid[r][0] = true;
    grid[r][CODE_SIZE - 1] = true;
  }
  return grid;
}

// Two module rows per text line: 15 lines of 29 glyphs or spaces.
export function codeArt(ticket) {
  const grid = modules(ticket);
  const lines = [];
  for (let r = 0; r < CODE_SIZE; r += 2) {
    let line = '';
    for (let c = 0; c < CODE_SIZE; c++) {
      const upper = grid[r][c];
      const lower = r + 1 < CODE_SIZE ? grid[r + 1][c] : false;
      line += upper && lower ? '█' : upper ? '▀' : lower ? '▄' : ' ';
    }
    lines.push(line);
  }
  return lines;
}

function autoScanMs() {
  const raw = process.env.ORVANE_STANDIN_WEIXIN_AUTOSCAN_MS;
  if (raw === undefined || raw === '') return 8000;
  const value = Number(raw);
  return Number.isFinite(value) ? value : 8000;
}

function printCode(ticket) {
  process.stdout.write(`Weixin login: scan the code below with the Weixin app.\n\n${codeArt(ticket).join('\n')}\n\n`
    + `Waiting for the scan (the code expires in ${REFRESH_MS / 1000}s)...\n`);
}

function linkAccount() {
  updateConfig((config) => {
    if (config.channels === null || typeof config.channels !== 'object' || Array.isArray(config.channels)) config.channels = {};
    config.channels.weixin = { enabled: true, linked: true, accountId: 'wx_standin' };
  });
}

export async function weixinLogin(channel) {
  if (channel !== 'orvane-weixin') throw new CliError(`login is not supported for channel ${channel}`);
  if (!channelServed(readableConfig(), 'weixin')) throw new CliError('channel plugin "orvane-weixin" is not installed');
  if (fs.existsSync(hookFile('weixin-fail'))) throw new CliError('login refused', 2);
  process.on('SIGTERM', () => process.exit(143));

  const autoScan = autoScanMs();
  const started = Date.now();
  let ticket = 0;
  let shownAt = 0;
  for (;;) {
    if (ticket === 0 || Date.now() - shownAt >= REFRESH_MS) {
      ticket += 1;
      shownAt = Date.now();
      printCode(`${process.pid}:${started}:${ticket}`);
    }
    const scanned = fs.existsSync(hookFile('weixin-scan')) || (autoScan >= 0 && Date.now() - started >= autoScan);
    if (scanned) break;
    await sleep(POLL_MS);
  }
  linkAccount();
  process.stdout.write('Login successfully completed for wx_standin\n');
  await sleep(1000);
  return [];
}
