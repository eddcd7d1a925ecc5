import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { orvane, tempHome, writeConfig } from './helpers.mjs';

function readConfig(home) {
  return JSON.parse(fs.readFileSync(path.join(home, '.orvane', 'orvane.json'), 'utf8'));
}

function entryLines(home) {
  return orvane(home, ['channels', 'status']).stdout.split('\n').filter((line) => line.startsWith('- '));
}

test('channels add writes the default account into the entry and a named one under accounts', (t) => {
  const home = tempHome(t);
  writeConfig(home, { gateway: { port: 18789 }, channels: { telegram: { enabled: false, accounts: { old: { token: 'o' } } } } });

  const first = orvane(home, ['channels', 'add', '--channel', 'telegram', '--token', "12:a'b", '--account', 'default', '--name', 'Bot']);
  assert.equal(first.status, 0);
  assert.equal(first.stdout.trim(), 'Added telegram account default');
  assert.ok(!first.output.includes("12:a'b"));
  const second = orvane(home, ['channels', 'add', '--channel', 'telegram', '--token', 'w', '--account', 'work']);
  assert.equal(second.status, 0);

  const config = readConfig(home);
  assert.deepEqual(config.gateway, { port: 18789 });
  assert.deepEqual(config.channels.telegram, {
    enabled: true, token: "12:a'b", name: 'Bot',
    accounts: { old: { token: 'o' }, work: { token: 'w', enabled: true } },
  });
  assert.equal(fs.statSync(path.join(home, '.orvane', 'orvane.json')).mode & 0o777, 0o600);
  assert.deepEqual(entryLines(home), [
    '- Telegram default: enabled, configured, linked',
    '- Telegram old: enabled, configured, linked',
    '- Telegram work: enabled, configured, linked',
  ]);
});

test('channels add refuses what it cannot serve and leaves the file alone', (t) => {
  const home = tempHome(t);
  writeConfig(home, { plugins: { entries: { slack: { enabled: false } } } });
  const before = fs.readFileSync(path.join(home, '.orvane', 'orvane.json'), 'utf8');
  for (const [args, line] of [
    [['--channel', 'pager', '--token', 't'], 'Error: unknown channel: pager'],
    [['--channel', 'dingtalk', '--token', 't'], 'Error: no plugin provides channel dingtalk; install it first'],
    [['--channel', 'slack', '--token', 't'], 'Error: no plugin provides channel slack; install it first'],
    [['--channel', 'telegram'], 'Error: option --token is required'],
    [['--token', 't'], 'Error: option --channel is required'],
  ]) {
    const result = orvane(home, ['channels', 'add', ...args]);
    assert.equal(result.status, 1, args.join(' '));
    assert.equal(result.stderr.trim(), line);
  }
  assert.equal(fs.readFileSync(path.join(home, '.orvane', 'orvane.json'), 'utf8'), before);

  writeConfig(home, '{ not json');
  const unparsable = orvane(home, ['channels', 'add', '--channel', 'telegram', '--token', 't']);
  assert.equal(unparsable.status, 1);
  assert.match(unparsable.stderr, /^Error: cannot parse /);
  assert.equal(fs.readFileSync(path.join(home, '.orvane', 'orvane.json'), 'utf8'), '{ not json');
});

test('channels remove --delete drops the account and what status then lists', (t) => {
  const home = tempHome(t);
  writeConfig(home, {
    channels: {
      telegram: { enabled: true, token: 't', accounts: { work: { token: 'w' } } },
      discord: { token: 'd' },
    },
  });

  const work = orvane(home, ['channels', 'remove', '--channel', 'telegram', '--account', 'work', '--delete']);
  assert.equal(work.status, 0);
  assert.equal(work.stdout.trim(), 'Removed telegram account work');
  const defaultOfTelegram = orvane(home, ['channels', 'remove', '--channel', 'telegram', '--account', 'default', '--delete']);
  assert.equal(defaultOfTelegram.status, 0);
  const discord = orvane(home, ['channels', 'remove', '--channel', 'discord', '--account', 'default', '--delete']);
  assert.equal(discord.status, 0);

  // The entry keeps its switch and its (now empty) accounts; discord had none and is gone.
  assert.deepEqual(readConfig(home).channels, { telegram: { enabled: true, accounts: {} } });
  assert.deepEqual(entryLines(home), ['- Telegram default: enabled, not configured, not linked']);
});

test('channels remove without --delete disables, and names what it cannot find', (t) => {
  const home = tempHome(t);
  writeConfig(home, { channels: { telegram: { token: 't', accounts: { work: { token: 'w' } } } } });
  assert.equal(orvane(home, ['channels', 'remove', '--channel', 'telegram', '--account', 'work']).status, 0);
  assert.deepEqual(entryLines(home), [
    '- Telegram default: enabled, configured, linked',
    '- Telegram work: disabled, configured, linked',
  ]);
  for (const [args, line] of [
    [['--channel', 'slack', '--account', 'default', '--delete'], 'Error: channel not configured: slack'],
    [['--channel', 'telegram', '--account', 'ghost', '--delete'], 'Error: account not found: ghost'],
  ]) {
    const result = orvane(home, ['channels', 'remove', ...args]);
    assert.equal(result.status, 1);
    assert.equal(result.stderr.trim(), line);
  }
});
